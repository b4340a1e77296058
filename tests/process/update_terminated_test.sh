#!/usr/bin/env bash
# SIGTERM (the desktop logging out) while the update window downloads: the
# program ends as cleanly as ever, with exit code 0; the download stops and
# leaves no archive, and the program is unchanged under its own name.
# Needs a display (the test command provides Xvfb), xdotool and openssl.
program=$1
source "$(dirname "$0")/scratch_program.sh" "$program" update-terminated-test
source "$(dirname "$0")/find_windows.sh"
source "$(dirname "$0")/update_source.sh"

run_until_update_download "$2"

terminate_program
[[ ! -e $scratch/run/velkarin-2.2.0.zip ]] || fail "the stopped download left its file"
[[ ! -e $scratch/run/oldVelkarin ]] || fail "the program was renamed"
shopt -s nullglob
left=("$scratch"/run/.velkarin-update-*)
[[ ${#left[@]} -eq 0 ]] || fail "left behind: ${left[*]}"
cmp -s "$program" "$scratch/run/velkarin" || fail "the program was changed"
echo "SIGTERM during the update's download: exit code 0, nothing left behind"
