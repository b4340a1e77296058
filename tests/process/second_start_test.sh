#!/usr/bin/env bash
# Two real copies of the program on one display: the second shows
# "请勿重复打开！" titled "友情提醒:", opens no main window, and ends with exit
# code 0 once the notice is answered; the first keeps running untouched.
# While its notice is up, the second copy also shows that the program ignores
# SIGPIPE from the start of main: it never starts the web engine, which would
# otherwise be the first to ignore it.
# Needs a display (the test command provides Xvfb) and xdotool.
set -u
source "$(dirname "$0")/find_windows.sh"
home=$(mktemp -d)
trap 'kill "${first:-}" "${second:-}" 2>/dev/null; rm -rf "$home"' EXIT
# The windows that count: those of the two copies this test starts.
test_processes() { echo "${first:-}" "${second:-}" | tr ' ' '\n'; }
export HOME=$home XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/config
# Markers of this test's own, so a copy the user runs meanwhile is not met.
export VELKARIN_INSTANCE_SCOPE=second-start-test-$$
# The program keeps its data (browser profile included) beside itself: it runs
# from a copy in the scratch folder, never touching the build's own data folder.
mkdir -p "$home/run"
cp "$1" "$home/run/velkarin"
program=$home/run/velkarin

fail() { echo "FAIL: $*"; exit 1; }

[[ ! -e $(dirname "$1")/data ]] || existing_data=yes
"$program" >"$home/first.log" 2>&1 &
first=$!
find_windows --wait '^Velkarin查号软件$' >/dev/null || fail "first window never appeared"

"$program" >"$home/second.log" 2>&1 &
second=$!
notice=$(find_windows --wait '^友情提醒:$' | head -n 1)
[[ -n $notice ]] || fail "second copy showed no notice"
ignored=$(awk '/^SigIgn:/ {print $2}' "/proc/$second/status")
(( (16#$ignored >> 12) & 1 )) || fail "the second copy does not ignore SIGPIPE (ignored signals: $ignored)"
windows=$(find_windows '^Velkarin查号软件$' | wc -l)
[[ $windows -eq 1 ]] || fail "expected one main window, saw $windows"
# No window manager runs here: give the notice the keyboard directly.
xdotool windowfocus --sync "$notice" key Return
timeout 60 tail --pid="$second" -f /dev/null || fail "second copy did not end"
wait "$second"
code=$?
[[ $code -eq 0 ]] || fail "second copy ended with $code"
kill -0 "$first" 2>/dev/null || fail "first copy was disturbed"
[[ -d $home/run/data ]] || fail "the program made no data folder beside itself"
[[ -n ${existing_data:-} || ! -e $(dirname "$1")/data ]] || fail "the build's own data folder was touched"
echo "second start refused with exit code 0; first copy still running"
