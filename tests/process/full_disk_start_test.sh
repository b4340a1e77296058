#!/usr/bin/env bash
# The real window program started on a saved list whose disk is full to the
# last byte: the store cannot be opened, and that is no damage.
# velkarin.db stays where it is (nothing moved aside as velkarin.db.damaged-…),
# the window ends cleanly, and once there is room again velkarin-cli shows
# every row it had.
# The data folder is a small tmpfs mounted in a mount namespace of the test's
# own (unshare), so it needs the right to mount (root, as in CI); the test
# says so and is skipped (exit 77) without it.
# Needs a display (the test command provides Xvfb), xdotool, unshare and sqlite3.
#   full_disk_start_test.sh PROGRAM CLI
set -u
if [[ ${1:-} != --in-namespace ]]; then
  unshare --mount --propagation private true 2>/dev/null || { echo "SKIP: cannot make a mount namespace"; exit 77; }
  exec unshare --mount --propagation private "$0" --in-namespace "$@"
fi
program=$2
cli=$3
source "$(dirname "$0")/scratch_program.sh" "$program" full-disk-start-test
source "$(dirname "$0")/find_windows.sh"
data=$scratch/run/data  # the program runs from a copy and keeps its data beside itself
mkdir -p "$data"
mount -t tmpfs -o size=4m tmpfs "$data" || { echo "SKIP: cannot mount a tmpfs"; exit 77; }
trap 'kill "${run:-}" 2>/dev/null; umount -l "$data"; rm -rf "$scratch"' EXIT

for i in $(seq 10001 10200); do echo "粤B$i"; done | "$cli" list add --data-dir "$data" 2>"$scratch/add.log" ||
  fail "list add failed"
# A journal beside the store without its shared-memory index, as a killed
# program can leave them: opening the store has to build the index, which
# takes room a full disk does not have.
sqlite3 "$data/velkarin.db" "UPDATE rows SET value = 1 WHERE pos % 2 = 0;" ".shell cp $data/velkarin.db-wal $scratch/wal" ||
  fail "sqlite3 failed"
cp "$scratch/wal" "$data/velkarin.db-wal"
rm -f "$data/velkarin.db-shm"
"$cli" list show --data-dir "$data" >"$scratch/before.txt" || fail "list show failed"
[[ $(grep -c $'\t可用$' "$scratch/before.txt") -eq 100 ]] || fail "the store does not hold what was written"
rm -f "$data/velkarin.db-shm"
# The marker the program writes to try the folder holds nothing: it needs no room.
: >"$data/.velkarin-writable"
dd if=/dev/zero of="$data/.filler" bs=4k 2>/dev/null  # ends when the disk is full
[[ $(df --output=avail "$data" | tail -n 1) -eq 0 ]] || fail "the disk is not full"

"$scratch/run/velkarin" >"$scratch/window.log" 2>&1 &
run=$!
find_windows --wait '^Velkarin查号软件$' >/dev/null || fail "no main window"
terminate_program

ls "$data" | grep -q 'damaged' && fail "the store was moved aside: $(ls "$data")"
[[ -f $data/velkarin.db ]] || fail "velkarin.db is gone"
rm "$data/.filler"
"$cli" list show --data-dir "$data" >"$scratch/after.txt" 2>"$scratch/show.log" || fail "list show failed afterwards"
cmp -s "$scratch/before.txt" "$scratch/after.txt" ||
  fail "rows were lost: $(wc -l <"$scratch/after.txt") of $(wc -l <"$scratch/before.txt")"
echo "the window left the store of a full disk where it was, and every row is there once there is room"
