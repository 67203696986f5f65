"""Reads the tool's exports back with Python's own parsers.

  read_back.py csv EXPORT.csv EXPECTED.json   rows equal to the expected records
  read_back.py cp1252 EXPORT.json             the text of its first entry is every
                                              byte 0x80-0xFF as Windows-1252 gives it
  read_back.py svg PLOT.svg COUNT             an SVG picture with COUNT entry dots
  read_back.py xml PICTURE.svg                a well-formed SVG picture
"""
import csv
import json
import sys
import xml.etree.ElementTree as ElementTree


def check_csv(export_name, expected_name):
    with open(export_name, newline="", encoding="utf-8") as export:
        rows = list(csv.reader(export))
    with open(expected_name, encoding="utf-8") as expected_file:
        expected = json.load(expected_file)
    wanted = [["date", "time", "mood", "text"]] + [
        [record["date"], record["time"], str(record["mood"]), record["text"]] for record in expected]
    if rows != wanted:
        sys.exit("CSV read back as %r, expected %r" % (rows, wanted))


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
    {"csv": check_csv, "cp1252": check_cp1252, "svg": check_svg, "xml": check_xml}[sys.argv[1]](*sys.argv[2:])
