#!/usr/bin/env python3
"""check_guide_exit_codes.py SETUP_CHECK FILE... [--write]: the exit-code
table of each file (the Markdown table between the marker comment
"<!-- exit codes: made by `setup-check --exit-codes[ --lang ja]` ..." and
"<!-- end of exit codes -->") is exactly what `setup-check --exit-codes`
prints from the code's table, in the language the marker names; so no
guide keeps a copy of the codes by hand. Every file given must hold the
table. With --write the tables are made anew in place."""
import re
import subprocess
import sys

BEGIN = re.compile(r"<!-- exit codes: made by `setup-check --exit-codes( --lang ja)?`[^\n]*-->\n")
END = "<!-- end of exit codes -->"


def main():
    write = "--write" in sys.argv
    arguments = [a for a in sys.argv[1:] if a != "--write"]
    program, files = arguments[0], arguments[1:]
    faults = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        begin = BEGIN.search(text)
        end = text.find(END, begin.end()) if begin else -1
        if not begin or end < 0:
            faults.append("%s: no exit-code table between its markers" % path)
            continue
        command = [program, "--exit-codes"] + (["--lang", "ja"] if begin.group(1) else [])
        table = subprocess.run(command, capture_output=True, check=True).stdout.decode("utf-8")
        if text[begin.end():end] == table:
            continue
        if write:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text[:begin.end()] + table + text[end:])
            print("wrote the table of %s" % path)
        else:
            faults.append("%s: the exit-code table differs from the code's; make it anew with "
                          "python3 tests/unit/check_guide_exit_codes.py SETUP_CHECK %s --write"
                          % (path, path))
    for fault in faults:
        print("fault:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
