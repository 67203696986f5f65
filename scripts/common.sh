# Shared by scripts/run.sh and scripts/test.sh: packages, builds, Wine.
# shellcheck shell=bash

TARNWELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TARNWELL_BUILD=${TARNWELL_BUILD:-$TARNWELL_ROOT/build}
WINE=/usr/lib/wine/wine64
JOBS=${TARNWELL_JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { printf '==> %s\n' "$*"; }

# Installs the Debian packages given that are not installed yet.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing and there is no sudo: ${missing[*]}" >&2
            exit 1
        fi
    fi
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 fonts-wine fonts-liberation
    libz-mingw-w64-dev unicode-cldr-core tzdata libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev)

# Builds every target, or only those named in BUILD_TARGETS.
configure_and_build() {  # folder, then extra cmake arguments
    local folder=$1
    shift
    cmake -S "$TARNWELL_ROOT" -B "$folder" "$@" >"$folder.configure.log" 2>&1 ||
        { cat "$folder.configure.log"; return 1; }
    local targets=()
    local target
    for target in ${BUILD_TARGETS:-}; do
        targets+=(--target "$target")
    done
    cmake --build "$folder" -j "$JOBS" "${targets[@]}"
}

build_windows() {
    mkdir -p "$TARNWELL_BUILD"
    configure_and_build "$TARNWELL_BUILD/windows" \
        -DCMAKE_TOOLCHAIN_FILE="$TARNWELL_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

# Private Wine prefix: never the user's own ~/.wine. Made on first use; an
# existing one gets whatever it lacks (a prefix made by an older Tarnwell too).
use_wine_prefix() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        say "creating the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        "$WINE" wineboot -i >/dev/null 2>&1 || true
    fi
    wine_fonts
}

# This Wine leaves its own fonts out of a new prefix: without Marlett the
# caption buttons show letters, without the bitmap MS Sans Serif (sserife.fon)
# the dialogs are drawn in a wider stand-in that cuts the last digit of a
# date, without System (vgasys.fon) the graph's text is drawn thin, and
# "Courier New" (the entry box) would fall back to a proportional font. Every
# font of Wine's folder is linked in, as a Windows system has them all.
WINE_FONT_FOLDER=/usr/share/wine/fonts
wine_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    local font
    mkdir -p "$fonts"
    for font in "$WINE_FONT_FOLDER"/*.ttf "$WINE_FONT_FOLDER"/*.fon; do
        [ -e "$fonts/${font##*/}" ] || ln -sf "$font" "$fonts/${font##*/}"
    done
    if ! "$WINE" reg query 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' 2>/dev/null |
        grep -q 'Liberation Mono'; then
        "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f \
            >/dev/null 2>&1
    fi
}

# The user's prefix keeps Wine's crash dialog, so that a crash says so (older
# prefixes had it turned off).
user_prefix_settings() {
    if "$WINE" reg query 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog 2>/dev/null | grep -qE 'REG_DWORD +0x0\b'; then
        "$WINE" reg delete 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /f >/dev/null 2>&1 || true
    fi
}

# The tests' prefix: no crash dialog that nobody would close, unmanaged
# windows (without a window manager Wine waits for every window to be mapped),
# and its own Documents, Desktop and the like, which Wine links to the home
# folder: what the tests write there stays inside the prefix.
test_prefix_settings() {
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$link" ]; then
            rm "$link"
            mkdir "$link"
        fi
    done
    "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}
