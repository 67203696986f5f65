#!/usr/bin/env python3
"""Encrypted backups against Debian's age (the format's reference tool), both
ways: age opens ours (then tar), and ours opens what age and tar made. age
asks for its passphrase on a terminal only, so a pseudo-terminal answers it;
natively the tool's own prompt is driven the same way.

usage: age_round_trip.py [--wine WINE] TOOL"""
import hashlib
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile

PASSPHRASE = b"tarnwell and age"
PROMPT = re.compile(rb"assphrase[^\n:]*: ")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def make_diary(folder, count):
    """Entries written as the program writes them (the scramble is XOR 0x1E)."""
    data, index = b"", b""
    for i in range(count):
        text = bytes(b ^ 0x1E for b in (b"entry %d " % i) + bytes([65 + i % 26]) * 3000)
        date = b"Fri\0Jan\0%02d\0" % (i % 28 + 1) + b"1998\0"
        index += date + struct.pack("<iii", 47, len(text), len(data))
        data += b"TW\x1a" + date + struct.pack("<7i", 1, 14, 3, 5, i % 5 - 2, 47, len(text)) + text
    os.makedirs(folder)
    for name, contents in (("TARNWLE.DAT", data), ("TARNWLI.DAT", index),
                           ("TARNWL.CFG", bytes([0x1E]) * 49)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(contents)


def with_terminal(argv, answers, expect_status=0):
    """Runs argv on a pseudo-terminal, typing one answer at each passphrase prompt."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    seen, answered = b"", 0
    while True:
        ready, _, _ = select.select([fd], [], [], 120)
        if not ready:
            os.kill(pid, 9)
            fail("no answer from %s; it said %r" % (argv, seen))
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        seen += data
        while answered < len(answers) and len(PROMPT.findall(seen)) > answered:
            os.write(fd, answers[answered] + b"\n")
            answered += 1
    _, status = os.waitpid(pid, 0)
    status = os.waitstatus_to_exitcode(status)
    if status != expect_status:
        fail("%s ended with %d, not %d: %r" % (argv, status, expect_status, seen))
    return seen


class Tool:
    def __init__(self, path, wine):
        self.path, self.wine = path, wine

    def name(self, path):
        return "Z:" + os.path.abspath(path) if self.wine else os.path.abspath(path)

    def argv(self, *arguments):
        return ([self.wine] if self.wine else []) + [self.path] + list(arguments)

    def run(self, *arguments, status=0):
        done = subprocess.run(self.argv(*arguments), capture_output=True)
        if done.returncode != status:
            fail("%s ended with %d: %s %s" % (arguments, done.returncode, done.stdout, done.stderr))
        return done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")


def only_entry(folder):
    names = os.listdir(folder)
    if len(names) != 1:
        fail("%s holds %s, not one backup" % (folder, names))
    return os.path.join(folder, names[0])


def same_files(a, b, names):
    for name in names:
        with open(os.path.join(a, name), "rb") as x, open(os.path.join(b, name), "rb") as y:
            if x.read() != y.read():
                fail("%s differs between %s and %s" % (name, a, b))


def age_opens_ours(tool, work):
    out = os.path.join(work, "encrypted")
    os.makedirs(out)
    # The default work factor, as a user's backup has it.
    tool.run("--dir", tool.name(os.path.join(work, "diary")), "backup", tool.name(out),
             "--encrypt", "--passphrase-file", tool.name(os.path.join(work, "pass.txt")))
    backup = only_entry(out)
    with open(backup, "rb") as f:
        if not re.match(rb"age-encryption.org/v1\n-> scrypt [A-Za-z0-9+/]{22} 18\n", f.read(80)):
            fail("not an age header with work factor 18")
    tar_name = os.path.join(work, "from-ours.tar")
    with_terminal(["age", "-d", "-o", tar_name, backup], [PASSPHRASE])
    with open(tar_name, "rb") as f:
        if f.read(512)[257:265] != b"ustar\x0000":
            fail("the archive is not POSIX ustar")
    unpacked = os.path.join(work, "unpacked")
    with tarfile.open(tar_name) as archive:
        folder = os.path.basename(backup)[:-len(".tar.age")]
        names = sorted(m.name for m in archive.getmembers())
        expected = sorted([folder] + [folder + "/" + n for n in
                                      ("MANIFEST.txt", "TARNWL.CFG", "TARNWLE.DAT", "TARNWLI.DAT")])
        if names != expected:
            fail("the archive holds %s" % names)
        archive.extractall(unpacked)
    inside = os.path.join(unpacked, folder)
    same_files(os.path.join(work, "diary"), inside, ("TARNWLE.DAT", "TARNWLI.DAT", "TARNWL.CFG"))
    # The manifest's sums, checked by another hand.
    with open(os.path.join(inside, "MANIFEST.txt")) as manifest:
        lines = manifest.read().splitlines()
    if "entries 40" not in lines:
        fail("manifest: %s" % lines)
    for line in lines:
        if line.startswith("file "):
            _, name, _, size, _, digest = line.split()
            with open(os.path.join(inside, name), "rb") as f:
                contents = f.read()
            if len(contents) != int(size) or hashlib.sha256(contents).hexdigest() != digest:
                fail("manifest line %r does not match %s" % (line, name))


def ours_opens_ages(tool, work):
    plain = os.path.join(work, "plain")
    os.makedirs(plain)
    tool.run("--dir", tool.name(os.path.join(work, "diary")), "backup", tool.name(plain))
    folder = os.path.basename(only_entry(plain))
    tar_name = os.path.join(work, "by-tar.tar")
    subprocess.run(["tar", "--format=ustar", "-C", plain, "-cf", tar_name, folder], check=True)
    encrypted = os.path.join(work, folder + ".tar.age")
    with_terminal(["age", "-p", "-o", encrypted, tar_name], [PASSPHRASE, PASSPHRASE])
    said = tool.run("verify", tool.name(encrypted), "--passphrase-file",
                    tool.name(os.path.join(work, "pass.txt")))
    if "whole: 40 entries" not in said:
        fail("verify said: " + said)
    tool.run("verify", tool.name(encrypted), "--passphrase-file",
             tool.name(os.path.join(work, "wrong.txt")), status=2)
    restored = os.path.join(work, "restored")
    tool.run("restore", tool.name(encrypted), "--into", tool.name(restored), "--passphrase-file",
             tool.name(os.path.join(work, "pass.txt")))
    same_files(os.path.join(work, "diary"), restored, ("TARNWLE.DAT", "TARNWLI.DAT", "TARNWL.CFG"))


def ours_opens_other_tars_and_armor(tool, work):
    """What other tools make of a folder backup: a pax tar (GNU tar's own
    extended headers), names that start with "./", the folder's files packed
    from inside it, and age's armor (age -a). A tar with what no backup holds
    (a symbolic link) is unreadable, not damaged."""
    plain = os.path.join(work, "plain-variants")
    os.makedirs(plain)
    tool.run("--dir", tool.name(os.path.join(work, "diary")), "backup", tool.name(plain))
    folder = os.path.basename(only_entry(plain))
    variants = [
        ("pax", ["tar", "--format=pax", "-C", plain, "-cf", "%s", folder], []),
        ("dot-slash", ["tar", "--format=ustar", "-C", plain, "-cf", "%s", "./" + folder], []),
        ("from-inside", ["tar", "--format=pax", "-C", os.path.join(plain, folder), "-cf", "%s",
                         "."], []),
        ("armored", ["tar", "--format=ustar", "-C", plain, "-cf", "%s", folder], ["-a"]),
    ]
    for name, tar_command, age_options in variants:
        tar_name = os.path.join(work, name + ".tar")
        subprocess.run([tar_name if part == "%s" else part for part in tar_command], check=True)
        if name == "pax":
            with open(tar_name, "rb") as f:
                if f.read(512)[156:157] != b"x":
                    fail("tar --format=pax wrote no extended header")
        encrypted = os.path.join(work, name + ".tar.age")
        with_terminal(["age", "-p"] + age_options + ["-o", encrypted, tar_name],
                      [PASSPHRASE, PASSPHRASE])
        said = tool.run("verify", tool.name(encrypted), "--passphrase-file",
                        tool.name(os.path.join(work, "pass.txt")))
        if "whole: 40 entries" not in said:
            fail("%s: verify said %s" % (name, said))
        restored = os.path.join(work, "restored-" + name)
        tool.run("restore", tool.name(encrypted), "--into", tool.name(restored),
                 "--passphrase-file", tool.name(os.path.join(work, "pass.txt")))
        same_files(os.path.join(work, "diary"), restored,
                   ("TARNWLE.DAT", "TARNWLI.DAT", "TARNWL.CFG"))
    with open(os.path.join(work, "armored.tar.age"), "rb") as f:
        armored = f.read()
    if not armored.startswith(b"-----BEGIN AGE ENCRYPTED FILE-----\n"):
        fail("age -a wrote no armor")
    # One base64 character changed inside the armor: a chunk fails its authentication.
    middle = armored.index(b"\n", len(armored) // 2) + 10
    changed = armored[:middle] + (b"B" if armored[middle:middle + 1] != b"B" else b"C") + \
        armored[middle + 1:]
    with open(os.path.join(work, "changed.tar.age"), "wb") as f:
        f.write(changed)
    said = tool.run("verify", tool.name(os.path.join(work, "changed.tar.age")),
                    "--passphrase-file", tool.name(os.path.join(work, "pass.txt")), status=1)
    os.symlink("MANIFEST.txt", os.path.join(plain, folder, "link"))
    tar_name = os.path.join(work, "link.tar")
    subprocess.run(["tar", "--format=ustar", "-C", plain, "-cf", tar_name, folder], check=True)
    encrypted = os.path.join(work, "link.tar.age")
    with_terminal(["age", "-p", "-o", encrypted, tar_name], [PASSPHRASE, PASSPHRASE])
    said = tool.run("verify", tool.name(encrypted), "--passphrase-file",
                    tool.name(os.path.join(work, "pass.txt")), status=2)
    if "unreadable: the archive inside" not in said or "damaged" in said:
        fail("a tar with a symbolic link: verify said " + said)


def the_tools_own_prompt(tool, work):
    out = os.path.join(work, "prompted")
    os.makedirs(out)
    base = tool.argv("--dir", os.path.join(work, "diary"), "backup", out, "--encrypt",
                     "--work-factor", "10")
    said = with_terminal(base, [b"one passphrase", b"another one"], expect_status=2)
    if b"differ" not in said or os.listdir(out):
        fail("two passphrases that differ: %r" % said)
    said = with_terminal(base, [b"", b""], expect_status=2)
    if b"empty passphrase is refused" not in said:
        fail("an empty passphrase: %r" % said)
    said = with_terminal(base, [PASSPHRASE, PASSPHRASE])
    if PASSPHRASE in said:
        fail("the passphrase was echoed: %r" % said)
    said = with_terminal(tool.argv("verify", only_entry(out)), [PASSPHRASE])
    if b"whole: 40 entries" not in said:
        fail("verify at the terminal said %r" % said)


def main():
    arguments = sys.argv[1:]
    wine = None
    if arguments[:1] == ["--wine"]:
        wine, arguments = arguments[1], arguments[2:]
    tool = Tool(os.path.abspath(arguments[0]), wine)
    if not shutil.which("age"):
        fail("Debian's age is not installed (scripts/test.sh installs it)")
    work = tempfile.mkdtemp(prefix="tarnwell-age-", dir=os.getcwd())
    try:
        make_diary(os.path.join(work, "diary"), 40)
        with open(os.path.join(work, "pass.txt"), "wb") as f:
            f.write(PASSPHRASE + b"\n")
        with open(os.path.join(work, "wrong.txt"), "wb") as f:
            f.write(PASSPHRASE + b"?\n")
        age_opens_ours(tool, work)
        ours_opens_ages(tool, work)
        ours_opens_other_tars_and_armor(tool, work)
        if not wine:  # a console under Wine is no terminal of ours
            the_tools_own_prompt(tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("age opens our backups and we open age's, both ways")


if __name__ == "__main__":
    main()
