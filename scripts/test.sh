#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test. The window tests get a
# virtual display of their own, so this works with or without a screen attached.
# Each step prints how long it took, and the end the whole run's time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timed_steps.sh

timed_step "setup" scripts/setup.sh
timed_step "release build" scripts/build.sh
export QT_QPA_PLATFORM=xcb
# The fault soak runs 3000 plates here to keep the whole run well inside CI's
# time; `VELKARIN_SOAK_PLATES=10000 ctest --preset release -L soak` is the full one.
# Two tests at a time: the soaks wait on the stand-in's faults most of their
# time, so the rest of the suite runs beside them (the window tests still take
# the display one at a time).
timed_step "release tests" env VELKARIN_SOAK_PLATES="${VELKARIN_SOAK_PLATES:-3000}" \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  ctest --preset release --output-on-failure -j2
# Every fuzz target over its seed corpus (the inputs that once broke one among
# them), then fuzzed for 10 s beyond it: a broken promise surfaces here, not
# only in a long run by hand.
timed_step "fuzz" scripts/fuzz.sh --ci
scripts/sanitizer_tests.sh
echo "test.sh: the whole run took $(elapsed_text "$RUN_START") (every step passed)"
