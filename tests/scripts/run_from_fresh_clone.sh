#!/usr/bin/env bash
# The README's first command as a new user meets it: a fresh clone with no
# build folder, a diary folder and a Wine prefix that do not exist yet. Passes
# when the frame shows on $DISPLAY; the program is then ended by its pid.
#   run_from_fresh_clone.sh <repository>
set -euo pipefail
repository=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-fresh-clone.XXXXXX")
program_pid=
finish() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    # The clone's own prefix: its server is ended here, no other.
    if [ -d "$scratch/cache/tarnwell/wineprefix" ]; then
        WINEPREFIX="$scratch/cache/tarnwell/wineprefix" wineserver -k 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap finish EXIT

git clone -q "$repository" "$scratch/clone"
[ ! -e "$scratch/clone/build" ] || { echo "the clone already has a build folder"; exit 1; }

unset TARNWELL_BUILD WINEPREFIX
export TARNWELL_DIARY="$scratch/diary"
export XDG_CACHE_HOME="$scratch/cache"
started=$SECONDS
"$scratch/clone/scripts/run.sh" >"$scratch/run.log" 2>&1 &
program_pid=$!

frame_shown() {
    xwininfo -root -tree 2>/dev/null | grep -qF '"Tarnwell *** v'
}
until frame_shown; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        echo "scripts/run.sh ended before the frame showed:"
        cat "$scratch/run.log"
        exit 1
    fi
    if [ $((SECONDS - started)) -gt 400 ]; then
        echo "no frame after 400 s:"
        cat "$scratch/run.log"
        exit 1
    fi
    sleep 0.5
done
echo "the frame showed $((SECONDS - started)) s after scripts/run.sh started (build and new prefix included)"

# What the run left in the diary folder, and the fonts in the new prefix.
for file in TARNWL.EXE TARNWL.HLP; do
    [ -f "$TARNWELL_DIARY/$file" ] || { echo "no $file in the diary folder"; exit 1; }
done
for font in marlett tahoma tahomabd ms_sans_serif; do
    [ -e "$XDG_CACHE_HOME/tarnwell/wineprefix/drive_c/windows/Fonts/$font.ttf" ] ||
        { echo "no $font.ttf in the new prefix"; exit 1; }
done
