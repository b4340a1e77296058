#!/usr/bin/env bash
# The desktop's credential store for real (KeychainStore over QtKeychain and
# libsecret), in D-Bus sessions of this test's own and a scratch home, so no
# user's keyring is touched; the query service is the stand-in.
# - With a Secret Service (gnome-keyring, unlocked with a password): the token
#   "设置" keeps in one run is read by the next run's start and goes out with
#   its check, and velkarin-cli check sends it too.
# - A Secret Service that stops answering: a read gives up within its wait, and
#   the answer that comes late is taken by its own job (the next read, of
#   another entry, gets its own answer); a token typed then lives for the run
#   and the log says so.
# - A session without a Secret Service, and no session bus at all: the
#   run-only fallback and its log line.
# Every program runs under a bound well below D-Bus's own 25 s reply timeout,
# so a call that waited for D-Bus instead of its own wait would fail the test.
# Needs dbus-run-session, dbus-send, gdbus, gnome-keyring-daemon and curl.
#   keychain_test.sh PROBE VELKARIN_CLI VELKARIN_SERVICES
set -u
source "$(dirname "$0")/secret_service.sh"
if [[ ${1:-} != --in-session ]]; then
  probe=$1 cli=$2 services=$3
  scratch=$(mktemp -d)
  trap 'kill "${server:-}" 2>/dev/null; rm -rf "$scratch"' EXIT
  export HOME=$scratch/home
  export XDG_CONFIG_HOME=$HOME/config XDG_DATA_HOME=$HOME/data XDG_CACHE_HOME=$HOME/cache XDG_RUNTIME_DIR=$HOME/run
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset VELKARIN_QUERY_TOKEN
  coproc SERVER { exec "$services" --port 0 2>"$scratch/services.log"; }
  server=$SERVER_PID
  read -r -t 60 banner <&"${SERVER[0]}" || { echo "FAIL: stand-in did not start"; exit 1; }
  write_session_config "$scratch"
  export scratch probe cli base=${banner##* }
  for phase in keyring no-keyring; do
    timeout 240 dbus-run-session --config-file="$scratch/session.conf" -- "$0" --in-session "$phase" ||
      { echo "FAIL: the phase \"$phase\" failed"; exit 1; }
  done
  "$0" --in-session no-bus || { echo "FAIL: the phase \"no-bus\" failed"; exit 1; }
  echo "the credential store kept the token across runs and for velkarin-cli; without one the token lived for the run"
  exit 0
fi

phase=$2
fail() {
  {
    echo "FAIL: $*"
    for log in "$scratch"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
  } >&2
  exit 1
}

# Runs the probe with the steps given, at most 20 s, printing what it says.
probe_says() {
  local out
  out=$(timeout 20 "$probe" "$@" 2>>"$scratch/probe.log")
  local code=$?
  printf '%s\n' "$out" | sed 's/^/  probe: /' >&2
  [[ $code -eq 0 ]] || fail "probe $* ended with $code"
  printf '%s\n' "$out"
}

# Fails unless the stand-in's latest request for plate carried token.
expect_token_sent() {
  local plate=$1 token=$2 received
  received=$(curl -s -G --data-urlencode "plate=$plate" "$base/query/received")
  [[ $received == *"&Token=$token&"* ]] || fail "the request for $plate did not carry $token: $received"
  echo "  stand-in: the request for $plate carried Token=$token" >&2
}

# "设置" without a store that answers: the token lives for the run, the log
# says so, and the run's check sends it.
expect_run_only_token() {
  local token=$1 plate=$2 out
  out=$(probe_says --save "$token" --check "$base/query" "$plate") || exit 1
  [[ $out == *"log: "*"凭据存储不可用：查询服务的访问令牌只保留到本次运行结束"* ]] || fail "no log line for the run-only token"
  [[ $out == *"check: $plate 可用"* ]] || fail "the run's check did not go through"
  expect_token_sent "$plate" "$token"
}

stored=tok-kept-7c1e
case $phase in
  keyring)
    echo "with a Secret Service (gnome-keyring) in the session:" >&2
    start_secret_service
    trap 'kill -CONT "$keyring" 2>/dev/null; kill "$keyring" "${late_PID:-}" 2>/dev/null' EXIT

    out=$(probe_says --save "$stored") || exit 1
    [[ $out == "save: done"* && $out != *"log: "* ]] || fail "the token was not kept by the store"
    out=$(probe_says --start --check "$base/query" 粤B10001) || exit 1
    [[ $out == *"start: 开始查询 enabled after "*" ms, token \"$stored\""* ]] || fail "the next run's start did not read the token"
    expect_token_sent 粤B10001 "$stored"
    cli_out=$(printf '粤B10002\n' | timeout 20 "$cli" check --service "$base/query" --account demo 2>>"$scratch/cli.log")
    code=$?
    echo "  velkarin-cli check: $cli_out (exit $code)" >&2
    [[ $code -eq 0 && $cli_out == *"粤B10002"*"可用"* ]] || fail "velkarin-cli check failed"
    expect_token_sent 粤B10002 "$stored"

    echo "the Secret Service stopped (SIGSTOP), then going on (SIGCONT):" >&2
    probe_says --write velkarin-late-a tok-late-a --write velkarin-late-b tok-late-b >/dev/null || exit 1
    kill -STOP "$keyring"
    coproc late { exec timeout 60 "$probe" --read velkarin-late-a --pause --read velkarin-late-b 2>>"$scratch/probe.log"; }
    read -r -t 60 first <&"${late[0]}" || fail "the first read never came back"
    echo "  probe: $first" >&2
    [[ $first == "read velkarin-late-a: nothing after "* ]] || fail "the read of a stopped store did not give up"
    read -r -t 60 paused <&"${late[0]}" && [[ $paused == paused ]] || fail "the probe did not pause"
    kill -CONT "$keyring"
    echo go >&"${late[1]}"
    read -r -t 60 second <&"${late[0]}" || fail "the second read never came back (the probe ended: a late answer met a destroyed job?)"
    echo "  probe: $second" >&2
    [[ $second == "read velkarin-late-b: \"tok-late-b\" after "* ]] || fail "the second read got another job's answer"
    wait "$late_PID" || fail "the probe ended with $? after the late answer"

    kill -STOP "$keyring"
    expect_run_only_token tok-run-only-3d 粤B10003
    kill -CONT "$keyring"
    ;;
  no-keyring)
    echo "a session bus without a Secret Service:" >&2
    expect_run_only_token tok-no-store-5a 粤B10004
    ;;
  no-bus)
    echo "no session bus at all:" >&2
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus
    expect_run_only_token tok-no-bus-9f 粤B10005
    ;;
esac
