#!/usr/bin/env bash
# Checks the sources' formatting, then builds everything and runs every test:
# the native core tests, the same under AddressSanitizer +
# UndefinedBehaviorSanitizer with the fuzz corpus replayed,
# the Windows build's tests under Wine (an Xvfb display is started when none
# is set), then the benchmarks with their ratios.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev \
    libbenchmark-dev libcli11-dev nlohmann-json3-dev zlib1g-dev tzdata libgcrypt20-dev python3 age \
    "${WINDOWS_PACKAGES[@]}" xvfb x11-utils openbox xdotool \
    nsis git clang-format syncthing strace curl jq
mkdir -p "$TARNWELL_BUILD"
status=0

xvfb_pid=
openbox_pid=
small_disk=
stop_window_manager() {
    if [ -n "$openbox_pid" ]; then
        kill "$openbox_pid" 2>/dev/null || true
        wait "$openbox_pid" 2>/dev/null || true
        openbox_pid=
    fi
}
stop_display() {
    stop_window_manager
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    wineserver -k 2>/dev/null || true
    if [ -n "$small_disk" ]; then
        umount "$small_disk" 2>/dev/null || true
        rmdir "$small_disk" 2>/dev/null || true
    fi
}
trap stop_display EXIT

# A disk that fills: a 96 KiB tmpfs for the full-disk tests of both builds
# (needs the right to mount; without it those tests are skipped and say so).
small_disk="$TARNWELL_BUILD/small-disk"
mkdir -p "$small_disk"
if mount -t tmpfs -o size=96k tarnwell-small-disk "$small_disk" 2>/dev/null; then
    export TARNWELL_SMALL_DISK="$small_disk"
else
    rmdir "$small_disk"
    small_disk=
    say "cannot mount a small disk here: the full-disk tests will be skipped"
fi

say "formatting (.clang-format)"
"$TARNWELL_ROOT/scripts/check_format.sh" || status=1

say "layers (scripts/check_layers.sh)"
"$TARNWELL_ROOT/scripts/check_layers.sh" || status=1

say "native build and tests"
configure_and_build "$TARNWELL_BUILD/native" -DCMAKE_BUILD_TYPE=Release
(cd "$TARNWELL_BUILD/native" && ctest -j "$JOBS" --output-on-failure) || status=1

say "sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer, fuzz corpus)"
CC=clang CXX=clang++ configure_and_build "$TARNWELL_BUILD/sanitize" \
    -DCMAKE_BUILD_TYPE=Debug -DTARNWELL_SANITIZE=ON -DTARNWELL_FUZZ=ON -DTARNWELL_BENCH=OFF
(cd "$TARNWELL_BUILD/sanitize" && ctest -j "$JOBS" --output-on-failure) || status=1

# Each fuzz target for a fixed time, long enough to find what a replay of the
# corpus cannot; they run beside the Windows tests, which take longer, and on
# copies of the corpora, so the sources stay as they are.
FUZZ_SECONDS=${TARNWELL_FUZZ_SECONDS:-300}
fuzz_run="$TARNWELL_BUILD/fuzz-run"
rm -rf "$fuzz_run"
fuzz_pids=()
fuzz_targets=(diary_fuzzer repair_fuzzer sealed_fuzzer)
for target in "${fuzz_targets[@]}"; do
    mkdir -p "$fuzz_run/$target/corpus" "$fuzz_run/$target/found"
    case "$target" in
    diary_fuzzer) cp "$TARNWELL_ROOT/fuzz/corpus"/* "$fuzz_run/$target/corpus/" ;;
    repair_fuzzer) cp "$TARNWELL_ROOT/fuzz/repair_corpus"/* "$fuzz_run/$target/corpus/" ;;
    sealed_fuzzer) cp "$TARNWELL_ROOT/fuzz/sealed_corpus"/* "$fuzz_run/$target/corpus/" ;;
    esac
    "$TARNWELL_BUILD/sanitize/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
        -artifact_prefix="$fuzz_run/$target/found/" "$fuzz_run/$target/corpus" \
        >"$fuzz_run/$target.log" 2>&1 &
    fuzz_pids+=($!)
done
say "fuzzing each target for $FUZZ_SECONDS s beside the Windows tests ($fuzz_run)"

say "Windows build and its tests under Wine"
build_windows

if [ -z "${DISPLAY:-}" ]; then
    for number in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
    done
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$TARNWELL_BUILD/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
fi

# The prefix's Wine server must start with the display: a server (and its
# desktop) started without one would serve the tests without windows.
# Shortcuts that the installer test makes stay inside the prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
use_wine_prefix "$TARNWELL_BUILD/windows/wineprefix"
test_prefix_settings
wineserver -w
# One server for the whole run (ended with the display): starting one for each
# test program would cost seconds apiece. Its background services start with
# the first program and keep that program's output open, so start them here,
# not inside a test whose output ctest waits on.
wineserver -p
"$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
# One test at a time: tests that read the screen must not see another's windows.
(cd "$TARNWELL_BUILD/windows" && ctest --timeout 300 --output-on-failure -LE window_manager) || status=1

say "the closing tests again under a window manager (openbox)"
# Wine reads Managed as each program starts: a fresh server, with windows the
# window manager manages, then the tests' own setting back.
restart_wine_server() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
}
openbox >"$TARNWELL_BUILD/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1
    restart_wine_server
    # A program started just after the server restarts with managed windows
    # can miss its first frame under openbox: a failed test runs again, at
    # most twice, and every failure still shows in the log.
    (cd "$TARNWELL_BUILD/windows" &&
        ctest --timeout 300 --output-on-failure --repeat until-pass:3 -L window_manager) || status=1
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
else
    say "openbox did not start (see $TARNWELL_BUILD/openbox.log)"
    status=1
fi
stop_window_manager
restart_wine_server

say "fuzzing: what each target found"
fuzz_index=0
for target in "${fuzz_targets[@]}"; do
    if wait "${fuzz_pids[$fuzz_index]}"; then
        grep -h '^stat::number_of_executed_units' "$fuzz_run/$target.log" |
            sed "s/^/$target: /" || true
    else
        echo "$target found a fault: see $fuzz_run/$target.log and $fuzz_run/$target/found/"
        tail -n 40 "$fuzz_run/$target.log"
        status=1
    fi
    fuzz_index=$((fuzz_index + 1))
done

say "kill and power-cut tests: what they survived"
grep -h '^\[ \(kills\|power cuts\)' "$TARNWELL_BUILD"/native/Testing/Temporary/LastTest.log \
    "$TARNWELL_BUILD"/windows/Testing/Temporary/LastTest.log 2>/dev/null || true

say "benchmarks (figures, not pass or fail)"
# From the build folder: the store opens its files in the current one at start.
(cd "$TARNWELL_BUILD/native" && bench/store_bench --benchmark_color=false) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" wine_bench.exe) || status=1
(cd "$TARNWELL_BUILD/native" && bench/tool_bench --benchmark_color=false) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" tool_bench.exe) || status=1
# backup, plain and encrypted, next to a flushed copy of the two files.
(cd "$TARNWELL_BUILD/native" && bench/backup_bench --benchmark_color=false) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" backup_bench.exe) || status=1
(cd "$TARNWELL_BUILD/native" && bench/import_bench --benchmark_color=false) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" import_bench.exe) || status=1
# merge next to a flushed copy of both copies' files.
(cd "$TARNWELL_BUILD/native" && bench/merge_bench --benchmark_color=false) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" merge_bench.exe) || status=1
# A sealed diary next to the plain one: the key's opening, the walks, a save, seal.
(cd "$TARNWELL_BUILD/native" && bench/sealed_bench) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" sealed_bench.exe) || status=1
# What one save costs with its flushes to the disk, natively and under Wine.
(cd "$TARNWELL_BUILD/native" && bench/append_bench --benchmark_min_time=0.2 --benchmark_color=false) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" wine_append_bench.exe) || status=1
# Tarnwell Desk: the calendar of a year painted, Find's first hits, Statistics in one walk.
(cd "$TARNWELL_BUILD/windows" && "$WINE" calendar_paint_bench.exe) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" desk_find_bench.exe) || status=1
(cd "$TARNWELL_BUILD/windows" && "$WINE" desk_statistics_bench.exe) || status=1

if [ "$status" -ne 0 ]; then
    say "some tests failed"
fi
exit "$status"
