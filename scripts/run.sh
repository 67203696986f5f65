#!/usr/bin/env bash
# Builds TARNWL.EXE and starts it under Wine in your diary folder, where it
# keeps its files. The folder is $TARNWELL_DIARY, or by default
# ${XDG_DATA_HOME:-~/.local/share}/tarnwell.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages cmake make libcli11-dev nlohmann-json3-dev "${WINDOWS_PACKAGES[@]}"

if [ -z "${DISPLAY:-}" ]; then
    echo "There is no X display (DISPLAY is not set): start Tarnwell from a desktop session." >&2
    exit 1
fi

say "building TARNWL.EXE"
BUILD_TARGETS="tarnwell tarnwell_help_file" build_windows >"$TARNWELL_BUILD/run-build.log" 2>&1 ||
    { cat "$TARNWELL_BUILD/run-build.log"; exit 1; }

diary=${TARNWELL_DIARY:-${XDG_DATA_HOME:-$HOME/.local/share}/tarnwell}
mkdir -p "$diary"
# The program and its help file live beside the diary: every file is opened by
# its bare name in the folder the program runs in.
cp "$TARNWELL_BUILD/windows/TARNWL.EXE" "$TARNWELL_BUILD/windows/TARNWL.HLP" "$diary/"

# Wine's own settings go in a private prefix, not in ~/.wine.
use_wine_prefix "${XDG_CACHE_HOME:-$HOME/.cache}/tarnwell/wineprefix"

say "your diary folder: $diary"
cd "$diary"
exec "$WINE" TARNWL.EXE
