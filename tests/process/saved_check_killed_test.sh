#!/usr/bin/env bash
# The real window program killed with SIGKILL in the middle of a check: a
# saved list of 200 plates made by velkarin-cli, "开始查询" pressed in the
# window against the query stand-in (slow answers, so the check takes many
# seconds), the window killed once the stand-in answered the plate 20 after
# the store's last result when the store first held one.
# Afterwards the store holds the whole list in order, every result it kept
# right and answered by the stand-in, the rows being asked grey and the others
# unchecked, and no more answers lost than the stand-in gave in one second
# (both printed); the next start and a
# clean end (SIGTERM) keep it so, and velkarin-cli check --saved asks only the
# rows without a result.
# The access token reaches the window as a user's does, through the desktop's
# credential store: a Secret Service (gnome-keyring) in a D-Bus session of
# this test's own.
# Needs a display (the test command provides Xvfb), xdotool, dbus-run-session,
# gnome-keyring-daemon, gdbus, dbus-send, curl and sqlite3.
#   saved_check_killed_test.sh PROGRAM CLI SERVICES KEYCHAIN_PROBE
set -u
source "$(dirname "$0")/secret_service.sh"
if [[ ${1:-} != --in-session ]]; then
  bus=$(mktemp -d)
  trap 'rm -rf "$bus"' EXIT
  write_session_config "$bus"
  dbus-run-session --config-file="$bus/session.conf" -- "$0" --in-session "$@"
  status=$?
  exit $status
fi
program=$2
cli=$3
services=$4
probe=$5
source "$(dirname "$0")/scratch_program.sh" "$program" saved-check-killed-test
source "$(dirname "$0")/find_windows.sh"
data=$scratch/run/data  # the program runs from a copy and keeps its data beside itself
unset VELKARIN_QUERY_TOKEN
chmod 700 "$HOME"  # the runtime folder of the keyring

# The Secret Service, unlocked, holding the token as "设置" keeps it.
start_secret_service
started+=("$keyring")
saved=$(timeout 60 "$probe" --save tok 2>"$scratch/probe.log")
[[ $saved == "save: done"* && $saved != *"log: "* ]] || fail "the token was not kept by the store: $saved"

coproc SERVER { exec "$services" --port 0 --query-token tok --query-ending 7=已占用 2>"$scratch/services.log"; }
server=$SERVER_PID
read -r -t 60 banner <&"${SERVER[0]}" || fail "the stand-in did not start"
base=${banner##* }
# The window asks through a relay that holds every chunk 75 ms each way: at
# two plates in flight the 200 take about 15 s. The test itself asks the
# stand-in directly.
mkfifo "$scratch/relay.banner"
"$services" --relay-to "${base#http://}" --relay-delay-ms 75 --port 0 >"$scratch/relay.banner" 2>"$scratch/relay.log" &
relay=$!
started+=("$relay")
exec 3<"$scratch/relay.banner"
read -r -t 60 -u 3 banner || fail "the relay did not start"
far=http://${banner##*tcp://}
printf '{ "queryServiceUrl": "%s/query", "queryAccountName": "demo" }\n' "$far" \
  >"$XDG_CONFIG_HOME/velkarin/settings.json"

# Requests the stand-in served so far, this look at its counts included.
requests() { curl -s "$base/query/stats" | sed -n 's/.*"requests":\([0-9]*\).*/\1/p'; }
# Whether the stand-in answered PLATE (any plate without one).
received() { [[ -n $(curl -s -G --data-urlencode "plate=${1:-}" "$base/query/received") ]]; }
answered() { grep -Ec $'\t(可用|占用)$' "$1"; }
show_list() { "$cli" list show --data-dir "$data" >"$scratch/$1" 2>>"$scratch/show.log" || fail "$1: list show failed"; }
# Waits up to a fifth of a second for the window to end: the pause between
# two looks at something the window does, which also catches its crash.
window_pause() {
  ! timeout 0.2 tail --pid="$run" -f /dev/null || fail "the window ended: $(tail -n 5 "$scratch/window.log")"
}
# Clicks at x y of the main window, looked up each time: Qt may replace its
# first native window, and the old id then names nothing.
click() {
  local window
  window=$(find_windows --wait '^Velkarin查号软件$' | head -n 1)
  [[ -n $window ]] || fail "no main window"
  xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null
}
page_in_front() {
  sqlite3 -readonly "$data/velkarin.db" "SELECT value FROM choices WHERE name = 'page'" 2>/dev/null
}

for i in $(seq 10001 10200); do echo "粤B$i"; done | "$cli" list add --data-dir "$data" 2>"$scratch/add.log" ||
  fail "list add failed"
show_list unchecked.txt
[[ $(wc -l <"$scratch/unchecked.txt") -eq 200 && $(answered "$scratch/unchecked.txt") -eq 0 ]] ||
  fail "list add did not give 200 unchecked rows"
# The stand-in's rule: plates ending in 7 are taken, the others available.
awk -F '\t' -v OFS='\t' '{ $4 = $2 ~ /7$/ ? "占用" : "可用"; print }' "$scratch/unchecked.txt" >"$scratch/right.txt"

"$scratch/run/velkarin" >"$scratch/window.log" 2>&1 &
run=$!
# "查号" in front. The store keeps the page once its writer runs, which is
# after the saved list was loaded: from then on "开始查询" checks the 200 rows.
for _ in $(seq 1 300); do
  [[ $(page_in_front) == 2 ]] && break
  click 230 95
  window_pause
done
[[ $(page_in_front) == 2 ]] || fail "the page \"查号\" never came in front with the list loaded"
# "开始查询" waits for the token's loader: pressed until the check is under way.
for _ in $(seq 1 300); do
  received && break
  click 86 161
  window_pause
done
received || fail "\"开始查询\" never started a check"
first_asked=$EPOCHREALTIME

# Killed at a moment of the stand-in's choosing, not the store's: once the
# store holds some result (its writer is at work), the stand-in answers the
# plate 20 after the store's last result (about one and a half seconds on),
# with the check going on. A writer that falls behind by more than its second
# has then lost more.
for _ in $(seq 1 300); do
  show_list during.txt
  [[ $(answered "$scratch/during.txt") -gt 0 ]] && break
  window_pause
done
[[ $(answered "$scratch/during.txt") -gt 0 ]] || fail "the store never held a result during the check"
# The plates go in order: the store's results end at 粤B(10000 + kept).
target=$((10000 + $(answered "$scratch/during.txt") + 20))
for _ in $(seq 1 300); do
  received "粤B$target" && break
  window_pause
done
killed_at=$EPOCHREALTIME
kill -KILL "$run"
{ wait "$run"; } 2>/dev/null
code=$?
[[ $code -eq 137 ]] || fail "the window ended with $code, not by the kill"
received "粤B$target" || fail "the stand-in never answered 粤B$target"

# The whole list in order. The check goes strictly top to bottom, at most two
# plates at a time, and a row turns grey (失败) while it is asked: the rows
# from the top hold right results, but for the ones being asked at the kill,
# and every row below them is still unchecked.
show_list killed.txt
[[ $(wc -l <"$scratch/killed.txt") -eq 200 ]] || fail "the list after the kill has $(wc -l <"$scratch/killed.txt") rows"
wrong=$(paste "$scratch/killed.txt" "$scratch/right.txt" | awk -F '\t' '
  $1 != $5 || $2 != $6 || $3 != $7 { print "another row: " $0; exit }
  $4 == "未查" { below = 1; next }
  below { print "asked below an unchecked row: " $0; exit }
  $4 == "失败" && ++grey > 2 { print "a third grey row: " $0; exit }
  $4 != "失败" && $4 != $8 { print "a wrong result: " $0; exit }')
[[ -z $wrong ]] || fail "the list after the kill (as kept, as right): $wrong"
kept=$(answered "$scratch/killed.txt")
# What the stand-in answered: the plates whose request it served, those whose
# answer was still on its way at the kill among them.
given=0
while IFS=$'\t' read -r _ plate _ result; do
  if received "$plate"; then
    given=$((given + 1))
  elif [[ $result == 可用 || $result == 占用 ]]; then
    fail "the store kept a result for $plate, which the stand-in never answered"
  fi
done <"$scratch/killed.txt"
# The store promises to be at most about a second behind: the answers lost
# stay within what the stand-in answered in one second, at the rate it
# answered this check (from its first plate to the kill; the first is seen a
# moment late, which only raises the rate).
per_second=$(awk -v n="$given" -v from="$first_asked" -v to="$killed_at" \
  'BEGIN { r = (n - 1) / (to - from); print (r == int(r) ? r : int(r) + 1) }')
echo "killed during the check: the stand-in answered $given (at most $per_second a second), the store kept $kept, lost $((given - kept))"
[[ $given -lt 200 ]] || fail "the check had asked every plate before the kill: nothing was going on"
[[ $kept -gt 0 && $kept -le $given ]] || fail "the store kept $kept results of $given answers"
((given - kept <= per_second)) ||
  fail "the store lost $((given - kept)) answers, more than the $per_second of one second"

# The next start and a clean end keep the list as the kill left it.
"$scratch/run/velkarin" >"$scratch/second.log" 2>&1 &
run=$!
find_windows --wait '^Velkarin查号软件$' >/dev/null || fail "second start: no main window"
terminate_program
show_list second.txt
cmp -s "$scratch/second.txt" "$scratch/killed.txt" ||
  fail "the next run changed the list: $(diff "$scratch/killed.txt" "$scratch/second.txt" | head)"

# velkarin-cli check --saved asks only the rows without a result (未查 or 失败),
# and answers them all.
before=$(requests)
VELKARIN_QUERY_TOKEN=tok "$cli" check --saved --data-dir "$data" --service "$base/query" --account demo \
  >"$scratch/checked.txt" 2>"$scratch/check.log" || fail "check --saved failed"
asked=$(($(requests) - before - 1))  # the second look counts itself
[[ $asked -eq $((200 - kept)) ]] || fail "check --saved asked $asked plates, not the $((200 - kept)) unchecked ones"
cmp -s "$scratch/checked.txt" "$scratch/right.txt" ||
  fail "check --saved did not end with every row right: $(diff "$scratch/right.txt" "$scratch/checked.txt" | head)"
echo "the list and $kept results survived the kill, the next run and a clean end; check --saved asked the other $asked"
