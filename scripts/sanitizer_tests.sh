#!/usr/bin/env bash
# The sanitizer steps of the tests, after the release tests (docs/reliability.md):
# the suites that run the logic under real threads and real HTTP (core,
# integration, command line, and a shorter soak) built and run with
# AddressSanitizer + UndefinedBehaviorSanitizer, then the core, integration
# and command-line suites with ThreadSanitizer. The window suites stay with the
# release step: their build alone would double the time of this one. Each step
# prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "sanitizer_tests: $name took $((SECONDS - start)) s"
}

build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j "$(nproc)" --target "$@"
}

timed "asan build" build asan core_tests integration_tests cli_tests soak_tests
# The soak's plates cut to a tenth: under ASan the point is the faults' code
# paths, not the length of the run.
timed "asan tests" env VELKARIN_SOAK_PLATES=1000 \
  ctest --preset asan --label-regex '^(core|integration|cli|soak)$'
timed "tsan build" build tsan core_tests integration_tests cli_tests
timed "tsan tests" ctest --preset tsan
