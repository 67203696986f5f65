#!/usr/bin/env bash
# The README's first command as a new user meets it: a fresh clone with no
# build folder, a diary folder and a Wine prefix that do not exist yet. Passes
# when the frame shows on $DISPLAY, and a second run beside it shows a second
# frame while the first copy keeps running from its untouched file, and
# `run.sh --desk` shows Tarnwell Desk on the same diary beside them. The
# programs are then ended by their pids. A clone holds what is committed:
# uncommitted changes are not what this run tries.
#   run_from_fresh_clone.sh <repository>
set -euo pipefail
repository=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-fresh-clone.XXXXXX")
program_pid=
second_pid=
desk_pid=
finish() {
    local pid
    for pid in $program_pid $second_pid $desk_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    # The clone's own prefix: its server is ended here, no other.
    if [ -d "$scratch/cache/tarnwell/wineprefix" ]; then
        WINEPREFIX="$scratch/cache/tarnwell/wineprefix" wineserver -k 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap finish EXIT

git clone -q "$repository" "$scratch/clone"
[ ! -e "$scratch/clone/build" ] || { echo "the clone already has a build folder"; exit 1; }

unset TARNWELL_BUILD WINEPREFIX TARNWELL_KEEP_FOLDER_MODE
export TARNWELL_DIARY="$scratch/diary"
# As an older run.sh left it: the mode the umask gives, which run.sh tightens.
umask 022
mkdir -m 755 "$TARNWELL_DIARY"
export XDG_CACHE_HOME="$scratch/cache"
started=$SECONDS
"$scratch/clone/scripts/run.sh" >"$scratch/run.log" 2>&1 &
program_pid=$!

frames_shown() {
    xwininfo -root -tree 2>/dev/null | grep -cF '"Tarnwell *** v' || true
}
# Waits for the number of frames given while the run of that pid lasts.
wait_for_frames() {
    local count=$1 pid=$2 log=$3 limit=$4
    until [ "$(frames_shown)" -ge "$count" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "scripts/run.sh ended before frame $count showed:"
            cat "$log"
            exit 1
        fi
        if [ $((SECONDS - started)) -gt "$limit" ]; then
            echo "no frame $count after $limit s:"
            cat "$log"
            exit 1
        fi
        sleep 0.5
    done
}
wait_for_frames 1 "$program_pid" "$scratch/run.log" 400
echo "the frame showed $((SECONDS - started)) s after scripts/run.sh started (build and new prefix included)"

# A second run while the first copy is open must leave that copy's file alone.
before=$(stat -c '%i %Y %s' "$TARNWELL_DIARY/TARNWL.EXE")
started=$SECONDS
"$scratch/clone/scripts/run.sh" >"$scratch/second-run.log" 2>&1 &
second_pid=$!
wait_for_frames 2 "$second_pid" "$scratch/second-run.log" 120
[ "$(stat -c '%i %Y %s' "$TARNWELL_DIARY/TARNWL.EXE")" = "$before" ] ||
    { echo "the second run rewrote the program the first copy runs from"; exit 1; }
kill -0 "$program_pid" 2>/dev/null || { echo "the first copy ended during the second run"; exit 1; }
echo "a second run showed a second frame after $((SECONDS - started)) s; the first copy runs on"

# What the run left in the diary folder, and the fonts in the new prefix.
for file in TARNWL.EXE TARNWL.HLP; do
    [ -f "$TARNWELL_DIARY/$file" ] || { echo "no $file in the diary folder"; exit 1; }
done
# For the diary's writer alone: the folder and the files the program made.
[ "$(stat -c '%a' "$TARNWELL_DIARY")" = 700 ] ||
    { echo "the diary folder is $(stat -c '%a' "$TARNWELL_DIARY"), not 700"; exit 1; }
for file in TARNWLE.DAT TARNWLI.DAT; do
    [ "$(stat -c '%a' "$TARNWELL_DIARY/$file")" = 600 ] ||
        { echo "$file is $(stat -c '%a' "$TARNWELL_DIARY/$file"), not 600"; exit 1; }
done
for font in marlett.ttf tahoma.ttf tahomabd.ttf ms_sans_serif.ttf sserife.fon vgasys.fon; do
    [ -e "$XDG_CACHE_HOME/tarnwell/wineprefix/drive_c/windows/Fonts/$font" ] ||
        { echo "no $font in the new prefix"; exit 1; }
done

# Tarnwell Desk on the same diary, beside the running program.
started=$SECONDS
"$scratch/clone/scripts/run.sh" --desk >"$scratch/desk-run.log" 2>&1 &
desk_pid=$!
until xwininfo -root -tree 2>/dev/null | grep -qF '"Tarnwell Desk"'; do
    if ! kill -0 "$desk_pid" 2>/dev/null; then
        echo "scripts/run.sh --desk ended before Tarnwell Desk showed:"
        cat "$scratch/desk-run.log"
        exit 1
    fi
    [ $((SECONDS - started)) -le 300 ] || { echo "no Tarnwell Desk after 300 s:"; cat "$scratch/desk-run.log"; exit 1; }
    sleep 0.5
done
[ -f "$TARNWELL_DIARY/TWDESK.EXE" ] || { echo "no TWDESK.EXE in the diary folder"; exit 1; }
echo "Tarnwell Desk showed $((SECONDS - started)) s after scripts/run.sh --desk started"
