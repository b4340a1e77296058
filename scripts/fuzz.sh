#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, address and undefined-behaviour
# sanitizers) and runs them.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]   fuzz each target (all when none
#                                                      are named) for that long, 600 s by default
#   scripts/fuzz.sh --corpus                           run every target once over its seed
#                                                      corpus, fuzz/corpus/<target>/ (for CI)
#
# Fuzzing never writes to fuzz/corpus: new inputs go to build/fuzz/grown/<target>/,
# inputs that break a target to build/fuzz/findings/<target>/. Add a finding to
# the seed corpus once its cause is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

corpus_only=false
seconds=600
if [[ ${1:-} == --corpus ]]; then
  corpus_only=true
  shift
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

export UBSAN_OPTIONS=print_stacktrace=1
build=build/fuzz
failed=()
for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  seeds=fuzz/corpus/$target
  if [[ ! -x $binary || ! -d $seeds ]]; then
    echo "fuzz.sh: no target or seed corpus named $target" >&2
    failed+=("$target")
    continue
  fi
  if $corpus_only; then
    "$binary" -runs=0 -artifact_prefix="$build/" "$seeds" 2>"$build/$target.corpus.log" || {
      cat "$build/$target.corpus.log" >&2
      failed+=("$target")
      continue
    }
    echo "$target: $(ls "$seeds" | wc -l) seed inputs pass"
    continue
  fi
  work=$build/grown/$target
  findings=$build/findings/$target
  mkdir -p "$work" "$findings"
  echo "== $target: ${seconds} s"
  # The working corpus comes first: new inputs are written there. A finding
  # ends the target's run.
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" ||
    failed+=("$target")
done

if ((${#failed[@]})); then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
