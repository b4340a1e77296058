#!/usr/bin/env bash
# The real program at start-up meets a differing release at the update source:
# it says so, opens the update window before any main window and downloads
# (slowly); closing the window stops the download, leaves no archive behind
# and lets start-up go on to the main window, the program unchanged.
# Needs a display (the test command provides Xvfb), xdotool and openssl.
program=$1
source "$(dirname "$0")/scratch_program.sh" "$program" update-window-test
source "$(dirname "$0")/find_windows.sh"
source "$(dirname "$0")/update_source.sh"

run_until_update_download "$2"

# The close button 关闭 sits at 344, 5 and measures 29 x 29.
xdotool mousemove --window "$update" 358 19 click 1
main=$(find_windows --wait '^Velkarin查号软件$' | head -n 1)
[[ -n $main ]] || fail "start-up did not go on to the main window"
[[ ! -e $scratch/run/velkarin-2.2.0.zip ]] || fail "the stopped download left its file"
[[ ! -e $scratch/run/.velkarin-update-download ]] || fail "the stopped download left its partial file"
[[ ! -e $scratch/run/oldVelkarin ]] || fail "the program was renamed"
cmp -s "$program" "$scratch/run/velkarin" || fail "the program was changed"

terminate_program
echo "update window closed mid-download; start-up went on to the main window"
