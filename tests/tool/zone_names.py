#!/usr/bin/env python3
"""Every zone of the native tz database, as a Day One export names it, gives
the local time that the tz database (Python's zoneinfo) gives, at a few
instants: natively through the system's zone files, in the Windows build
through Windows' zone registry reached by CLDR's names and their aliases
("Asia/Kolkata", "Europe/Kyiv"). A zone that cannot be resolved is named in
the report and the import does not end with status 0.

usage: zone_names.py [--wine WINE] TOOL"""
import csv
import datetime
import io
import json
import os
import subprocess
import sys
import tempfile
import zoneinfo

ZONE_FOLDER = os.environ.get("TZDIR", "/usr/share/zoneinfo")
# Midwinter and midsummer of two years: the rules of today, not of the zones' history.
INSTANTS = ["2023-01-15T12:00:00Z", "2023-07-15T12:00:00Z",
            "2024-01-15T12:00:00Z", "2024-07-15T12:00:00Z"]
# Zones whose rules changed after the data of Debian's CLDR (41) or of this
# Wine's zone registry (8.0): each still resolves, but its local times follow
# the older data, so the Windows build's are not compared.
LAGGING_WINDOWS_DATA = {
    "Africa/Cairo": "Egypt's summer time again from 2023, not in Wine 8.0's registry",
    "Egypt": "as Africa/Cairo",
    "America/Nuuk": "Greenland at -02 from 2023, not in Wine 8.0's registry",
    "America/Godthab": "as America/Nuuk",
    "America/Scoresbysund": "on Nuuk's time from 2024, CLDR 41 keeps it on the Azores'",
    "America/Mazatlan": "no summer time in Mexico from 2022, not in Wine 8.0's registry",
    "Mexico/BajaSur": "as America/Mazatlan",
    "America/Ojinaga": "on Central time from 2022, CLDR 41 keeps it on Mountain time",
    "America/Coyhaique": "a zone of 2025, newer than CLDR 41: only its rule of today (-03)",
    "Antarctica/Casey": "at +08 from 2023, CLDR 41 keeps it at +11",
    "Antarctica/Vostok": "at +05 from 2023, CLDR 41 keeps it at +06",
    "Asia/Almaty": "Kazakhstan at +05 from 2024, CLDR 41 keeps it at +06",
    "Asia/Qostanay": "as Asia/Almaty",
}


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def zone_names():
    """The zones and links of the tz database (tzdata.zi lists both)."""
    names = set()
    with open(os.path.join(ZONE_FOLDER, "tzdata.zi"), encoding="utf-8") as listing:
        for line in listing:
            fields = line.split()
            if fields and fields[0] == "Z":
                names.add(fields[1])
            elif fields and fields[0] == "L":
                names.add(fields[2])
    names.discard("Factory")  # no time of its own ("-00")
    return sorted(names)


def expected_time(zone, instant):
    moment = datetime.datetime.fromisoformat(instant.replace("Z", "+00:00"))
    return moment.astimezone(zoneinfo.ZoneInfo(zone)).strftime("%Y-%m-%d %H:%M:%S")


class Tool:
    def __init__(self, path, wine):
        self.path, self.wine = path, wine

    def name(self, path):
        return "Z:" + os.path.abspath(path) if self.wine else os.path.abspath(path)

    def run(self, *arguments):
        argv = ([self.wine] if self.wine else []) + [self.path] + list(arguments)
        return subprocess.run(argv, capture_output=True, timeout=600)


def main():
    arguments = sys.argv[1:]
    wine = None
    if arguments[:1] == ["--wine"]:
        wine, arguments = arguments[1], arguments[2:]
    tool = Tool(arguments[0], wine)
    zones = zone_names()
    if len(zones) < 400:
        fail("only %d zones in %s" % (len(zones), ZONE_FOLDER))
    entries = [{"uuid": "%d" % i, "creationDate": instant, "timeZone": zone,
                "text": "%s %s" % (zone, instant)}
               for i, (zone, instant) in enumerate((z, t) for z in zones for t in INSTANTS)]
    # One zone no one has: named in the report, and the status says so.
    entries.append({"uuid": "x", "creationDate": INSTANTS[0], "timeZone": "Mars/Olympus_Mons",
                    "text": "Mars/Olympus_Mons " + INSTANTS[0]})
    with tempfile.TemporaryDirectory() as folder:
        journal = os.path.join(folder, "Journal.json")
        with open(journal, "w", encoding="utf-8") as out:
            json.dump({"metadata": {"version": "1.0"}, "entries": entries}, out)
        diary = os.path.join(folder, "diary")
        imported = tool.run("import", "--format", "dayone", tool.name(journal),
                            "--into", tool.name(diary))
        report = imported.stdout.decode("utf-8", "replace")
        if imported.returncode != 1:
            fail("import ended with %d, not 1 (a zone not found): %s %s"
                 % (imported.returncode, report, imported.stderr))
        if "Zones not found (kept in UTC): 1\n" not in report or \
                "Mars/Olympus_Mons: 1 entry" not in report:
            fail("the report does not name only the unknown zone:\n" + report)
        exported = tool.run("--dir", tool.name(diary), "export", "--format", "csv")
        if exported.returncode != 0:
            fail("export ended with %d: %s" % (exported.returncode, exported.stderr))
        rows = list(csv.reader(io.StringIO(exported.stdout.decode("utf-8"))))[1:]
        got = {row[3]: row[0] + " " + row[1] for row in rows}
        wrong = []
        for entry in entries[:-1]:
            zone, instant = entry["timeZone"], entry["creationDate"]
            if wine and zone in LAGGING_WINDOWS_DATA:
                continue
            want = expected_time(zone, instant)
            if got.get(entry["text"]) != want:
                wrong.append("%s at %s: %s, not %s" % (zone, instant, got.get(entry["text"]), want))
        if wrong:
            fail("%d of %d local times differ:\n  %s"
                 % (len(wrong), len(entries) - 1, "\n  ".join(wrong)))
    print("%d zones at %d instants: every local time as the tz database gives it"
          % (len(zones), len(INSTANTS)))


main()
