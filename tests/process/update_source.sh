# Sourced (after scratch_program.sh) by the process tests of the update: the
# maker's key of this run, the update source stand-in (started as $server)
# serving a release named velkarin-2.2.0, and the settings that point the
# program at it.
#   start_update_source SERVICES [more stand-in options]
start_update_source() {
  local services=$1
  shift
  openssl genpkey -algorithm ed25519 -out "$scratch/maker.pem" 2>"$scratch/openssl.log" || fail "no key"
  local public
  public=$(openssl pkey -in "$scratch/maker.pem" -pubout -outform DER | tail -c 32 | base64)
  coproc SERVER { exec "$services" --port 0 --update-key "$scratch/maker.pem" --update-name velkarin-2.2.0 \
    "$@" 2>"$scratch/services.log"; }
  server=$SERVER_PID
  local banner
  read -r -t 60 banner <&"${SERVER[0]}" || fail "stand-in did not start"
  base=${banner##* }
  printf '{ "updateSourceUrl": "%s/update/latest.json", "updatePublicKey": "%s" }\n' "$base" "$public" \
    >"$XDG_CONFIG_HOME/velkarin/settings.json"
}

# Starts the program copy (as $run) against a slow update source, answers the
# notice of the new release, waits for the update window (its id in $update)
# and for the download to begin (its partial file .velkarin-update-download
# is there; it becomes velkarin-2.2.0.zip once complete). Fails when the main
# window came first.
#   run_until_update_download SERVICES
run_until_update_download() {
  start_update_source "$1" --update-chunk-ms 3000
  "$scratch/run/velkarin" >"$scratch/program.log" 2>&1 &
  run=$!
  local notice
  notice=$(find_windows --wait '^温馨提示：$' | head -n 1)
  [[ -n $notice ]] || fail "no notice of the new release"
  xdotool windowfocus --sync "$notice" key Return
  update=$(find_windows --wait '^Velkarin更新$' | head -n 1)
  [[ -n $update ]] || fail "no update window"
  [[ -z $(find_windows '^Velkarin查号软件$') ]] || fail "main window before the update window closed"
  for _ in $(seq 1 300); do
    [[ -e $scratch/run/.velkarin-update-download ]] && break
    timeout 0.2 tail --pid="$run" -f /dev/null
  done
  [[ -e $scratch/run/.velkarin-update-download ]] || fail "the download never began"
}
