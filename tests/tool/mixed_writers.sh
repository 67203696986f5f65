#!/usr/bin/env bash
# A native process and one under Wine save to the same diary at the same
# moment: their locks must see each other (Wine maps LockFileEx onto fcntl
# locks), so every acknowledged entry is there once and check finds nothing.
#   mixed_writers.sh NATIVE_BUILD WINDOWS_BUILD WINE
set -euo pipefail
native=$1 windows=$2 wine=$3
if [ ! -x "$native/diary_writer" ] || [ ! -x "$native/tarnwell-tool" ]; then
    echo "no native build at $native: skipped"
    exit 77
fi
count=400
folder=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-mixed-XXXXXX")
trap 'rm -rf "$folder"' EXIT
"$native/diary_writer" write "$folder" native "$count" >"$folder/native.out" &
native_pid=$!
"$wine" "$windows/diary_writer.exe" write "Z:$folder" wine "$count" >"$folder/wine.out" &
wine_pid=$!
for writer in native wine; do
    for _ in $(seq 600); do
        [ -e "$folder/$writer.ready" ] && break
        sleep 0.05
    done
done
touch "$folder/go"
wait "$native_pid"
wait "$wine_pid"
for writer in native wine; do
    saved=$(tr -d '\r' <"$folder/$writer.out" | wc -l)
    if [ "$saved" -ne "$count" ]; then
        echo "$writer: $saved of $count saves returned success"
        exit 1
    fi
done
tr -d '\r' <"$folder/wine.out" >"$folder/wine.lines"
"$native/diary_writer" verify "$folder" native="$folder/native.out" wine="$folder/wine.lines"
(cd "$folder" && "$native/tarnwell-tool" check)
