#!/usr/bin/env python3
"""The folders of src/ depend on each other one way: each may include the
folders of its row below and no others, and only src/platform/ includes
<windows.h>. Prints every include that breaks a row and exits 1; 0 when
there is none.

  python3 tests/unit/check_layers.py SOURCE_DIR"""
import os
import re
import sys

# Each folder and the folders it may include besides its own. The product's
# parts take plain values from the ones below them; the driver, which holds
# the run's context, is included by none of them.
ALLOWED = {
    "platform": set(),
    "memory": {"platform"},
    "common": {"platform"},
    "messages": {"common", "platform"},
    "description": {"common", "platform"},
    "files": {"common", "description", "messages", "platform"},
    "registration": {"common", "description", "files", "platform"},
    "host": {"common", "description", "files", "messages", "platform"},
    "driver": {"common", "description", "files", "host", "messages", "platform", "registration"},
    "checker": {"common", "description", "driver", "files", "host", "memory", "messages",
                "platform", "registration"},
}
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')


def main():
    source = os.path.join(sys.argv[1], "src")
    faults = []
    folders = sorted(name for name in os.listdir(source)
                     if os.path.isdir(os.path.join(source, name)))
    for folder in folders:
        if folder not in ALLOWED:
            faults.append("src/%s/: a folder without a row in this table" % folder)
            continue
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                shown = os.path.relpath(path, sys.argv[1])
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        quote, target = match.groups()
                        if quote == "<":
                            if target.lower() == "windows.h" and folder != "platform":
                                faults.append("%s:%d: <windows.h> above src/platform/"
                                              % (shown, number))
                            continue
                        part = target.split("/")[0]
                        if "/" in target and part != folder and part not in ALLOWED[folder]:
                            faults.append("%s:%d: src/%s/ includes %s" % (shown, number, folder,
                                                                       target))
    for fault in faults:
        print(fault)
    print("layers: %d folders, %d faults" % (len(folders), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
