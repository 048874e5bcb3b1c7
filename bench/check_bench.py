#!/usr/bin/env python3
"""The benchmark of setup-check (not a test): packages per second over a
generated catalogue, one process per package and one run over all of them,
and the time and peak memory for description files of 1,000, 10,000 and
100,000 keys, for packages of many findings or many folders (20,000 keys
the last half missing, 50,000 files each in a folder of its own, 20,000 keys
after a gap, 20,000 files no entry lists, 20,000 names without an ANSI
form), the dry run of 100,000 keys, a description file of one 50 MB line
and a 200 MB payload file; then, each against its goal, 100,000 Delete keys
and 100,000 Files entries with Shift_JIS names, a 50 MB description file of
211,064 small sections and a list of 1,000,000 folders in text and JSON,
with --counts also their instructions and heap blocks under valgrind.

Packages are generated under --work (removed first); each figure is one run
of the program given with --checker, its peak memory the maximum resident
set size the kernel reports for that process. Prints a Markdown table and
writes it to --out. --quick makes every package small, so that the test
command can run the script over a fresh build in seconds.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def package(folder, keys, payload_size=0, description=None):
    """A package of `keys` Files entries, each a file that exists; with a
    payload the first entry is a (sparse) file of that size."""
    os.makedirs(folder)
    lines = [b"[General]", b"Name=Bench Plug-In", b"UninstallKey=BenchPlugIn", b"[Files]"]
    for i in range(keys):
        name = "files\\f%d.dll" % i
        lines.append(b"%d=%s" % (i, name.encode()))
        path = os.path.join(folder, "files", "f%d.dll" % i)
        if i == 0:
            os.makedirs(os.path.dirname(path), exist_ok=True)
        if i == 0 and payload_size:
            with open(path, "wb") as f:
                f.truncate(payload_size)
        else:
            open(path, "wb").close()
    write(os.path.join(folder, "setup.exe"), b"MZ")
    data = description if description is not None else b"\r\n".join(lines) + b"\r\n"
    write(os.path.join(folder, "bench.inf"), data)


def package_of(folder, entries, files):
    """A package whose [Files] lists `entries` (pairs of key and name, the
    name with backslashes) and that ships `files` (names relative to the
    folder, with backslashes), each empty, beside setup.exe."""
    os.makedirs(folder)
    lines = [b"[General]", b"Name=Bench Plug-In", b"UninstallKey=BenchPlugIn", b"[Files]"]
    lines += [b"%d=%s" % (key, name.encode()) for key, name in entries]
    made = set()
    for name in files:
        path = os.path.join(folder, *name.split("\\"))
        parent = os.path.dirname(path)
        if parent not in made:
            os.makedirs(parent, exist_ok=True)
            made.add(parent)
        open(path, "wb").close()
    write(os.path.join(folder, "setup.exe"), b"MZ")
    write(os.path.join(folder, "bench.inf"), b"\r\n".join(lines) + b"\r\n")


def last_half_missing(folder, keys):
    """Every entry listed, the files of the second half not shipped: each of
    those is a stop that lists the first half as copied before it."""
    names = ["files\\f%d.dll" % i for i in range(keys)]
    package_of(folder, list(enumerate(names)), names[:keys // 2])


def own_folders(folder, keys):
    """Every file in a subfolder of its own: the uninstall's walk of folders
    left behind meets one folder per file."""
    names = ["d%d\\f.dll" % i for i in range(keys)]
    package_of(folder, list(enumerate(names)), names)


def after_gap(folder, keys):
    """Key 1 missing: every key after it is never read (key-after-gap), and
    its file is shipped but installed by no entry (file-unlisted)."""
    names = ["files\\f%d.dll" % i for i in range(keys)]
    package_of(folder, [(i, names[i]) for i in range(keys) if i != 1], names)


def unlisted(folder, keys):
    """One entry, and many files that no entry lists."""
    names = ["files\\f%d.dll" % i for i in range(keys)]
    package_of(folder, [(0, names[0])], names)


def not_ansi(folder, keys):
    """Many files whose names have no form in either code page (U+0101), one
    listed: each name is found twice (name-not-ansi) and unlisted."""
    names = ["files\\\u0101%d.dll" % i for i in range(keys)]
    package_of(folder, [(0, "files\\a.dll")], names + ["files\\a.dll"])


def zero_padded(folder, keys):
    """Delete keys that write few numbers many ways ("1", "01", "001", ...):
    names a lookup must tell apart although they stand for one number."""
    entries = []
    number = 0
    while len(entries) < keys:
        digits = str(number)
        entries += [digits.zfill(width) for width in range(len(digits), 10)]
        number += 1
    lines = [b"[General]", b"Name=Bench Plug-In", b"UninstallKey=BenchPlugIn", b"[Delete]"]
    lines += [b"%s=x.tmp" % key.encode() for key in entries[:keys]]
    os.makedirs(folder)
    write(os.path.join(folder, "setup.exe"), b"MZ")
    write(os.path.join(folder, "bench.inf"), b"\r\n".join(lines) + b"\r\n")


def sjis_delete_keys(folder, keys):
    """Delete keys whose names are Shift_JIS: every name is converted for
    each system the checks report for."""
    lines = [b"[General]", b"Name=Bench Plug-In", b"UninstallKey=BenchPlugIn", b"[Delete]"]
    lines += [b"%d=%s" % (i, ("\u8a2d\u5b9a%d.tmp" % i).encode("cp932")) for i in range(keys)]
    os.makedirs(folder)
    write(os.path.join(folder, "setup.exe"), b"MZ")
    write(os.path.join(folder, "bench.inf"), b"\r\n".join(lines) + b"\r\n")


def double_byte_files(folder, keys):
    """Files entries with double-byte names, listed in Shift_JIS, each file
    shipped under its name in UTF-8 as the disk holds it."""
    os.makedirs(folder)
    lines = [b"[General]", b"Name=Bench Plug-In", b"UninstallKey=BenchPlugIn", b"[Files]"]
    os.makedirs(os.path.join(folder, "files"))
    for i in range(keys):
        name = "\u30d5\u30a1\u30a4\u30eb%d.dll" % i
        lines.append(b"%d=files\\%s" % (i, name.encode("cp932")))
        open(os.path.join(folder, "files", name), "wb").close()
    write(os.path.join(folder, "setup.exe"), b"MZ")
    write(os.path.join(folder, "bench.inf"), b"\r\n".join(lines) + b"\r\n")


def small_sections(folder, sections):
    """A description file of many small sections that setup.exe does not
    read: each is one finding (section-unknown), about 237 bytes."""
    lines = [b"[General]", b"Name=Bench Plug-In", b"UninstallKey=BenchPlugIn",
             b"[Files]", b"0=a.dll"]
    padding = b"v" * 203
    for i in range(sections):
        lines += [b"[Extra%d]" % i, b"Note=%s" % padding, b"More=%d" % i]
    os.makedirs(folder)
    write(os.path.join(folder, "a.dll"), b"")
    write(os.path.join(folder, "setup.exe"), b"MZ")
    write(os.path.join(folder, "bench.inf"), b"\r\n".join(lines) + b"\r\n")


def run(command, work):
    """Seconds and peak resident memory (MiB) of one process; its status.
    GNU time measures the memory: the rusage of a child forked from this
    script would count the script's own pages."""
    report = os.path.join(work, "time.txt")
    start = time.perf_counter()
    status = subprocess.call(["/usr/bin/time", "-q", "-f", "%M", "-o", report] + command,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    with open(report) as f:
        kilobytes = int(f.read().split()[-1])
    return seconds, kilobytes / 1024.0, status


def counted(command, work):
    """Instructions (callgrind) and heap blocks allocated (DHAT) of one
    run, as texts; empty when valgrind is not there."""
    if not shutil.which("valgrind"):
        return "", ""
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    calls = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                           + command, **quiet).stderr.decode(errors="replace")
    heap = subprocess.run(["valgrind", "--tool=dhat", "--dhat-out-file=/dev/null"] + command,
                          **quiet).stderr.decode(errors="replace")
    instructions = re.search(r"Collected : ([0-9]+)", calls)
    blocks = re.search(r"Total: +[0-9,]+ bytes in ([0-9,]+) blocks", heap)
    return ("{:,}".format(int(instructions.group(1))) if instructions else "",
            blocks.group(1) if blocks else "")


def measure(args, label, command, size):
    """A row of the goal table: time, peak memory, the goal met or not
    (2 s, 64 MiB + twice size bytes), the counts, the status."""
    seconds, memory, status = run(command, args.work)
    limit = 64 + 2 * size / (1024.0 * 1024.0)
    met = seconds <= 2 and memory <= limit
    goal = "%s (2 s, %.0f MiB)" % ("met" if met else "MISSED", limit)
    instructions, blocks = counted(command, args.work) if args.counts else ("", "")
    return (label, "%.2f s" % seconds, "%.1f MiB" % memory, goal, instructions, blocks, status)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--checker", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--counts", action="store_true",
                        help="count instructions and heap blocks under valgrind")
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    quick = args.quick
    rows = []

    catalogue = 10 if quick else 200
    folders = []
    for n in range(catalogue):
        folder = os.path.join(args.work, "catalogue", "p%03d" % n)
        package(folder, 5 + n % 20)
        folders.append(folder)
    start = time.perf_counter()
    worst = 0
    for folder in folders:
        _, _, status = run([args.checker, folder], args.work)
        worst = max(worst, status)
    each = time.perf_counter() - start
    rows.append(("catalogue of %d packages, one process each" % catalogue,
                 "%.0f packages/s" % (catalogue / each), "", worst))
    seconds, memory, status = run([args.checker] + folders, args.work)
    rows.append(("catalogue of %d packages, one run over all" % catalogue,
                 "%.0f packages/s" % (catalogue / seconds), "%.1f MiB" % memory, status))

    cases = []
    for keys in ([100, 1000] if quick else [1000, 10000, 100000]):
        cases.append(("{:,} keys".format(keys), lambda f, k=keys: package(f, k), []))
    # Many findings, or many folders: nothing may grow with the square of
    # their number.
    many = 1000 if quick else 20000
    cases.append(("{:,} keys, the last half missing".format(many),
                  lambda f: last_half_missing(f, many), []))
    folders_count = 1000 if quick else 50000
    cases.append(("{:,} keys, each file in a folder of its own".format(folders_count),
                  lambda f: own_folders(f, folders_count), []))
    cases.append(("{:,} keys after a gap (key 1 missing)".format(many), lambda f: after_gap(f, many), []))
    cases.append(("{:,} files no entry lists".format(many), lambda f: unlisted(f, many), []))
    cases.append(("{:,} file names without an ANSI form".format(many), lambda f: not_ansi(f, many), []))
    cases.append(("{:,} keys of few numbers written with leading zeros".format(many * 3),
                  lambda f: zero_padded(f, many * 3), []))
    # The dry run reports every change of both runs: its report must stay
    # linear too.
    dry = 1000 if quick else 100000
    cases.append(("dry run (--simulate) of {:,} keys".format(dry), lambda f: package(f, dry), ["--simulate"]))
    line_size = (1 if quick else 50) * 1000 * 1000
    cases.append(("description file of one %d MB line" % (line_size // 1000000),
                  lambda f: package(f, 1, description=b"Name=" + b"x" * line_size), []))
    payload = (2 if quick else 200) * 1000 * 1000
    cases.append(("payload file of %d MB" % (payload // 1000000),
                  lambda f: package(f, 1, payload_size=payload), []))
    for label, make, options in cases:
        folder = os.path.join(args.work, "".join(c if c.isalnum() else "-" for c in label))
        make(folder)
        seconds, memory, status = run([args.checker] + options + [folder], args.work)
        rows.append((label, "%.2f s" % seconds, "%.1f MiB" % memory, status))
        shutil.rmtree(folder)

    # The shapes of double-byte packages, many sections and long folder
    # lists, each against its goal: at most 2 s and 64 MiB plus twice the
    # description file (or the list). Their instructions and heap blocks,
    # counted under valgrind, do not depend on the machine.
    goal_rows = []
    scale = 100 if quick else 1
    goal_cases = [
        ("{:,} Delete keys with Shift_JIS names".format(100000 // scale),
         lambda f: sjis_delete_keys(f, 100000 // scale), False),
        ("{:,} Files entries with double-byte names".format(100000 // scale),
         lambda f: double_byte_files(f, 100000 // scale), False),
        ("description file of {:,} small sections".format(211064 // scale),
         lambda f: small_sections(f, 211064 // scale), False),
    ]
    for label, make, _ in goal_cases:
        folder = os.path.join(args.work, "".join(c if c.isalnum() else "-" for c in label))
        make(folder)
        size = os.path.getsize(os.path.join(folder, "bench.inf"))
        goal_rows.append(measure(args, label, [args.checker, folder], size))
        shutil.rmtree(folder)
    lines = 1000000 // scale
    listing = os.path.join(args.work, "folders.txt")
    with open(listing, "w") as f:
        for n in range(lines):
            f.write(folders[n % len(folders)] + "\n")
    for form in ("text", "json"):
        label = "--files-from of {:,} lines over the catalogue, {}".format(lines, form)
        command = [args.checker, "--format", form, "--files-from", listing]
        goal_rows.append(measure(args, label, command, os.path.getsize(listing)))

    table = ["| package | time | peak memory | exit |", "|---|---|---|---|"]
    table += ["| %s | %s | %s | %s |" % row for row in rows]
    table += ["", "| package | time | peak memory | goal | instructions | heap blocks | exit |",
              "|---|---|---|---|---|---|---|"]
    table += ["| %s | %s | %s | %s | %s | %s | %s |" % row for row in goal_rows]
    text = "\n".join(table) + "\n"
    sys.stdout.write(text)
    with open(args.out, "w") as f:
        f.write(text)
    # Exit 2 means nothing was checked: the generated packages are wrong.
    statuses = [row[3] for row in rows] + [row[6] for row in goal_rows]
    return 1 if any(status == 2 or status < 0 for status in statuses) else 0


if __name__ == "__main__":
    sys.exit(main())
