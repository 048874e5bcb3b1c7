#!/usr/bin/env python3
"""The demonstration and the dry run tell the same story: runs the real
setup.exe under Wine on a package (tests/windows/harness/demo.py, a stand-in
Tavik running) and `setup-check --simulate --format json` on the same
package, machine and answers, with the simulated Tavik and package folders
set to the demonstration's, and compares the boxes of the installation and of
the uninstallation (caption, icon, buttons, default button, text, answer, in
order), the removal records, the uninstall entry's name, command and every
value with its type (the install date by its form only), and what the
uninstallation removed. The fixed pauses are not compared. Prints every
difference and exits 1 when there is one.

  demo_matches_simulation.py --build BUILD_DIR --work DIR --setup-check EXE
      [--emulator wine] [--lang en|ja] [--plugin FOLDER] [--answers LIST]
      [--simulation-answers LIST]

--simulation-answers gives the dry run other answers than the demonstration
(by default the same): a way to see the comparison fail."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "harness", "demo.py")
SOURCE_ROOT = os.path.join(HERE, "..", "..", "..")
# The fields of a box that both forms report.
BOX_FIELDS = ("caption", "icon", "buttons", "default", "text", "answer")


def boxes(run):
    return [{field: box[field] for field in BOX_FIELDS} for box in (run or {}).get("boxes", [])]


def simulated_removals(simulation):
    """What the dry run's uninstallation removed, as the demonstration lists
    it: files and folders, and the registry keys as HKLM\\KEY, sorted."""
    removed = set(simulation["removed"])
    for change in (simulation["uninstall"] or {}).get("changes", []):
        if change["kind"] == "registry key deleted":
            removed.add(change["root"] + "\\" + change["path"])
    return sorted(removed)


def entry_values(values):
    """The entry's values by name; the day of the run stands as its form."""
    out = []
    for value in sorted(values or [], key=lambda v: v["name"].lower()):
        value = dict(value)
        if value["name"] == "InstallDate" and re.fullmatch(r"\d{8}", value["data"]):
            value["data"] = "YYYYMMDD"
        out.append(value)
    return out


def story(seen, removed):
    return {"folders": [seen["hostFolder"], seen["sourceFolder"]],
            "installation boxes": boxes(seen["install"]),
            "removal records": seen["records"],
            "uninstall entry DisplayName": seen["displayName"],
            "uninstall entry UninstallString": seen["uninstallString"],
            "uninstall entry values": entry_values(seen.get("entryValues")),
            "uninstallation boxes": boxes(seen["uninstall"]),
            "removed by the uninstallation": removed}


def show(value):
    return json.dumps(value, ensure_ascii=False)


def differences(demo, simulation):
    """One line per difference between the two stories, naming the part."""
    lines = []
    for part, real in demo.items():
        simulated = simulation[part]
        if real == simulated:
            continue
        if isinstance(real, list) and isinstance(simulated, list):
            for index in range(max(len(real), len(simulated))):
                a = real[index] if index < len(real) else "(nothing)"
                b = simulated[index] if index < len(simulated) else "(nothing)"
                if a != b:
                    lines.append("%s #%d:\n  setup.exe:    %s\n  setup-check:  %s"
                                 % (part, index + 1, show(a), show(b)))
        else:
            lines.append("%s:\n  setup.exe:    %s\n  setup-check:  %s"
                         % (part, show(real), show(simulated)))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--setup-check", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--lang", default="en", choices=("en", "ja"))
    parser.add_argument("--plugin", default=os.path.join(SOURCE_ROOT, "examples", "sample-plugin"))
    parser.add_argument("--answers", default="yes,yes,yes,yes,ok")
    parser.add_argument("--simulation-answers")
    options = parser.parse_args()
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    record = os.path.join(work, "demo.json")
    with open(os.path.join(work, "demo.log"), "w") as log:
        demo = subprocess.run(
            [sys.executable, DEMO, "--build", options.build, "--plugin", options.plugin,
             "--lang", options.lang, "--answers", options.answers, "--record", record,
             "--work", os.path.join(work, "demo")],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    if not os.path.exists(record):
        sys.exit("fault: the demonstration recorded nothing (exit %d), see %s"
                 % (demo.returncode, log.name))
    with open(record, encoding="utf-8") as handle:
        seen = json.load(handle)
    faults = ["the demonstration: " + error
              for error in seen["install"]["errors"] + seen["uninstall"]["errors"]]

    # The same machine: Tavik in the demonstration's folder, running and
    # closing when asked, its PlugIns folder and no data folder; the package
    # started from the demonstration's folder.
    command = ([options.emulator] if options.emulator else []) + [
        os.path.abspath(options.setup_check), "--simulate", "--format", "json", "--lang", options.lang,
        "--tavik-running", "--tavik-folder", seen["hostFolder"],
        "--package-folder", seen["sourceFolder"],
        "--answers", options.simulation_answers or options.answers,
        os.path.basename(os.path.abspath(options.plugin))]
    # Named from its parent folder: a relative path is the same under Wine.
    checked = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             stdin=subprocess.DEVNULL,
                             cwd=os.path.dirname(os.path.abspath(options.plugin)))
    with open(os.path.join(work, "simulation.json"), "wb") as handle:
        handle.write(checked.stdout)
    try:
        simulation = json.loads(checked.stdout.decode("utf-8"))
    except ValueError as error:
        sys.exit("fault: setup-check gave no JSON (exit %d, %s): %s"
                 % (checked.returncode, error, checked.stderr.decode("utf-8", "replace")))

    real = story(seen, seen["removed"])
    simulated = story(simulation, simulated_removals(simulation))
    faults += differences(real, simulated)
    if not real["installation boxes"] or not real["removed by the uninstallation"]:
        faults.append("the demonstration showed no installation boxes or removed nothing")
    for fault in faults:
        print("fault: " + fault)
    if faults:
        print("(the two records: %s and %s)" % (record, handle.name))
        return 1
    print("setup.exe under Wine and setup-check --simulate agree (%s): %d + %d boxes, "
          "%d records, the entry, %d removals"
          % (options.lang, len(real["installation boxes"]), len(real["uninstallation boxes"]),
             len(real["removal records"]), len(real["removed by the uninstallation"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
