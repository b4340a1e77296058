#!/usr/bin/env bash
# The real window program on a saved list that velkarin-cli made and checked
# against the query stand-in: while the window runs it holds the list (the
# command line is refused in one line and exits 1), a SIGKILL of the window
# leaves the list whole with every result, the next start and a clean end
# (SIGTERM) keep it as it was, and afterwards the command line may write again.
# Needs a display (the test command provides Xvfb) and xdotool.
#   saved_work_test.sh PROGRAM CLI SERVICES
program=$1
cli=$2
services=$3
source "$(dirname "$0")/scratch_program.sh" "$program" saved-work-test
source "$(dirname "$0")/find_windows.sh"
data=$scratch/run/data  # the program runs from a copy and keeps its data beside itself

coproc SERVER { exec "$services" --port 0 --query-token tok --query-ending 7=已占用 2>"$scratch/services.log"; }
server=$SERVER_PID
read -r -t 60 banner <&"${SERVER[0]}" || fail "the stand-in did not start"
url=${banner##* }/query

for i in $(seq 10001 10200); do echo "粤B$i"; done | "$cli" list add --data-dir "$data" 2>"$scratch/add.log" ||
  fail "list add failed"
VELKARIN_QUERY_TOKEN=tok "$cli" check --saved --data-dir "$data" --service "$url" --account demo \
  >"$scratch/checked.txt" 2>"$scratch/check.log" || fail "check --saved failed"
[[ $(grep -c $'\t占用$' "$scratch/checked.txt") -eq 20 && $(wc -l <"$scratch/checked.txt") -eq 200 ]] ||
  fail "the check did not answer every row"

start_window() {
  "$scratch/run/velkarin" >"$scratch/$1.log" 2>&1 &
  run=$!
  find_windows --wait '^Velkarin查号软件$' >/dev/null || fail "$1: no main window"
  # The window holds the list from before it shows: the command line keeps off.
  "$cli" list clear --data-dir "$data" >/dev/null 2>"$scratch/refused.log" && fail "$1: list clear ran beside the window"
  [[ $(wc -l <"$scratch/refused.log") -eq 1 ]] || fail "$1: the refusal is not one line: $(cat "$scratch/refused.log")"
  # It names the window program that holds the list and says to close it.
  grep -qF "正被窗口程序 velkarin 进程 $run 使用" "$scratch/refused.log" &&
    grep -qF "close its window" "$scratch/refused.log" || fail "$1: the refusal does not say who holds the list: $(cat "$scratch/refused.log")"
}
same_list() {
  "$cli" list show --data-dir "$data" >"$scratch/shown.txt" || fail "$1: list show failed"
  cmp -s "$scratch/shown.txt" "$scratch/checked.txt" || fail "$1: the saved list changed: $(diff "$scratch/checked.txt" "$scratch/shown.txt" | head)"
}

start_window first
same_list "while the window runs"
kill -KILL "$run"
{ wait "$run"; } 2>/dev/null
same_list "after SIGKILL"

start_window second
terminate_program
same_list "after SIGTERM"
printf '京A1\n' | "$cli" list add --data-dir "$data" 2>/dev/null || fail "list add refused after the window ended"
echo "the window kept the saved list whole through SIGKILL and a clean end, and held it while it ran"
