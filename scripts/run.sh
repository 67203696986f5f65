#!/usr/bin/env bash
# Builds TARNWL.EXE and starts it under Wine in your diary folder, where it
# keeps its files. The folder is $TARNWELL_DIARY, or by default
# ${XDG_DATA_HOME:-~/.local/share}/tarnwell. With --desk it starts Tarnwell
# Desk (TWDESK.EXE) on the same diary instead.
set -euo pipefail
source "$(dirname "$0")/common.sh"

program=TARNWL.EXE
targets="tarnwell tarnwell_help_file"
case "${1:-}" in
"") ;;
--desk)
    program=TWDESK.EXE
    targets="tarnwell_desk_program tarnwell_help_file"
    ;;
*)
    echo "usage: scripts/run.sh [--desk]" >&2
    exit 2
    ;;
esac

ensure_packages cmake make googletest libcli11-dev nlohmann-json3-dev "${WINDOWS_PACKAGES[@]}"

if [ -z "${DISPLAY:-}" ]; then
    echo "There is no X display (DISPLAY is not set): start Tarnwell from a desktop session." >&2
    exit 1
fi

say "building $program"
mkdir -p "$TARNWELL_BUILD"
BUILD_TARGETS="$targets" build_windows >"$TARNWELL_BUILD/run-build.log" 2>&1 ||
    { cat "$TARNWELL_BUILD/run-build.log"; exit 1; }

diary=${TARNWELL_DIARY:-${XDG_DATA_HOME:-$HOME/.local/share}/tarnwell}
# The diary is for its writer alone: the folder 0700, every file the program
# makes 0600. A folder an older run.sh made keeps the mode your umask gave it
# (0777 less the umask, 0755 for most); that mode, and only that one, is
# tightened, unless TARNWELL_KEEP_FOLDER_MODE is set. Any other mode you gave
# the folder stays.
usual_mode=$(printf '%o' $((0777 & ~$(umask))))
umask 077
if [ -d "$diary" ]; then
    if [ -z "${TARNWELL_KEEP_FOLDER_MODE:-}" ] && [ "$(stat -c '%a' "$diary")" = "$usual_mode" ] &&
        [ "$usual_mode" != 700 ]; then
        say "making $diary readable by you alone (chmod 700)"
        chmod 700 "$diary"
    fi
else
    mkdir -p "$diary"
fi
# The program and its help file live beside the diary: every file is opened by
# its bare name in the folder the program runs in. A Tarnwell still running
# from here must keep its file: an unchanged file is left alone, a changed one
# is copied under a temporary name and renamed over the old one, whose data
# stays with the running copy.
files="TARNWL.EXE TARNWL.HLP"
[ "$program" = TWDESK.EXE ] && files="TWDESK.EXE TARNWL.HLP"
for file in $files; do
    if ! cmp -s "$TARNWELL_BUILD/windows/$file" "$diary/$file"; then
        cp "$TARNWELL_BUILD/windows/$file" "$diary/$file.new-$$"
        mv -f "$diary/$file.new-$$" "$diary/$file"
    fi
done

# Wine's own settings go in a private prefix, not in ~/.wine.
use_wine_prefix "${XDG_CACHE_HOME:-$HOME/.cache}/tarnwell/wineprefix"
user_prefix_settings

say "your diary folder: $diary"
cd "$diary"
exec "$WINE" "$program"
