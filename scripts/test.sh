#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test. The window tests get a
# virtual display of their own, so this works with or without a screen attached.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=xcb
# The fault soak runs 3000 plates here to keep the whole run well inside CI's
# time; `VELKARIN_SOAK_PLATES=10000 ctest --preset release -L soak` is the full one.
VELKARIN_SOAK_PLATES=${VELKARIN_SOAK_PLATES:-3000} \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  ctest --preset release --output-on-failure
# Every fuzz target once over its seed corpus (the inputs that once broke one among them).
scripts/fuzz.sh --corpus
scripts/sanitizer_tests.sh
