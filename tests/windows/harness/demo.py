#!/usr/bin/env python3
"""The demonstration of scripts/demo.sh: installs a plug-in kept as files
(examples/sample-plugin) into a stand-in Tavik in a throwaway Wine prefix,
printing every message box and the answer given, shows what was installed
and registered, then runs the registered uninstall command and shows that
every recorded file is gone. With --interactive a person answers the boxes.
With --screenshots DIR a PNG picture of each box, as Wine draws it, goes to
DIR, named in order (01-install-1.png, ..., then the uninstallation's), with
DIR/boxes.txt listing each picture's name and the box's width and height.
With --record FILE what was seen goes to FILE as JSON, for tests: the
folders, each run's boxes (caption, icon, buttons, default, text with lines
separated by "\n", answer; button names yes, no, cancel, ok, none), the
removal records, the uninstall entry's DisplayName and UninstallString and
every value with its type (entryValues: name, type, data), and the files
and folders the uninstallation removed. --answers gives the
installation's and then the uninstallation's answers (default
yes,yes,yes,yes,ok); --work DIR the folder of the throwaway prefix (default
BUILD_DIR/demo). Exits 1 when something recorded is left after the
uninstallation.

  demo.py --build BUILD_DIR [--plugin FOLDER] [--interactive] [--lang en|ja]
          [--screenshots DIR] [--record FILE] [--answers LIST] [--work DIR]"""

import argparse
import contextlib
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import pictures  # noqa: E402
from harness import HOST, SOURCE, TOOLS, UNINSTALL_ROOT  # noqa: E402
from messages import BUTTON_NAMES, CANCEL, NO, OK, YES  # noqa: E402

ICONS = {"error": "error icon", "question": "question icon",
         "information": "information icon", "warning": "warning icon"}


# Button names of the record and of --answers.
ANSWER_NAMES = {YES: "yes", NO: "no", CANCEL: "cancel", OK: "ok"}
# The demonstration's boxes: the installation asks, says Tavik is running and
# offers to start it; the uninstallation asks and reports.
INSTALL_BOXES = 3
DEFAULT_ANSWERS = "yes,yes,yes,yes,ok"


def parse_answers(text):
    by_name = {name: ident for ident, name in ANSWER_NAMES.items()}
    answers = [word.strip().lower() for word in text.split(",")]
    unknown = [word for word in answers if word not in by_name]
    if unknown:
        raise argparse.ArgumentTypeError("answers are yes, no, cancel or ok, not %s" % unknown)
    return [by_name[word] for word in answers]


def recorded_boxes(step, codepage):
    """The boxes of one driver step as plain data, the texts decoded."""
    decode = lambda data: data.decode(codepage, errors="backslashreplace").replace("\r", "\n")
    name = lambda ident: ANSWER_NAMES.get(ident, "none" if ident is None else str(ident))
    return [{"caption": decode(box["caption"]), "icon": box["icon"],
             "buttons": [name(b) for b in box["buttons"]], "default": name(box["default"]),
             "text": decode(box["text"]),
             "answer": "none" if box.get("pressed", "none") == "none"
             else name(int(box["pressed"]))} for box in step.get("boxes", [])]


def entries(prefix, folders):
    """Every file and folder (without a final backslash) under the folders."""
    found = set()
    for folder in folders:
        root = harness.unix_path(prefix, folder)
        for base, dirs, files in os.walk(root):
            for name in dirs + files:
                found.add(folder + os.path.relpath(os.path.join(base, name), root).replace(
                    "/", "\\"))
    return found


def say(text=""):
    print(text, flush=True)


SHOTS = TOOLS + "shots\\"


class Screenshots:
    """Turns the box driver's pictures of one run into numbered PNG files."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.count = 0
        self.listing = []

    def plan_line(self, prefix):
        shots = harness.unix_path(prefix, SHOTS)
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        return "shots %s\n" % SHOTS.encode("ascii").hex()

    def collect(self, prefix, record_text, action):
        for number, line in enumerate(line for line in record_text.splitlines()
                                      if line.startswith("shot ")):
            _, _, _, width, height, path = line.split(" ")
            bmp = harness.unix_path(prefix, bytes.fromhex(path).decode("ascii"))
            self.count += 1
            name = "%02d-%s-%d.png" % (self.count, action, number + 1)
            pictures.write_png(os.path.join(self.folder, name), *pictures.read_bmp(bmp))
            self.listing.append("%s %s %s\n" % (name, width, height))
        with open(os.path.join(self.folder, "boxes.txt"), "w") as listing:
            listing.writelines(self.listing)


def run_driver(env, prefix, home, plan, codepage, shots=None, action=""):
    """Runs the box driver on `plan`, printing its boxes as they come; returns
    the parsed record. With `shots` (Screenshots) the boxes' pictures are
    taken and collected under the name of `action`."""
    if shots:
        plan = shots.plan_line(prefix) + plan
    tools = harness.unix_path(prefix, TOOLS)
    record_path = os.path.join(tools, "record.txt")
    with open(os.path.join(tools, "plan.txt"), "w") as handle:
        handle.write(plan)
    if os.path.exists(record_path):
        os.remove(record_path)
    with open(os.path.join(home, "wine.log"), "ab") as log:
        driver = subprocess.Popen(
            ["wine", TOOLS + "box_driver.exe", TOOLS + "plan.txt", TOOLS + "record.txt"],
            env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
    shown = 0
    while True:
        finished = driver.poll() is not None
        text = open(record_path, "rb").read().decode("ascii") if os.path.exists(
            record_path) else ""
        lines = text.splitlines(keepends=True)
        complete = [line for line in lines if line.endswith("\n")]
        for line in complete[shown:]:
            show_record_line(line.rstrip("\n"), codepage)
        shown = len(complete)
        if finished:
            if shots:
                shots.collect(prefix, text, action)
            return harness.parse_record(text)
        time.sleep(0.1)


def show_record_line(line, codepage):
    words = line.split(" ")
    unhex = lambda word: b"" if word == "-" else bytes.fromhex(word)
    if words[0] == "cmdline":
        say("  command line: " + unhex(words[2]).decode(codepage))
    elif words[0] == "box":
        buttons = []
        for item in ([] if words[6] == "-" else words[6].split(",")):
            ident = item.split(":")[0]
            name = BUTTON_NAMES.get(int(ident.rstrip("*")), ident)
            buttons.append(name + (" (default)" if ident.endswith("*") else ""))
        say("  box: %s, %s; buttons %s" % (unhex(words[3]).decode(codepage),
                                          ICONS.get(words[5], words[5]), ", ".join(buttons)))
        for text_line in unhex(words[4]).decode(codepage).split("\r"):
            say("       | " + text_line)
    elif words[0] == "pressed":
        say("  answer: " + BUTTON_NAMES.get(int(words[3]), words[3])
            if words[3] != "none" else "  answer: (closed)")
    elif words[0] == "closed":
        say("  (answered on the screen)")
    elif words[0] == "exit":
        say("  setup.exe ended with exit code %s after %.1f s" % (
            words[2], int(words[3]) / 1000.0))
    elif words[0] in ("timeout", "stuck", "nostart", "error"):
        say("  driver: " + line)


def tree(prefix, folder):
    root = harness.unix_path(prefix, folder)
    for base, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            say("    %s%s  (%d bytes)" % (folder, os.path.relpath(path, root).replace("/", "\\"),
                                         os.path.getsize(path)))


REGISTRY_TYPES = {1: "REG_SZ", 2: "REG_EXPAND_SZ", 4: "REG_DWORD"}


def entry_values(values, codepage):
    """The key's values by name: name, type (REG_SZ, REG_DWORD, ...) and data
    (the text, or the number in decimal), as setup-check --simulate gives them."""
    out = []
    for name, (kind, data) in sorted((values or {}).items()):
        if kind == 4 and len(data) == 4:
            shown = str(int.from_bytes(data, "little"))
        else:
            shown = data.rstrip(b"\0").decode(codepage, errors="backslashreplace")
        out.append({"name": name.decode(codepage), "type": REGISTRY_TYPES.get(kind, str(kind)),
                    "data": shown})
    return out


def show_key(registry, key, codepage):
    values = registry.get(("HKLM", key.encode(codepage)))
    # setup.exe is a 32-bit program: in the 64-bit prefix, as on 64-bit
    # Windows, what it writes under HKLM\Software is kept in
    # Software\WOW6432Node, where regedit shows it.
    shown = "Software\\WOW6432Node\\" + key[len("Software\\"):] \
        if key.lower().startswith("software\\") else key
    say("  HKLM\\" + shown + (":" if values else ": absent"))
    for value in entry_values(values, codepage):
        say("    %s = %s%s" % (value["name"], value["data"],
                               "" if value["type"] == "REG_SZ" else "  (%s)" % value["type"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder of setup.exe")
    parser.add_argument("--plugin", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples",
        "sample-plugin"))
    parser.add_argument("--interactive", action="store_true", help="answer the boxes yourself")
    parser.add_argument("--lang", choices=sorted(harness.LANGUAGES), default="en")
    parser.add_argument("--screenshots", metavar="DIR", help="save a PNG of each box in DIR")
    parser.add_argument("--record", metavar="FILE", help="write what was seen to FILE as JSON")
    parser.add_argument("--answers", type=parse_answers, default=parse_answers(DEFAULT_ANSWERS),
                        help="the answers to the boxes in order (default %s)" % DEFAULT_ANSWERS)
    parser.add_argument("--work", metavar="DIR", help="the folder of the throwaway prefix")
    options = parser.parse_args()
    if options.interactive and not os.environ.get("DISPLAY"):
        sys.exit("--interactive needs a display (DISPLAY is not set)")

    build = os.path.abspath(options.build)
    harness_build = os.path.join(build, "tests", "windows", "harness")
    paths = harness.Paths(os.path.join(harness_build, "work"),
                          os.path.join(harness_build, "programs"),
                          os.path.join(build, "setup.exe"))
    codepage = harness.LANGUAGES[options.lang][1]
    say("== Preparing a throwaway Wine prefix")
    harness.prepare_template(paths)
    demo = os.path.abspath(options.work) if options.work else os.path.join(build, "demo")
    prefix, home = os.path.join(demo, "prefix"), os.path.join(demo, "home")
    shutil.rmtree(demo, ignore_errors=True)
    harness.clone_template(paths, prefix)
    os.makedirs(home)
    user_folder, user = harness.prefix_user_folder(prefix)
    places = {"host": HOST, "data": harness.DATA, "source": SOURCE, "tools": TOOLS,
              "desktop": "C:\\users\\%s\\Desktop\\" % user}
    inf_name = [n for n in os.listdir(options.plugin) if n.lower().endswith(".inf")][0]
    base = inf_name[:-4]
    inf = harness.parse_inf(open(os.path.join(options.plugin, inf_name), "rb").read())
    key = inf["general"]["uninstallkey"].decode(codepage)
    world = {"plugin": {"base": base, "folder": options.plugin}, "running": "now"}
    harness.build_world(paths, prefix, places, {"world": world}, codepage)
    with contextlib.ExitStack() as stack:
        display = (os.environ["DISPLAY"] if options.interactive
                   else stack.enter_context(harness.private_display(demo)))
        env = harness.wine_env(prefix, home, display, options.lang)
        try:
            result = {"language": options.lang, "hostFolder": HOST, "sourceFolder": SOURCE}
            status = demonstrate(options, env, prefix, home, places, world, base, key, codepage,
                                 result)
            if options.record:
                with open(options.record, "w", encoding="utf-8") as handle:
                    json.dump(result, handle, ensure_ascii=False, indent=1)
            return status
        finally:
            harness.stop_server(env)


def demonstrate(options, env, prefix, home, places, world, base, key, codepage, result):
    """Runs and shows the demonstration; fills `result` with what was seen."""
    entry = UNINSTALL_ROOT + key
    shots = Screenshots(options.screenshots) if options.screenshots else None
    say("  prefix %s (%s)" % (os.path.relpath(prefix), harness.prefix_arch(prefix)))
    say("  Tavik (a stand-in) in %s, registered and running; the plug-in in %s" % (HOST, SOURCE))

    person = [-1]
    timeout = 3600 * 1000 if options.interactive else harness.STEP_TIMEOUT_MS
    say()
    say("== Installing %s" % base)
    steps = [{"args": base, "timeout_ms": timeout, "boxes": [{"answer": a} for a in (
        person if options.interactive else options.answers[:INSTALL_BOXES])]}]
    plan = harness.make_plan({"world": world, "steps": steps,
                              "after": {"registry": {("HKLM", entry): None}}}, places, codepage)
    run, errors, registry = run_driver(env, prefix, home, plan, codepage, shots, "install")
    result["install"] = {"boxes": recorded_boxes(run.get(0, {}), codepage), "errors": errors}

    say()
    say("== What was installed and registered")
    host_inf = harness.unix_path(prefix, HOST + base + ".inf")
    records = []
    if os.path.exists(host_inf):
        values = harness.parse_inf(open(host_inf, "rb").read()).get("delfiles", {})
        records = [values[k].decode(codepage) for k in sorted(values, key=int)]
    for folder in (HOST + "PlugIns\\", harness.DATA + "PlugIns\\"):
        if os.path.isdir(harness.unix_path(prefix, folder)):
            tree(prefix, folder)
    for name in ("setup.exe", base + ".inf"):
        if os.path.exists(harness.unix_path(prefix, HOST + name)):
            say("    %s%s  (copy left for the uninstallation)" % (HOST, name))
    say("  records in %s%s.inf [DelFiles]:" % (HOST, base))
    for number, record in enumerate(records):
        say("    %d=%s" % (number, record))
    show_key(registry, entry, codepage)
    values = registry.get(("HKLM", entry.encode(codepage))) or {}
    result["records"] = records
    result["entryValues"] = entry_values(values, codepage)
    for name in ("DisplayName", "UninstallString"):
        data = values.get(name.encode("ascii"))
        result[name[0].lower() + name[1:]] = data[1].decode(codepage) if data else None
    for line in harness.log_lines(prefix, "shell-opens.log", codepage):
        say("  opened by the shell: " + line.decode(codepage))
    started = [line for line in harness.log_lines(prefix, "tavik.log", codepage)
               if line == b"start"]
    say("  Tavik started again afterwards: " + ("yes" if started else "no"))

    say()
    say("== Uninstalling with the registered command")
    steps = [{"uninstall": key, "cwd": HOST, "timeout_ms": timeout,
              "boxes": [{"answer": a} for a in (
                  person if options.interactive else options.answers[INSTALL_BOXES:])]}]
    plan = harness.make_plan({"world": {"plugin": world["plugin"], "tavik": False},
                              "steps": steps, "after": {"registry": {("HKLM", entry): None}}},
                             places, codepage)
    # The world stays: only the plan's registry dump and the uninstall run.
    plan = "\n".join(line for line in plan.splitlines()
                     if not line.startswith("regdel")) + "\n"
    watched = [HOST, harness.DATA, SOURCE, places["desktop"]]
    before = entries(prefix, watched)
    run, errors, registry = run_driver(env, prefix, home, plan, codepage, shots, "uninstall")
    result["uninstall"] = {"boxes": recorded_boxes(run.get(0, {}), codepage), "errors": errors,
                           "entryLeft": registry.get(("HKLM", entry.encode(codepage))) is not None}
    # Sorted: the folders show what is gone, not in which order it went.
    removed = before - entries(prefix, watched)
    if values and not result["uninstall"]["entryLeft"]:
        removed.add("HKLM\\" + entry)
    result["removed"] = sorted(removed)
    if shots:
        say("  %d pictures of the boxes in %s" % (shots.count, shots.folder))

    say()
    say("== What is left")
    left = 0
    for record in records:
        there = os.path.exists(harness.unix_path(prefix, record))
        left += there
        say("  %-60s %s" % (record, "STILL THERE" if there else "gone"))
    for name, expected in ((base + ".inf", False), ("setup.exe", True)):
        there = os.path.exists(harness.unix_path(prefix, HOST + name))
        left += there and not expected
        say("  %-60s %s" % (HOST + name, "kept" if there else "gone"))
    show_key(registry, entry, codepage)
    left += registry.get(("HKLM", entry.encode(codepage))) is not None
    say()
    if not records:
        say("Nothing was recorded: the installation did not complete.")
        return 1
    say("Everything recorded is gone." if not left else "%d recorded item(s) left." % left)
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
