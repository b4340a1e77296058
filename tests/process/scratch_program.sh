# Sourced by the process tests that run the real program with the stand-in
# services: a scratch folder removed at the end (with the program and the
# stand-in, when started as $run and $server), fail() showing every log of it,
# and a home, settings, markers and run directory of the test's own, where the
# program runs from a copy (it keeps its data beside itself).
#   source scratch_program.sh PROGRAM SCOPE
set -u
scratch=$(mktemp -d)
trap 'kill "${run:-}" "${server:-}" 2>/dev/null; rm -rf "$scratch"' EXIT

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
