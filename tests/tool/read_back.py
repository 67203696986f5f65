"""Reads the tool's exports back with Python's own parsers.

  read_back.py csv EXPORT.csv EXPECTED.json   rows equal to the expected records
  read_back.py cp1252 EXPORT.json             the text of its first entry is every
                                              byte 0x80-0xFF as Windows-1252 gives it
  read_back.py svg PLOT.svg COUNT             an SVG picture with COUNT entry dots
  read_back.py xml PICTURE.svg                a well-formed SVG picture
  read_back.py dayone EXPORT.zip EXPECTED.json  a sound zip whose Journal.json holds the
                                              expected entries: each UTC time in its zone
                                              (Python's zoneinfo) the expected local time
"""
import csv
import datetime
import json
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile
import zoneinfo


def check_csv(export_name, expected_name):
    with open(export_name, newline="", encoding="utf-8") as export:
        rows = list(csv.reader(export))
    with open(expected_name, encoding="utf-8") as expected_file:
        expected = json.load(expected_file)
    wanted = [["date", "time", "mood", "text"]] + [
        [record["date"], record["time"], str(record["mood"]), record["text"]] for record in expected]
    if rows != wanted:
        sys.exit("CSV read back as %r, expected %r" % (rows, wanted))


def windows_1252(data):
    text = ""
    for byte in data:
        try:
            text += bytes([byte]).decode("cp1252")
        except UnicodeDecodeError:
            text += chr(byte)  # the five codes Windows-1252 leaves undefined
    return text


def check_dayone(export_name, expected_name):
    with zipfile.ZipFile(export_name) as export:
        if export.testzip() is not None:
            sys.exit("a damaged member: " + export.testzip())
        journal = json.loads(export.read("Journal.json").decode("utf-8"))
    with open(expected_name, encoding="utf-8") as expected_file:
        expected = json.load(expected_file)
    entries = journal["entries"]
    if len(entries) != len(expected):
        sys.exit("%d entries, expected %d" % (len(entries), len(expected)))
    if len({entry["uuid"] for entry in entries}) != len(entries):
        sys.exit("uuids repeat")
    for entry, wanted in zip(entries, expected):
        if not re.fullmatch(r"[0-9A-F]{32}", entry["uuid"]):
            sys.exit("not a uuid: " + entry["uuid"])
        moment = datetime.datetime.strptime(entry["creationDate"], "%Y-%m-%dT%H:%M:%SZ")
        local = moment.replace(tzinfo=datetime.timezone.utc).astimezone(
            zoneinfo.ZoneInfo(entry["timeZone"]))
        if local.strftime("%Y-%m-%d %H:%M:%S") != wanted["local"]:
            sys.exit("%s in %s is %s, expected %s" % (entry["creationDate"], entry["timeZone"],
                                                     local, wanted["local"]))
        text = windows_1252(bytes.fromhex(wanted["hex"])).replace("\r\n", "\n")
        if entry["text"] != text.replace("\\", "\\\\") or entry["tags"] != [wanted["tag"]]:
            sys.exit("entry %r, expected text %r and tag %s" % (entry, text, wanted["tag"]))


def check_cp1252(export_name):
    with open(export_name, encoding="utf-8") as export:
        text = json.load(export)[0]["text"]
    expected = ""
    for byte in range(0x80, 0x100):
        try:
            expected += bytes([byte]).decode("cp1252")
        except UnicodeDecodeError:
            expected += chr(byte)  # the five codes Windows-1252 leaves undefined
    if text != expected:
        sys.exit("Windows-1252 came out as %r, expected %r" % (text, expected))


def check_svg(plot_name, count):
    root = ElementTree.parse(plot_name).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        sys.exit("not an SVG picture: " + root.tag)
    dots = root.findall(".//{http://www.w3.org/2000/svg}circle")
    lines = root.findall(".//{http://www.w3.org/2000/svg}polyline")
    if len(dots) != int(count) or len(lines) != 1:
        sys.exit("%d dots and %d lines, expected %s dots and one line" % (len(dots), len(lines), count))


def check_xml(picture_name):
    root = ElementTree.parse(picture_name).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        sys.exit("not an SVG picture: " + root.tag)


if __name__ == "__main__":
    {"csv": check_csv, "cp1252": check_cp1252, "dayone": check_dayone, "svg": check_svg, "xml": check_xml}[sys.argv[1]](*sys.argv[2:])
