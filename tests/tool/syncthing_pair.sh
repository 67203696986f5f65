#!/usr/bin/env bash
# Two real Syncthing instances (Debian's syncthing) on loopback only, with
# discovery and relays off, share one diary folder: saves on one side arrive
# whole on the other; saves on both sides while the folder is paused become
# Syncthing's own conflict copies, which merge takes in with every saved entry
# once. Skipped (exit 77, with the reason) where Syncthing cannot start.
# Given the Windows build and Wine, it runs TARNWL.EXE on one side instead:
# the entries saved on the other arrive (Syncthing renames its new files over
# the ones the program holds open) and the program shows them, and what the
# program saves then reaches the other side.
#   syncthing_pair.sh NATIVE_BUILD [WINDOWS_BUILD WINE]
set -uo pipefail
build=$1
windows=${2:-}
wine=${3:-}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
for program in syncthing curl jq; do
    command -v "$program" >/dev/null || skip "$program is not installed"
done
if [ -n "$windows" ]; then
    [ -x "$build/tarnwell-tool" ] && [ -x "$build/diary_writer" ] ||
        skip "no native build at $build for the writer and the tool"
    [ -f "$windows/e2e_tests.exe" ] && [ -f "$windows/TARNWL.EXE" ] || fail "no program in $windows"
fi
[ -x "$build/tarnwell-tool" ] && [ -x "$build/diary_writer" ] || fail "no tool or writer in $build"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-syncthing-XXXXXX")
cd "$work" || exit 1  # the writer opens a diary where it starts, too
declare -A PID=() ID=() GUI=() SYNC=()
stop() {
    for side in "${!PID[@]}"; do kill -TERM "${PID[$side]}" 2>/dev/null; done
    for side in "${!PID[@]}"; do wait "${PID[$side]}" 2>/dev/null; done
    cd / && rm -rf "$work"
}
trap stop EXIT

# Four free loopback ports, so that runs beside each other never meet.
read -r GUI[a] GUI[b] SYNC[a] SYNC[b] < <(python3 -c '
import socket
s = [socket.socket() for _ in range(4)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

api() { local side=$1 method=$2 url=$3; shift 3
    curl -sf -m 10 -X "$method" -H "X-API-Key: key-$side" "http://127.0.0.1:${GUI[$side]}$url" "$@"; }
# Waits up to 60 s for the shell condition.
wait_for() { local i; for ((i = 0; i < 1200; ++i)); do eval "$1" >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1; }
connected() { [ "$(api a GET /rest/system/connections | jq -r ".connections[\"${ID[b]}\"].connected")" = true ]; }
same() { cmp -s "$work/a/$1" "$work/b/$1"; }
diary_synced() { same TARNWLE.DAT && same TARNWLI.DAT; }
conflicts() { ls "$work/$1" | grep -c 'sync-conflict-'; }

for side in a b; do
    mkdir -p "$work/$side" "$work/$side-home"
    # The writers' start signals and outputs stay on their own side.
    printf 'go\n*.ready\n*.out\n' >"$work/$side/.stignore"
    syncthing generate --home="$work/$side-home" --no-default-folder --skip-port-probing \
        >/dev/null 2>&1 || skip "syncthing cannot make its keys here"
    ID[$side]=$(syncthing serve --home="$work/$side-home" --device-id 2>/dev/null) ||
        skip "syncthing cannot tell its device id"
done
for side in a b; do
    other=$([ $side = a ] && echo b || echo a)
    cat >"$work/$side-home/config.xml" <<XML
<configuration version="36">
 <folder id="diary" label="diary" path="$work/$side" type="sendreceive" rescanIntervalS="2" fsWatcherEnabled="true" fsWatcherDelayS="1">
  <device id="${ID[a]}"/><device id="${ID[b]}"/><maxConflicts>10</maxConflicts><minDiskFree unit="%">1</minDiskFree>
 </folder>
 <device id="${ID[$side]}" name="$side"><address>tcp://127.0.0.1:${SYNC[$side]}</address></device>
 <device id="${ID[$other]}" name="$other"><address>tcp://127.0.0.1:${SYNC[$other]}</address></device>
 <gui enabled="true" tls="false"><address>127.0.0.1:${GUI[$side]}</address><apikey>key-$side</apikey></gui>
 <options><listenAddress>tcp://127.0.0.1:${SYNC[$side]}</listenAddress><globalAnnounceEnabled>false</globalAnnounceEnabled>
  <localAnnounceEnabled>false</localAnnounceEnabled><relaysEnabled>false</relaysEnabled><natEnabled>false</natEnabled>
  <urAccepted>-1</urAccepted><autoUpgradeIntervalH>0</autoUpgradeIntervalH><crashReportingEnabled>false</crashReportingEnabled>
  <startBrowser>false</startBrowser><reconnectionIntervalS>2</reconnectionIntervalS></options>
</configuration>
XML
done
# b first, a once b answers: started together their first connection can stall.
for side in b a; do
    syncthing serve --no-browser --no-restart --no-upgrade --home="$work/$side-home" \
        >"$work/$side.log" 2>&1 &
    PID[$side]=$!
    wait_for "api $side GET /rest/system/ping" || skip "syncthing did not start ($(tail -n 3 "$work/$side.log"))"
done
wait_for connected || skip "the two syncthing instances did not connect over loopback"
echo "two syncthing instances connected"

writer() {  # side tag count: saves through the store, as the program does
    touch "$work/$1/go"
    "$build/diary_writer" write "$work/$1" "$2" "$3" >"$work/$2.out" || fail "writer $2 failed"
}
tool() { local side=$1; shift; "$build/tarnwell-tool" --dir "$work/$side" "$@"; }

if [ -n "$windows" ]; then
    writer a A1 3
    wait_for diary_synced || fail "a's diary did not reach b"
    # The program on a, driven by its end-to-end test, which says when it
    # shows the diary and then waits for what b saves.
    TARNWELL_SYNCED_FOLDER="Z:$work/a" TARNWELL_SYNCED_SIGNALS="Z:$work" \
        "$wine" "$windows/e2e_tests.exe" --gtest_also_run_disabled_tests \
        --gtest_filter='SyncedFolder.*' >"$work/program.log" 2>&1 &
    program=$!
    for ((i = 0; i < 1200; ++i)); do
        [ -e "$work/program.ready" ] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$work/program.ready" ] || fail "the program did not start: $(tail -n 20 "$work/program.log")"
    writer b B1 4
    echo "B1 $(tail -n 1 "$work/B1.out"):" >"$work/expect.tmp" && mv "$work/expect.tmp" "$work/expect.txt"
    wait "$program" || fail "the program did not show b's entries: $(tail -n 30 "$work/program.log")"
    grep -q '^\[  PASSED  \] 1 test' "$work/program.log" || fail "no test ran: $(tail -n 20 "$work/program.log")"
    echo "the program under Wine on a showed the entries saved on b"
    wait_for "diary_synced && tool b find --plain Syncthing | grep -qF 'Saved under Wine beside Syncthing.'" ||
        fail "the program's entry did not reach b: $(tool b find Syncthing)"
    tool b check >/dev/null || fail "check on b: $(tool b check)"
    echo "the program's entry reached b, the diary sound"
    exit 0
fi

# Saves on one side arrive whole and open sound on the other.
writer a A1 20
wait_for diary_synced || fail "a's diary did not reach b"
tool b check >/dev/null || fail "check on b: $(tool b check)"
"$build/diary_writer" verify "$work/b" A1="$work/A1.out" || fail "b lacks a's entries"
echo "20 saves on a arrived whole on b"

# Saves on both sides while the folder is paused: Syncthing's conflict copies.
api a PATCH /rest/config/folders/diary -d '{"paused":true}' >/dev/null || fail "cannot pause"
sleep 1
writer b B2 7
sleep 1.1  # a's change is the newer one: b's becomes the copy
writer a A2 5
for side in a b; do api $side POST "/rest/db/scan?folder=diary" >/dev/null; done
api a PATCH /rest/config/folders/diary -d '{"paused":false}' >/dev/null || fail "cannot resume"
wait_for '[ "$(conflicts a)" -ge 2 ] && [ "$(conflicts b)" -ge 2 ] && diary_synced' ||
    fail "no conflict copies appeared: $(ls "$work/a" "$work/b")"
ls "$work/a" | grep sync-conflict- | sed 's/^/conflict copy: /'
tool a check >/dev/null && fail "check on a does not report the conflict copies"

tool a merge || fail "merge on a failed"
"$build/diary_writer" verify "$work/a" A1="$work/A1.out" A2="$work/A2.out" B2="$work/B2.out" ||
    fail "the merged diary lost or doubled an entry"
tool a check >/dev/null || fail "check after the merge: $(tool a check)"
tool a merge | grep -q "nothing to merge" || fail "a second merge did something"

# The merged diary goes to b, and the copies leave it.
wait_for 'diary_synced && [ "$(conflicts b)" -eq 0 ]' || fail "the merged diary did not reach b"
"$build/diary_writer" verify "$work/b" A1="$work/A1.out" A2="$work/A2.out" B2="$work/B2.out" ||
    fail "b's merged diary lost or doubled an entry"
tool b check >/dev/null || fail "check on b after the merge: $(tool b check)"
echo "merged on a: 32 entries once each, on both sides"
