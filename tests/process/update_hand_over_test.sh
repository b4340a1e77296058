#!/usr/bin/env bash
# The real window program (a scratch copy of this build, 2.1.0) meets a
# release that holds another real build of it, 2.2.0: it downloads it,
# replaces itself, hands the single-instance marker on and ends; the new
# program, started under its versioned name, opens its main window. Then the
# same once more with another holder taking the marker the moment it is let
# go: the new program says "请勿重复打开！" (titled "友情提醒:") and ends.
# The old program is held after starting its successor until the successor's
# window is up (VELKARIN_TEST_HOLD_END), as a slow end would keep it: the
# successor meets it still running, so only a marker really let go lets it in.
# Windows count only when they are this test's processes' (successors
# included), and every one of them is ended on any way out.
# Needs a display (the test command provides Xvfb), xdotool and openssl.
#   update_hand_over_test.sh PROGRAM SERVICES NEXT_BUILD MARKER_PROBE
program=$1
next=$3
probe=$4
source "$(dirname "$0")/scratch_program.sh" "$program" update-hand-over-test
source "$(dirname "$0")/find_windows.sh"
source "$(dirname "$0")/update_source.sh"

new_program="$scratch/run/velkarin-2.2.0[2.2.0]"
export VELKARIN_TEST_HOLD_END=$scratch/old-may-end
# The file of the process that shows window $1.
window_program() { readlink "/proc/$(xdotool getwindowpid "$1")/exe"; }

start_update_source "$2" --update-version 2.2.0 --update-program "$next"

# Starts the old program and waits for the notice of the new release (the old
# one holds the marker by then); its id in $notice.
start_old_program() {
  rm -rf "$scratch/run" "$VELKARIN_TEST_HOLD_END"
  mkdir -p "$scratch/run"
  cp "$program" "$scratch/run/velkarin"
  "$scratch/run/velkarin" >"$scratch/program.log" 2>&1 &
  old=$!
  notice=$(find_windows --wait '^温馨提示：$' | head -n 1)
  [[ -n $notice ]] || fail "no notice of the new release"
}
# Answers the notice: the update begins.
update_old_program() { xdotool windowfocus --sync "$notice" key Return; }

# The new program's window titled $1 (its id in $window, the new program's
# process in $run), found while the old program is still held; then the old
# one may end, and must end with 0.
new_window_beside_the_old() {
  window=$(find_windows --wait "$1" | head -n 1)
  [[ -n $window ]] || fail "the new program showed no window titled $1"
  [[ $(window_program "$window") == "$new_program" ]] || fail "the window $1 is not the new program's"
  run=$(xdotool getwindowpid "$window")
  kill -0 "$old" 2>/dev/null || fail "the old program ended before the new one was up: nothing was tested"
  touch "$VELKARIN_TEST_HOLD_END"
  timeout 120 tail --pid="$old" -f /dev/null || fail "the old program did not end"
  wait "$old"
  local code=$?
  [[ $code -eq 0 ]] || fail "the old program ended with $code"
}

# 1. The new program takes the marker and opens its main window.
start_old_program
update_old_program
new_window_beside_the_old '^Velkarin查号软件$'
[[ $(ls -A "$scratch/run" | tr '\n' ' ') == "data readme.txt velkarin-2.2.0[2.2.0] " ]] ||
  fail "the run directory holds: $(ls -A "$scratch/run")"
kill -TERM "$run"
timeout 60 tail --pid="$run" -f /dev/null || fail "the new program did not end on SIGTERM"

# 2. Another holder takes the marker as the old program lets go of it.
mkfifo "$scratch/holder.in" "$scratch/holder.out"
start_old_program
"$probe" --take-over <"$scratch/holder.in" >"$scratch/holder.out" &
holder=$!
started+=("$holder")
exec {to_holder}>"$scratch/holder.in" {from_holder}<"$scratch/holder.out"
read -r -t 60 said <&"$from_holder" && [[ $said == waiting ]] || fail "the holder did not wait for the marker"
update_old_program
read -r -t 120 said <&"$from_holder" && [[ $said == acquired ]] || fail "the holder did not take the marker: $said"
new_window_beside_the_old '^友情提醒:$'
[[ -z $(find_windows '^Velkarin查号软件$') ]] || fail "the refused program opened its main window"
xdotool windowfocus --sync "$window" key Return
timeout 60 tail --pid="$run" -f /dev/null || fail "the refused program did not end"
exec {to_holder}>&-
timeout 60 tail --pid="$holder" -f /dev/null || fail "the holder did not end"
echo "the new build opened its main window beside the old one; with the marker taken it said so and ended"
