#!/usr/bin/env bash
# The sanitizer steps of the tests, after the release tests (docs/reliability.md):
# the suites that run the logic under real threads and real HTTP (core,
# integration, command line, and a shorter soak) built and run with
# AddressSanitizer + UndefinedBehaviorSanitizer, then the core, integration
# and command-line suites with ThreadSanitizer. The window suites stay with the
# release step: their build alone would double the time of this one. The tests
# start the release build's velkarin-services (the presets say so), so that
# build comes first. Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/timed_steps.sh

build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j "$(nproc)" --target "$@"
}

# The stand-in services the tests start come from the release build.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target velkarin-services

timed_step "asan build" build asan core_tests integration_tests cli_tests soak_tests
# The soak's plates cut to a tenth: under ASan the point is the faults' code
# paths, not the length of the run.
timed_step "asan tests" env VELKARIN_SOAK_PLATES=1000 \
  ctest --preset asan --label-regex '^(core|integration|cli|soak)$' -j2
timed_step "tsan build" build tsan core_tests integration_tests cli_tests
timed_step "tsan tests" ctest --preset tsan -j2
