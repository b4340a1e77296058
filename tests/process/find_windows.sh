# Sourced by the process tests that look for windows with xdotool. Only the
# windows of this test's own processes count (test_processes, which the test
# defines or scratch_program.sh gives): the windows of another test or of a
# program left from an earlier run never answer a wait or take a click.
# xdotool gives up on an X error, which a window vanishing while it walks the
# tree causes (the helper windows of a program that just ended): such a walk
# is simply made again.

# Prints the ids of the visible windows of this test's processes titled as
# TITLE (a regular expression) says; with --wait, waits up to 60 s for one and
# fails without.
find_windows() {
  local wait=false
  if [[ $1 == --wait ]]; then wait=true; shift; fi
  local deadline=$((SECONDS + 60)) out ours window pid
  while :; do
    out=$(xdotool search --onlyvisible --name "$1" 2>&1)
    if [[ $out != *"X Error"* ]]; then
      ours=" $(test_processes | tr '\n' ' ') "
      local found=()
      for window in $(grep -E '^[0-9]+$' <<<"$out"); do
        pid=$(xdotool getwindowpid "$window" 2>/dev/null) && [[ $ours == *" $pid "* ]] && found+=("$window")
      done
      if ((${#found[@]})); then
        printf '%s\n' "${found[@]}"
        return 0
      fi
      # Without --wait, finding none is an answer too.
      $wait || return 0
    fi
    ((SECONDS < deadline)) || return 1
    # Until a window of that title shows (xdotool's own wait), or a moment
    # when one is there already that is not ours.
    timeout 0.3 xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1
  done
}
