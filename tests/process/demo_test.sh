#!/usr/bin/env bash
# "velkarin --demo" from a folder where velkarin-services sits beside it: the
# main window says it is the demo, its stand-ins answer on loopback as the
# demo's settings say (announcement, lines, portal sign-in, query token,
# release of this very version), and they run as the program's child. SIGTERM
# ends the program, the stand-ins and the demo's folder; the user's settings,
# data and the program's own folder stay as they were. A program killed
# outright still takes its stand-ins with it.
# Needs a display (the test command provides Xvfb), xdotool, curl and iconv.
#   demo_test.sh PROGRAM SERVICES VERSION
program=$1
services=$2
version=$3
source "$(dirname "$0")/scratch_program.sh" "$program" demo-test
source "$(dirname "$0")/find_windows.sh"
cp "$services" "$scratch/run/velkarin-services"
export TMPDIR=$scratch/tmp
mkdir -p "$TMPDIR" "$HOME/.local/share/velkarin/data"

# The user's own settings and data, which the demo must leave alone.
printf '{ "infoServerUrl": "https://info.example.cn" }\n' >"$XDG_CONFIG_HOME/velkarin/settings.json"
printf 'overdue of the user\n' >"$HOME/.local/share/velkarin/data/user-file.txt"
users_files() {
  (cd "$HOME" && find . -path '*velkarin*' -type f -exec sha256sum {} + | sort)
  (cd "$HOME" && find . -path '*velkarin*' | sort)
}
before=$(users_files)

setting() { sed -n "s/^ *\"$1\": \"\\([^\"]*\\)\".*/\\1/p" "$demo/settings.json"; }
gbk() { iconv -f GBK -t UTF-8; }

# Starts the demo and waits for its window; sets run, demo (its folder) and
# stand_in (the child's pid).
start_demo() {
  "$scratch/run/velkarin" --demo >"$scratch/$1.log" 2>&1 &
  run=$!
  find_windows --wait '^Velkarin查号软件（演示）$' >/dev/null || fail "$1: no demo window"
  demo=$(find "$TMPDIR" -maxdepth 1 -name 'velkarin-demo-*' | head -n 1)
  [[ -n $demo ]] || fail "$1: no demo folder in TMPDIR"
  stand_in=$(pgrep -P "$run" -x velkarin-servic)
  [[ -n $stand_in ]] || fail "$1: no stand-in among the program's children"
  [[ $(readlink "/proc/$stand_in/exe") == "$scratch/run/velkarin-services" ]] ||
    fail "$1: the child is not the velkarin-services beside the program"
}

start_demo sigterm
info=$(setting infoServerUrl)
[[ $info == http://127.0.0.1:* ]] || fail "the information server is not on loopback: $info"
for key in demoPortalUrl queryServiceUrl updateSourceUrl; do
  [[ $(setting $key) == "$info"/* || $(setting $key) == "$info" ]] || fail "$key is not the stand-in: $(setting $key)"
done
[[ $(curl -s "$info/GetText.php" | gbk) == *演示* ]] || fail "the announcement does not say it is the demo"
[[ $(curl -s "$info/GetLine.php") == 3 ]] || fail "no query lines"
curl -s "$(setting demoPortalUrl)/login.html" | grep -q 'name="username"' || fail "the portal has no sign-in"
query() { curl -s --data-urlencode "hphm=$1" --data-urlencode "Token=$2" "$(setting queryServiceUrl)" | gbk; }
[[ $(query 粤B12345 demo-token) == ok ]] || fail "the query stand-in refused a free plate"
[[ $(query 粤B12347 demo-token) == 已占用 ]] || fail "the query stand-in has no taken plates"
[[ $(query 粤B12345 wrong) == Token错误 ]] || fail "the query stand-in takes any token"
curl -s "$(setting updateSourceUrl)" | grep -q "\"latestVersion\": \"$version\"" ||
  fail "the update source offers another release than $version"

kill -TERM "$run"
timeout 60 tail --pid="$run" -f /dev/null || fail "the demo did not end on SIGTERM"
wait "$run"
code=$?
[[ $code -eq 0 ]] || fail "the demo ended with $code"
timeout 30 tail --pid="$stand_in" -f /dev/null || fail "the stand-in outlived the program"
[[ ! -e $demo ]] || fail "the demo's folder is still there: $(ls -A "$demo")"
[[ $(users_files) == "$before" ]] || fail "the user's settings or data changed: $(users_files)"
[[ $(ls -A "$scratch/run" | tr '\n' ' ') == "velkarin velkarin-services " ]] ||
  fail "the demo wrote beside the program: $(ls -A "$scratch/run")"

start_demo sigkill
kill -KILL "$run"
{ wait "$run"; } 2>/dev/null  # no job report of the kill
timeout 30 tail --pid="$stand_in" -f /dev/null || fail "the stand-in outlived the killed program"
echo "demo ran on its own stand-ins and folder, and took both with it"
