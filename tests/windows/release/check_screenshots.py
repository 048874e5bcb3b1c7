#!/usr/bin/env python3
"""Makes the demonstration's pictures of the boxes and checks them: one PNG
per box, named in order (01-..., 02-...), each of the box's size as the box
driver measured the window, and none blank (some ink besides the background).

  check_screenshots.py BUILD_DIR WORK_DIR LANG"""

import os
import re
import subprocess
import sys

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
sys.dont_write_bytecode = True
sys.path.insert(0, HARNESS)

import pictures  # noqa: E402


def main():
    build, work, language = sys.argv[1:4]
    folder = os.path.join(work, "screenshots-" + language)
    with open(os.path.join(work, "demo-%s.log" % language), "w") as log:
        demo = subprocess.run([sys.executable, os.path.join(HARNESS, "demo.py"), "--build", build,
                               "--lang", language, "--screenshots", folder],
                              stdout=log, stderr=subprocess.STDOUT)
    if demo.returncode != 0:
        sys.exit("fault: the demonstration failed, see %s" % log.name)
    listing = [line.split() for line in open(os.path.join(folder, "boxes.txt"))]
    faults = []
    # The typical installation asks, reports and offers Tavik; the
    # uninstallation asks and reports: five boxes.
    if len(listing) != 5:
        faults.append("%d pictures, not the 5 boxes of the demonstration" % len(listing))
    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if names != [row[0] for row in listing]:
        faults.append("the PNG files %s are not the boxes listed" % names)
    for number, (name, width, height) in enumerate(listing, 1):
        if not re.fullmatch(r"%02d-(install|uninstall)-\d+\.png" % number, name):
            faults.append("%s: not named in order" % name)
            continue
        try:
            shown_width, shown_height, rows = pictures.read_png(os.path.join(folder, name))
        except (OSError, ValueError) as error:
            faults.append("%s: %s" % (name, error))
            continue
        if (shown_width, shown_height) != (int(width), int(height)):
            faults.append("%s: %dx%d, the box is %sx%s" % (name, shown_width, shown_height,
                                                           width, height))
        ink = pictures.ink_share(rows)
        if not 0.02 < ink < 0.9:
            faults.append("%s: %.1f%% of the pixels differ from the background: blank or noise"
                          % (name, 100 * ink))
    for fault in faults:
        print("fault: " + fault)
    if faults:
        return 1
    print("%d pictures in %s, each of its box's size and not blank" % (len(listing), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
