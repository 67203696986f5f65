#!/usr/bin/env bash
# Fails when a source file includes a header of a folder its own folder may not
# use. The table below is the one statement of who may use whom; a folder of
# tool/ or toolkit/ is a layer of its own (tool/age, tool/cli, toolkit/help, ...).
# A folder not in the table may include nothing of ours.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder: the folders it may include from (besides itself)
read -r -d '' ALLOWED <<'TABLE' || true
sealed:
store: sealed
settings: store res toolkit
graph: store settings toolkit
toolkit: toolkit/help
toolkit/help: toolkit
res:
dialogs: store sealed settings toolkit toolkit/help res
app: store sealed settings graph dialogs toolkit res tool/merge tool/inspect
pictures: store
tool/outcome:
tool/text: store
tool/secrets: sealed
tool/age: tool/secrets
tool/archive: store
tool/time: store tool/text
tool/files: store
tool/console: store tool/outcome tool/text tool/secrets tool/files
tool/inspect: store sealed tool/outcome tool/text tool/files
tool/entries: store tool/text tool/inspect
tool/query: store graph tool/text tool/files tool/time tool/entries
tool/formats: store tool/text tool/files tool/time tool/archive tool/inspect tool/entries
tool/backup: store sealed tool/outcome tool/text tool/files tool/secrets tool/age tool/archive tool/inspect
tool/merge: store sealed tool/outcome tool/text tool/files tool/secrets tool/inspect tool/backup
tool/sealing: store sealed tool/outcome tool/secrets
tool/cli: store sealed res tool/outcome tool/sealing tool/text tool/age tool/time tool/files tool/console tool/inspect tool/entries tool/query tool/formats tool/backup tool/merge
desk: store sealed res toolkit dialogs tool/outcome tool/secrets tool/text tool/time tool/entries tool/query tool/formats tool/backup tool/inspect tool/sealing
tests: *
bench: *
fuzz: *
TABLE

python3 - "$ALLOWED" <<'EOF'
import os, re, sys

allowed = {}
for line in sys.argv[1].splitlines():
    folder, _, users = line.partition(":")
    allowed[folder.strip()] = set(users.split())

def layer(path):
    parts = path.split("/")
    if parts[0] in ("tool", "toolkit") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
for root, folders, files in os.walk("."):
    folders[:] = [f for f in folders if f not in (".git", "build") and not f.startswith("build")]
    for name in files:
        if not name.endswith((".h", ".cpp", ".inc", ".rc")):
            continue
        path = os.path.relpath(os.path.join(root, name))
        own = layer(path)
        with open(path, encoding="latin-1") as source:
            text = source.read()
        for header in include.findall(text):
            if "/" not in header or header.startswith("."):
                continue
            used = layer(header)
            if used == own or not os.path.exists(header.split("/")[0]):
                continue
            may = allowed.get(own, set())
            if "*" in may or used in may:
                continue
            faults.append(f"{path}: includes {header}, but {own}/ may not use {used}/")

for fault in faults:
    print(fault)
if faults:
    print(f"check_layers: {len(faults)} forbidden include(s); the table is in scripts/check_layers.sh")
    sys.exit(1)
print("check_layers: every include keeps to the layers")
EOF
