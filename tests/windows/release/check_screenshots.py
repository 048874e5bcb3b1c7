#!/usr/bin/env python3
"""Makes the demonstration's pictures of the boxes and checks them: one PNG
per box, named in order (01-..., 02-...), each of the box's size as the box
driver measured the window, each drawn as the active window (the box came to
the front) and none blank (some ink besides the background).

  check_screenshots.py BUILD_DIR WORK_DIR LANG"""

import os
import re
import subprocess
import sys

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
sys.dont_write_bytecode = True
sys.path.insert(0, HARNESS)

import pictures  # noqa: E402


def close_glyph_symmetry(width, rows):
    """How mirror-symmetric the glyph on the title bar's close button is, 0 to
    1: Marlett's cross is, while the letter "r" that Wine draws there without
    the Marlett font is not. The button is the lightest box in the title
    bar's right end; the glyph, its darker pixels."""
    def level(x, y):
        r, g, b = rows[y][3 * x:3 * x + 3]
        return (r + g + b) // 3
    # Below the frame's light top lines, above the light window body.
    left, right = max(0, width - 30), width - 3
    face = [(x, y) for y in range(3, min(21, len(rows))) for x in range(left, right)
            if level(x, y) >= 200]
    if not face:
        return 0.0
    x0, x1 = min(x for x, _ in face), max(x for x, _ in face)
    y0, y1 = min(y for _, y in face), max(y for _, y in face)
    ink = {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if level(x, y) < 170}
    if not ink:
        return 0.0
    low, high = min(x for x, _ in ink), max(x for x, _ in ink)
    mirrored = sum(1 for x, y in ink if (low + high - x, y) in ink)
    return mirrored / len(ink)


def title_bar_active(width, rows):
    """Whether the title bar is drawn as the active window's: Wine's active
    caption is a blue gradient, the inactive one grey. Judged by the mean
    colour of the bar's middle, left of the caption buttons."""
    samples = [rows[y][3 * x:3 * x + 3] for y in range(5, 13) for x in range(4, max(5, width - 60))]
    red = sum(pixel[0] for pixel in samples) / len(samples)
    blue = sum(pixel[2] for pixel in samples) / len(samples)
    return blue - red > 60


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
        # Wine draws the caption buttons with the Marlett font; without it
        # the close button shows the letter "r".
        symmetry = close_glyph_symmetry(shown_width, rows)
        if symmetry < 0.7:
            faults.append("%s: the close button's glyph is not Marlett's cross (symmetry %.2f):"
                          " is the Marlett font missing from Wine?" % (name, symmetry))
        if not title_bar_active(shown_width, rows):
            faults.append("%s: the title bar is drawn inactive: the box did not come to the front"
                          % name)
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
