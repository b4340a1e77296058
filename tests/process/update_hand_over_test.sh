#!/usr/bin/env bash
# The real window program (a scratch copy of this build, 2.1.0) meets a
# release that holds another real build of it, 2.2.0: it downloads it,
# replaces itself, hands the single-instance marker on and ends; the new
# program, started under its versioned name, opens its main window. Then the
# same once more with another holder taking the marker the moment it is let
# go: the new program says "请勿重复打开！" (titled "友情提醒:") and ends.
# Needs a display (the test command provides Xvfb), xdotool and openssl.
#   update_hand_over_test.sh PROGRAM SERVICES NEXT_BUILD MARKER_PROBE
program=$1
next=$3
probe=$4
source "$(dirname "$0")/scratch_program.sh" "$program" update-hand-over-test
source "$(dirname "$0")/find_windows.sh"
source "$(dirname "$0")/update_source.sh"

new_program="$scratch/run/velkarin-2.2.0[2.2.0]"
# The file of the process that shows window $1.
window_program() { readlink "/proc/$(xdotool getwindowpid "$1")/exe"; }

start_update_source "$2" --update-version 2.2.0 --update-program "$next"

# Starts the old program and waits for the notice of the new release (the old
# one holds the marker by then); its id in $notice.
start_old_program() {
  rm -rf "$scratch/run"
  mkdir -p "$scratch/run"
  cp "$program" "$scratch/run/velkarin"
  "$scratch/run/velkarin" >"$scratch/program.log" 2>&1 &
  run=$!
  notice=$(find_windows --wait '^温馨提示：$' | head -n 1)
  [[ -n $notice ]] || fail "no notice of the new release"
}

# Answers the notice and waits for the old program to end after the update.
update_old_program() {
  xdotool windowfocus --sync "$notice" key Return
  timeout 120 tail --pid="$run" -f /dev/null || fail "the old program did not end"
  wait "$run"
  local code=$?
  [[ $code -eq 0 ]] || fail "the old program ended with $code"
  [[ -x $new_program ]] || fail "no new program: $(ls -A "$scratch/run")"
}

# 1. The new program takes the marker and opens its main window.
start_old_program
update_old_program
main=$(find_windows --wait '^Velkarin查号软件$' | head -n 1)
[[ -n $main ]] || fail "the new program opened no main window"
[[ $(window_program "$main") == "$new_program" ]] || fail "the main window is not the new program's"
run=$(xdotool getwindowpid "$main")  # ended with the scratch folder
[[ $(ls -A "$scratch/run" | tr '\n' ' ') == "data readme.txt velkarin-2.2.0[2.2.0] " ]] ||
  fail "the run directory holds: $(ls -A "$scratch/run")"
kill -TERM "$run"
timeout 60 tail --pid="$run" -f /dev/null || fail "the new program did not end on SIGTERM"

# 2. Another holder takes the marker as the old program lets go of it.
start_old_program
mkfifo "$scratch/holder.in" "$scratch/holder.out"
"$probe" --take-over <"$scratch/holder.in" >"$scratch/holder.out" &
holder=$!
exec {to_holder}>"$scratch/holder.in" {from_holder}<"$scratch/holder.out"
read -r -t 60 said <&"$from_holder" && [[ $said == waiting ]] || fail "the holder did not wait for the marker"
update_old_program
read -r -t 60 said <&"$from_holder" && [[ $said == acquired ]] || fail "the holder did not take the marker: $said"
refusal=$(find_windows --wait '^友情提醒:$' | head -n 1)
[[ -n $refusal ]] || fail "the new program did not say it was already running"
[[ $(window_program "$refusal") == "$new_program" ]] || fail "the notice is not the new program's"
run=$(xdotool getwindowpid "$refusal")
[[ -z $(find_windows '^Velkarin查号软件$') ]] || fail "the refused program opened its main window"
xdotool windowfocus --sync "$refusal" key Return
timeout 60 tail --pid="$run" -f /dev/null || fail "the refused program did not end"
exec {to_holder}>&-
timeout 60 tail --pid="$holder" -f /dev/null || fail "the holder did not end"
echo "the new build opened its main window; with the marker taken it said so and ended"
