#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test. The window tests get a
# virtual display of their own, so this works with or without a screen attached.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=xcb
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  ctest --preset release --output-on-failure
# Every fuzz target once over its seed corpus (the inputs that once broke one among them).
scripts/fuzz.sh --corpus
scripts/sanitizer_tests.sh
