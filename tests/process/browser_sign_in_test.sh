#!/usr/bin/env bash
# A sign-in inside the embedded browser survives the end of the program: the
# first run opens the region's portal page over HTTPS, where the stand-in
# signs it in with an HttpOnly session cookie, and ends right away; the second
# run opens the page again and must bring that cookie along.
# Needs a display (the test command provides Xvfb), xdotool, openssl, certutil.
program=$1
services=$2
source "$(dirname "$0")/scratch_program.sh" "$program" sign-in-test
mkdir -p "$HOME/.pki/nssdb"
source "$(dirname "$0")/find_windows.sh"

# A certificate authority of this test only, trusted by the browser of this
# home (Chromium reads the user's NSS database) and by no one else.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velkarin test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
  -keyout "$scratch/ca.key" -out "$scratch/ca.pem" >"$scratch/openssl.log" 2>&1 || fail "no CA"
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$scratch/server.key" \
  -out "$scratch/server.csr" >>"$scratch/openssl.log" 2>&1 || fail "no server key"
printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$scratch/server.ext"
openssl x509 -req -in "$scratch/server.csr" -CA "$scratch/ca.pem" -CAkey "$scratch/ca.key" -CAcreateserial \
  -days 2 -extfile "$scratch/server.ext" -out "$scratch/server.pem" >>"$scratch/openssl.log" 2>&1 || fail "no server certificate"
certutil -N -d "sql:$HOME/.pki/nssdb" --empty-password >>"$scratch/openssl.log" 2>&1 || fail "no NSS database"
certutil -A -d "sql:$HOME/.pki/nssdb" -n velkarin-test-ca -t "C,," -i "$scratch/ca.pem" >>"$scratch/openssl.log" 2>&1 ||
  fail "CA not trusted"

coproc SERVER { exec "$services" --port 0 --tls-cert "$scratch/server.pem" --tls-key "$scratch/server.key" \
  --session-probe 2>"$scratch/services.log"; }
server=$SERVER_PID
read -r -t 60 banner <&"${SERVER[0]}" || fail "stand-in did not start"
base=${banner##* }
hostport=${base#https://}

# The first region's portal is the stand-in.
printf '{ "portalHosts": ["%s"] }\n' "$hostport" >"$XDG_CONFIG_HOME/velkarin/settings.json"

visits() { curl -s --cacert "$scratch/ca.pem" "$base/session-probe/visits" | wc -l; }

# Starts the program, presses "跳转该地区" and waits until the page was visited
# for the n-th time; then ends the program as the desktop does at log-out.
visit_once() {
  local n=$1
  "$scratch/run/velkarin" >"$scratch/run$n.log" 2>&1 &
  run=$!
  local window
  window=$(find_windows --wait '^Velkarin查号软件$' | head -n 1)
  [[ -n $window ]] || fail "run $n: no window"
  # The page can only open once the loader has filled the portal list: press
  # until the visit arrives.
  # The window is looked up each time: Qt may replace the first native window
  # (when the browser brings OpenGL), and the old id then names nothing.
  for _ in $(seq 1 120); do
    [[ $(visits) -ge $n ]] && break
    window=$(find_windows --wait '^Velkarin查号软件$' | head -n 1)
    xdotool mousemove --window "$window" 243 135 click 1 2>/dev/null
    timeout 1 tail --pid="$run" -f /dev/null
  done
  [[ $(visits) -ge $n ]] || fail "run $n: the portal page was never opened"
  kill -TERM "$run"
  timeout 60 tail --pid="$run" -f /dev/null || fail "run $n: did not end on SIGTERM"
  wait "$run"
  local code=$?
  [[ $code -eq 0 ]] || fail "run $n: ended with $code"
}

visit_once 1
visit_once 2
mapfile -t seen < <(curl -s --cacert "$scratch/ca.pem" "$base/session-probe/visits")
[[ ${seen[0]} == "-" ]] || fail "the first visit already had cookies: ${seen[0]}"
[[ ${seen[1]} == *probe-session=* ]] || fail "the sign-in did not survive the program's end: ${seen[1]}"
echo "sign-in kept across two runs: ${seen[1]}"
