#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, address and undefined-behaviour
# sanitizers) and runs them.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]   fuzz each target (all when none
#                                                      are named) for that long, 600 s by default
#   scripts/fuzz.sh --corpus [target...]               run each target once over its seed
#                                                      corpus, fuzz/corpus/<target>/
#   scripts/fuzz.sh --ci [target...]                   the test command's run: each target over its
#                                                      seed corpus, then fuzzed for 10 s beyond it
#
# Fuzzing never writes to fuzz/corpus: new inputs go to build/fuzz/grown/<target>/,
# inputs that break a target to build/fuzz/findings/<target>/. Add a finding to
# the seed corpus once its cause is fixed. A run prints the seed it drew;
# VELKARIN_FUZZ_SEED=N makes the next run draw the same inputs again.
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=false
seconds=600
# A bound on the inputs a timed run tries besides its time, so a very fast
# machine does not spin on past what the time was meant to buy.
most_runs=
if [[ ${1:-} == --corpus ]]; then
  corpus=true seconds=0
  shift
elif [[ ${1:-} == --ci ]]; then
  corpus=true seconds=10 most_runs=5000000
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
seed=()
[[ -n ${VELKARIN_FUZZ_SEED:-} ]] && seed=(-seed="$VELKARIN_FUZZ_SEED")
failed=()
for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  seeds=fuzz/corpus/$target
  if [[ ! -x $binary || ! -d $seeds ]]; then
    echo "fuzz.sh: no target or seed corpus named $target" >&2
    failed+=("$target")
    continue
  fi
  findings=$build/findings/$target
  mkdir -p "$findings"
  if $corpus; then
    "$binary" -runs=0 -artifact_prefix="$findings/" "$seeds" 2>"$build/$target.corpus.log" || {
      cat "$build/$target.corpus.log" >&2
      failed+=("$target")
      continue
    }
    echo "$target: $(ls "$seeds" | wc -l) seed inputs pass"
  fi
  ((seconds > 0)) || continue
  work=$build/grown/$target
  mkdir -p "$work"
  echo "== $target: ${seconds} s"
  # The working corpus comes first: new inputs are written there. A finding
  # ends the target's run; its log names the seed and the input kept.
  runs=()
  [[ -n $most_runs ]] && runs=(-runs="$most_runs")
  "$binary" -max_total_time="$seconds" "${runs[@]}" "${seed[@]}" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$seeds" 2>"$build/$target.fuzz.log" || {
    tail -n 40 "$build/$target.fuzz.log" >&2
    failed+=("$target")
    continue
  }
  grep -E '^stat::number_of_executed_units' "$build/$target.fuzz.log" | sed "s/^/$target: /"
done

if ((${#failed[@]})); then
  echo "fuzz.sh: failed: ${failed[*]} (the inputs are in $build/findings/)" >&2
  exit 1
fi
