#!/usr/bin/env bash
# The real program at start-up meets a differing release at the update source:
# it says so, opens the update window before any main window and downloads
# (slowly); closing the window stops the download, leaves no archive behind
# and lets start-up go on to the main window, the program unchanged.
# Needs a display (the test command provides Xvfb), xdotool and openssl.
program=$1
services=$2
source "$(dirname "$0")/scratch_program.sh" "$program" update-window-test
source "$(dirname "$0")/find_windows.sh"

# The maker's key of this run only.
openssl genpkey -algorithm ed25519 -out "$scratch/maker.pem" 2>"$scratch/openssl.log" || fail "no key"
public=$(openssl pkey -in "$scratch/maker.pem" -pubout -outform DER | tail -c 32 | base64)

coproc SERVER { exec "$services" --port 0 --update-key "$scratch/maker.pem" --update-name velkarin-2.2.0 \
  --update-chunk-ms 3000 2>"$scratch/services.log"; }
server=$SERVER_PID
read -r -t 60 banner <&"${SERVER[0]}" || fail "stand-in did not start"
base=${banner##* }
printf '{ "updateSourceUrl": "%s/update/latest.json", "updatePublicKey": "%s" }\n' "$base" "$public" \
  >"$XDG_CONFIG_HOME/velkarin/settings.json"

"$scratch/run/velkarin" >"$scratch/program.log" 2>&1 &
run=$!
notice=$(find_windows --wait '^温馨提示：$' | head -n 1)
[[ -n $notice ]] || fail "no notice of the new release"
xdotool windowfocus --sync "$notice" key Return
update=$(find_windows --wait '^Velkarin更新$' | head -n 1)
[[ -n $update ]] || fail "no update window"
[[ -z $(find_windows '^Velkarin查号软件$') ]] || fail "main window before the update window closed"
# The download has begun once its file is there.
for _ in $(seq 1 300); do
  [[ -e $scratch/run/velkarin-2.2.0.zip ]] && break
  timeout 0.2 tail --pid="$run" -f /dev/null
done
[[ -e $scratch/run/velkarin-2.2.0.zip ]] || fail "the download never began"

# The close button 关闭 sits at 344, 5 and measures 29 x 29.
xdotool mousemove --window "$update" 358 19 click 1
main=$(find_windows --wait '^Velkarin查号软件$' | head -n 1)
[[ -n $main ]] || fail "start-up did not go on to the main window"
[[ ! -e $scratch/run/velkarin-2.2.0.zip ]] || fail "the stopped download left its file"
[[ ! -e $scratch/run/oldVelkarin ]] || fail "the program was renamed"
cmp -s "$program" "$scratch/run/velkarin" || fail "the program was changed"

kill -TERM "$run"
timeout 60 tail --pid="$run" -f /dev/null || fail "did not end on SIGTERM"
wait "$run"
code=$?
[[ $code -eq 0 ]] || fail "ended with $code"
echo "update window closed mid-download; start-up went on to the main window"
