# Sourced by the process tests that look for windows with xdotool.
# xdotool gives up on an X error, which a window vanishing while it walks the
# tree causes (the helper windows of a program that just ended): such a walk
# is simply made again.

# Prints the ids of the visible windows titled as TITLE (a regular
# expression) says; with --wait, waits up to 60 s for one and fails without.
find_windows() {
  local wait=()
  if [[ $1 == --wait ]]; then wait=(--sync); shift; fi
  local deadline=$((SECONDS + 60)) out status
  while :; do
    out=$(timeout $((deadline > SECONDS ? deadline - SECONDS : 1)) \
      xdotool search "${wait[@]}" --onlyvisible --name "$1" 2>&1)
    status=$?
    if [[ $out != *"X Error"* ]]; then
      grep -E '^[0-9]+$' <<<"$out"
      # Without --wait, finding none is an answer too.
      [[ $status -eq 0 || ${#wait[@]} -eq 0 ]]
      return
    fi
    ((SECONDS < deadline)) || return 1
  done
}
