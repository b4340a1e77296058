# Sourced by the process tests that run the real program with the stand-in
# services: a scratch folder removed at the end, with every process of the
# test ended first on any way out (end_test_processes), fail() showing every
# log of it, and a home, settings, markers and run directory of the test's
# own, where the program runs from a copy (it keeps its data beside itself).
#   source scratch_program.sh PROGRAM SCOPE
set -u
scratch=$(mktemp -d)

# The processes this test started, their successors included: every process
# that runs a program file of the scratch folder (the copy of the program, the
# files an update puts beside it), whoever started it, and those the test
# started from elsewhere and put into $started.
started=()
test_processes() {
  local exe
  for exe in "${started[@]}"; do [[ -e /proc/$exe ]] && echo "$exe"; done
  for exe in /proc/[0-9]*/exe; do
    [[ $(readlink "$exe" 2>/dev/null) == "$scratch"/* ]] || continue
    exe=${exe#/proc/}
    echo "${exe%/exe}"
  done
}

# Ends the stand-in (started as $server) and the test's processes: SIGTERM
# first and up to 10 s to end, then SIGKILL for what is left.
end_test_processes() {
  local pids pid
  pids=$(test_processes)
  kill ${server:-} $pids 2>/dev/null
  for pid in $pids; do timeout 10 tail --pid="$pid" -f /dev/null; done
  pids=$(test_processes)
  [[ -z $pids ]] || kill -KILL $pids 2>/dev/null
}
trap 'end_test_processes; rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*"
  for log in "$scratch"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
  exit 1
}

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_RUNTIME_DIR=$scratch/home
export VELKARIN_INSTANCE_SCOPE=$2-$$
mkdir -p "$XDG_CONFIG_HOME/velkarin" "$scratch/run"
cp "$1" "$scratch/run/velkarin"

# Ends the program started as $run with SIGTERM, as a logout does; fails
# unless it ends within 60 s with exit code 0.
terminate_program() {
  kill -TERM "$run"
  timeout 60 tail --pid="$run" -f /dev/null || fail "did not end on SIGTERM"
  wait "$run"
  local code=$?
  [[ $code -eq 0 ]] || fail "ended with $code"
}
