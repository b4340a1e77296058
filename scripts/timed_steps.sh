# Sourced by the test scripts: runs a step and prints how long it took, so a
# slow step shows in CI's output.
RUN_START=${RUN_START:-$SECONDS}

elapsed_text() {
  local seconds=$((SECONDS - $1))
  printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
}

timed_step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== step \"$name\" took $(elapsed_text "$start")"
}
