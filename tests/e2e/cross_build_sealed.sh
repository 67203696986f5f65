#!/usr/bin/env bash
# A diary sealed by one build opens in the other: sealed by the native tool,
# TARNWL.EXE under Wine asks its passphrase and shows its entries; sealed by
# TWTOOL.EXE under Wine, the native tool finds and exports its texts.
#   cross_build_sealed.sh NATIVE_BUILD WINDOWS_BUILD WINE
set -euo pipefail
native=$(cd "$1" 2>/dev/null && pwd) || native=$1
windows=$(cd "$2" && pwd) wine=$3
if [ ! -x "$native/diary_writer" ] || [ ! -x "$native/tarnwell-tool" ]; then
    echo "no native build at $native: skipped"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-cross-sealed-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A plain diary of two entries ("TAG 0:..." and "TAG 1:..."), written natively.
plain_diary() {  # folder, tag
    mkdir -p "$1"
    touch "$1/go"
    "$native/diary_writer" write "$1" "$2" 2 >/dev/null
    rm -f "$1/go" "$1/$2.ready"
    printf 'cross build\n' >"$1/pass.txt"
}

no_plain_text() {  # folder, tag
    for file in TARNWLE.DAT TARNWLI.DAT TARNWLK.DAT; do
        if grep -q "$2 [01]:" "$1/$file"; then
            echo "$file of the sealed diary holds an entry's text"
            exit 1
        fi
    done
}

say() { printf '%s\n' "$*"; }

say "sealed natively, opened by TARNWL.EXE under Wine"
plain_diary "$work/native" native
(cd "$work/native" && "$native/tarnwell-tool" seal --passphrase-file pass.txt --work-factor 10)
no_plain_text "$work/native" native
out=$(cd "$windows" && TARNWELL_NATIVE_SEALED="Z:$work/native" \
    "$wine" e2e_tests.exe --gtest_filter=SealedDiary.SealedByTheNativeToolOpensWithItsPassphrase 2>&1 |
    tr -d '\r') || { printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out"
if ! grep -q '^\[       OK \] SealedDiary.SealedByTheNativeTool' <<<"$out"; then
    echo "the Windows program's test did not pass"
    exit 1
fi

say "sealed by TWTOOL.EXE under Wine, read by the native tool"
plain_diary "$work/wine" wine
(cd "$work/wine" && "$wine" "$windows/TWTOOL.EXE" seal --passphrase-file pass.txt --work-factor 10)
no_plain_text "$work/wine" wine
exported=$(cd "$work/wine" && "$native/tarnwell-tool" export --format text --passphrase-file pass.txt)
for serial in 0 1; do
    if ! grep -q "wine $serial:" <<<"$exported"; then
        echo "the native export lacks entry $serial: $exported"
        exit 1
    fi
done
found=$(cd "$work/wine" && "$native/tarnwell-tool" find "wine 1:" --passphrase-file pass.txt)
grep -q "wine 1:" <<<"$found" || { echo "find did not find the entry: $found"; exit 1; }
(cd "$work/wine" && "$native/tarnwell-tool" unseal --passphrase-file pass.txt)
say "both ways: sealed diaries open in the other build"
