#!/usr/bin/env python3
"""The benchmark of setup-check (not a test): packages per second over a
generated catalogue, one process per package and one run over all of them,
and the time and peak memory for description files of 1,000, 10,000 and
100,000 keys, the dry run of 100,000 keys, a description file of one 50 MB
line and a 200 MB payload file.

Packages are generated under --work (removed first); each figure is one run
of the program given with --checker, its peak memory the maximum resident
set size the kernel reports for that process. Prints a Markdown table and
writes it to --out. --quick makes every package small, so that the test
command can run the script over a fresh build in seconds.
"""
import argparse
import os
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--checker", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true")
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
        cases.append(("%d keys" % keys, lambda f, k=keys: package(f, k), []))
    # The dry run reports every change of both runs: its report must stay
    # linear too.
    dry = 1000 if quick else 100000
    cases.append(("dry run (--simulate) of %d keys" % dry, lambda f: package(f, dry), ["--simulate"]))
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

    table = ["| package | time | peak memory | exit |", "|---|---|---|---|"]
    table += ["| %s | %s | %s | %s |" % row for row in rows]
    text = "\n".join(table) + "\n"
    sys.stdout.write(text)
    with open(args.out, "w") as f:
        f.write(text)
    # Exit 2 means nothing was checked: the generated packages are wrong.
    return 1 if any(row[3] == 2 or row[3] < 0 for row in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
