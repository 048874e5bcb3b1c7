#!/usr/bin/env python3
"""check_folder_list.py CHECKER FOLDER...: a list that names folders again
and again, some missing, gives in text and in JSON what checking each line
on its own gives, in the list's order, and the worst status of them."""
import json
import os
import subprocess
import sys
import tempfile


def run(*args):
    done = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout, done.stderr


def main():
    checker, folders = sys.argv[1], sys.argv[2:]
    missing = os.path.join(folders[0], "none")
    lines = []
    for round_ in range(3):
        lines += folders + ([missing] if round_ == 1 else [])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        listing = os.path.join(work, "list.txt")
        with open(listing, "wb") as f:
            f.write(b"".join(line.encode() + b"\n" for line in lines))
        status, text, errors = run(checker, "--files-from", listing)
        expected_text = b""
        expected_errors = b""
        expected_findings = []
        worst = 0
        for line in lines:
            one_status, one_text, one_errors = run(checker, line)
            expected_text += one_text
            expected_errors += one_errors.split(b"usage:")[0]
            worst = max(worst, one_status)
            _, one_json, _ = run(checker, "--format", "json", line)
            if one_status != 2:
                expected_findings += json.loads(one_json)["findings"]
        if text != expected_text:
            failures.append("text differs from each line's own check")
        if errors != expected_errors:
            failures.append("standard error differs:\n%r\n%r" % (errors, expected_errors))
        if status != worst:
            failures.append("status %d, expected %d" % (status, worst))
        status, document, _ = run(checker, "--format", "json", "--files-from", listing)
        found = json.loads(document)
        if found["findings"] != expected_findings:
            failures.append("JSON findings differ from each line's own check")
        counts = [sum(f["severity"] == s for f in expected_findings)
                  for s in ("error", "warning", "note")]
        if [found["errors"], found["warnings"], found["notes"]] != counts:
            failures.append("JSON counts differ")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
