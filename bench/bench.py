#!/usr/bin/env python3
"""The benchmark of setup.exe under Wine (run by scripts/bench.sh, inside the
Wine session of tests/windows/wine-session.sh). It builds its worlds with the
harness's helpers (harness.build_world, the box driver's registry plan) in the
session's prefix, times the runs with bench_driver.exe and prints a table:

(a) start-up: process start to setup.exe's first message box (a description
    file without UninstallKey: MsgAbort), minus the fixed pauses before it,
    against box_only.exe, a program that only shows one box;
(b) install: the answer Yes at MsgConfirmInstall to the appearance of
    MsgInstallDone, for plug-ins of 1, 10 and 100 files of 100 KiB, minus the
    fixed pauses of that run, against plain_copy.exe copying the same files
    with CopyFileA, timed the same way (Yes to its final box);
(c) the peak memory of each program, as GetProcessMemoryInfo reports it to the
    driver while the process runs.

  bench.py --build BUILD_DIR --programs BENCH_PROGRAMS [--results FILE]
           [--sizes 1,10,100] [--start-runs N]

WINEPREFIX and HOME must be set (the Wine session does) and lie inside
BUILD_DIR, and DISPLAY must name the session's display: nothing outside
BUILD_DIR is touched. Python 3 standard library only."""

import argparse
import datetime
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows", "harness"))

import harness  # noqa: E402
from harness import HOST, SOURCE, TOOLS  # noqa: E402
from messages import NO, OK, YES, expected_box  # noqa: E402

BASE = "bench"                 # the benchmark plug-in: bench.inf
ABORT_BASE = "noentry"         # a description file without UninstallKey
NAME = "Bench Plug-In"
FILE_SIZE = 100 * 1024
COPY_DESTINATION = "C:\\bench copy\\"    # plain_copy.exe's runs go into run0, run1, ...
REPEATS = {1: 5, 10: 3, 100: 1}  # install runs per plug-in size (medians)
COPIES_PER_WORLD = 3             # plain_copy.exe runs after each install run
BENCH_PROGRAMS = ("bench_driver.exe", "box_only.exe", "plain_copy.exe")

# The pauses the program makes after each description-file access
# (src/description/description_file.cpp), in milliseconds.
GENERAL_READ = 200
FILES_READ = 500
DELETE_READ = 500
DELFILES_WRITE = 500
DELFILES_DELETE = 500
DELFILES_READ = 300


def pauses_before_first_box():
    """setup.exe noentry: General/Name is read, then General/UninstallKey,
    which is blank, so MsgAbort follows at once (src/driver/setup_driver.cpp)."""
    return 2 * GENERAL_READ


def pause_count_of_install(files):
    """The number of pauses that pauses_of_install adds up."""
    return 1 + 2 * files + 4


def pauses_of_install(files):
    """From the answer Yes to MsgInstallDone, for `files` listed files, no
    readme, no Delete section, a fresh description file (no DelFiles keys),
    only Tavik's own PlugIns folder, Tavik not running:"""
    return (0                                   # no Tavik window: no polling, no 5 s wait
            + FILES_READ                        # already-installed test: Files "0", host folder
            + files * (FILES_READ + DELFILES_WRITE)  # per file: its Files key, its record
            + FILES_READ                        # the closing read: Files key n, blank
            + DELETE_READ                       # Delete "0", blank: no further records
            + DELFILES_DELETE                   # the list end: DelFiles key n deleted
            + DELFILES_READ)                    # DelFiles key n+1 read, blank: no stale keys


def say(text=""):
    print(text, flush=True)


# ------------------------------------------------------------ wine commands

def wine(env, arguments, log_path, seconds):
    """One Wine command under `timeout`, its output in a file; the exit code."""
    with open(log_path, "ab") as log:
        return subprocess.run(["timeout", "-k", "10", str(int(seconds)), "wine"] + arguments,
                              env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                              timeout=seconds + 30).returncode


def run_driver(env, prefix, home, plan, seconds, keep=None):
    """Runs bench_driver.exe on `plan`; returns the parsed record."""
    tools = harness.unix_path(prefix, TOOLS)
    plan_path, record_path = os.path.join(tools, "bench-plan.txt"), os.path.join(
        tools, "bench-record.txt")
    with open(plan_path, "w") as handle:
        handle.write(plan)
    if os.path.exists(record_path):
        os.remove(record_path)
    status = wine(env, [TOOLS + "bench_driver.exe", TOOLS + "bench-plan.txt",
                        TOOLS + "bench-record.txt"], os.path.join(home, "wine.log"), seconds)
    text = open(record_path).read() if os.path.exists(record_path) else ""
    if keep:
        os.makedirs(os.path.dirname(keep), exist_ok=True)
        with open(keep, "w") as handle:
            handle.write(plan + "----\n" + text)
    if status != 0 or not text.endswith("done\n"):
        raise RuntimeError("bench_driver ended with %r; see %s" % (
            status, os.path.join(home, "wine.log")))
    return parse_record(text)


def parse_record(text):
    steps, sleeps = {}, []
    unhex = lambda word: b"" if word == "-" else bytes.fromhex(word)
    for line in text.splitlines():
        words = line.split(" ")
        if words[0] in ("box", "pressed", "exit", "timeout", "nostart", "memory"):
            step = steps.setdefault(int(words[1]), {"boxes": [], "exit": None})
        if words[0] == "box":
            step["boxes"].append({"from_start": int(words[3]) / 1000.0,
                                  "from_press": int(words[4]) / 1000.0,
                                  "caption": unhex(words[5]), "text": unhex(words[6])})
        elif words[0] == "exit":
            step["exit"] = int(words[2])
        elif words[0] in ("timeout", "nostart"):
            step["error"] = line
        elif words[0] == "memory":
            step["memory"] = (int(words[2]), int(words[3]), int(words[4]))
        elif words[0] == "sleep":
            sleeps.append((int(words[1]), int(words[2]), int(words[3]) / 1000.0))
        elif words[0] == "error":
            raise RuntimeError("bench_driver: " + line)
    return steps, sleeps


def plan_run(command, folder, answers, timeout_ms, codepage):
    h = lambda text: harness.hexed(text, codepage)
    return "\n".join(["run %d %s %s" % (timeout_ms, h(command), h(folder))]
                     + ["press %d" % a for a in answers] + ["end"]) + "\n"


# ---------------------------------------------------------------- the world

def plugin(files):
    names = ["file%03d.bin" % i for i in range(files)]
    generator = random.Random(files)
    contents = {name: generator.randbytes(FILE_SIZE) for name in names}
    contents[ABORT_BASE + ".inf"] = harness.inf_text({"General": {"Name": NAME}})
    return names, {"base": BASE,
                   "inf": {"General": {"Name": NAME, "UninstallKey": "TavikSetupBench"},
                           "Files": names},
                   "files": contents}


def make_world(paths, prefix, places, programs, files, codepage):
    """A fresh world: Tavik's folder with its PlugIns folder, the plug-in
    source folder (setup.exe, bench.inf, the files), the tools; the copier's
    list and an empty destination folder."""
    names, description = plugin(files)
    world = {"plugin": description}
    harness.build_world(paths, prefix, places, {"world": world}, codepage)
    tools = harness.unix_path(prefix, TOOLS)
    for name in BENCH_PROGRAMS:
        shutil.copy2(os.path.join(programs, name), tools)
    with open(os.path.join(tools, "copy-list.txt"), "w") as handle:
        handle.write("\r\n".join(names) + "\r\n")
    destination = harness.unix_path(prefix, COPY_DESTINATION)
    shutil.rmtree(destination, ignore_errors=True)
    for run in range(COPIES_PER_WORLD):
        os.makedirs(os.path.join(destination, "run%d" % run))
    return names, world


def real_profile_folders(prefix):
    """The prefix's profile folders are links into HOME after wineboot; the
    harness's world set-up wants real folders (as its template prefix has)."""
    user_folder, user = harness.prefix_user_folder(prefix)
    for name in os.listdir(user_folder):
        path = os.path.join(user_folder, name)
        if os.path.islink(path):
            os.unlink(path)
            os.mkdir(path)
    return user


def check_files(prefix, folder, names):
    for name in names:
        path = harness.unix_path(prefix, folder + name)
        if not os.path.isfile(path) or os.path.getsize(path) != FILE_SIZE:
            raise RuntimeError("%s%s was not copied" % (folder, name))


def check_box(box, message_id, values, codepage):
    want = expected_box({"id": message_id, "values": values}, False)
    if box["text"] != want["text"].encode(codepage):
        raise RuntimeError("expected %s, got the box %r" % (message_id, box["text"]))


# ---------------------------------------------------------------- the runs

def measure_start(env, prefix, home, runs, codepage, records):
    """(a): the first box of setup.exe (MsgAbort) and of box_only.exe, from
    their process start, alternating; one warm-up run of each first. Also
    times Sleep, whose overshoot adds to every pause of setup.exe."""
    setup = plan_run('"%ssetup.exe" %s' % (SOURCE, ABORT_BASE), SOURCE, [OK], 30000, codepage)
    box = plan_run('"%sbox_only.exe"' % TOOLS, SOURCE, [OK], 30000, codepage)
    plan = "sleep 8 250\n" + setup + box + (setup + box) * runs
    steps, sleeps = run_driver(env, prefix, home, plan, 60 + 10 * runs,
                               os.path.join(records, "start.txt"))
    setup_ms, box_ms, setup_memory, box_memory = [], [], [], []
    for number in range(2, 2 + 2 * runs):
        step = steps[number]
        if step.get("error") or step["exit"] != 0 or len(step["boxes"]) != 1:
            raise RuntimeError("start-up run %d: %r" % (number, step))
        if number % 2 == 0:
            check_box(step["boxes"][0], "MsgAbort", [], codepage)
            setup_ms.append(step["boxes"][0]["from_start"])
            setup_memory.append(step["memory"])
        else:
            box_ms.append(step["boxes"][0]["from_start"])
            box_memory.append(step["memory"])
    count, each, total = sleeps[0]
    return {"setup": setup_ms, "box": box_ms, "setup_memory": setup_memory,
            "box_memory": box_memory, "sleep_overshoot": total / count - each}


def measure_install(paths, env, prefix, home, places, programs, files, runs, codepage, records):
    """(b): per run a fresh world, setup.exe bench (Yes, then No at
    MsgInstallDone: Tavik is not started, there is no readme), then
    plain_copy.exe over the same files, COPIES_PER_WORLD times, each into an
    empty folder of its own."""
    fixed = pauses_of_install(files)
    result = {"setup": [], "copy": [], "setup_memory": [], "copy_memory": [], "fixed": fixed}
    for run in range(runs):
        names, _ = make_world(paths, prefix, places, programs, files, codepage)
        timeout_ms = fixed + 60000
        plan = plan_run('"%ssetup.exe" %s' % (SOURCE, BASE), SOURCE, [YES, NO], timeout_ms,
                        codepage)
        for copy in range(COPIES_PER_WORLD):
            # Folders without their final backslash: it would escape the closing quote.
            plan += plan_run('"%splain_copy.exe" "%scopy-list.txt" "%s" "%srun%d"' % (
                TOOLS, TOOLS, SOURCE.rstrip("\\"), COPY_DESTINATION, copy), SOURCE, [YES, NO],
                60000, codepage)
        steps, _ = run_driver(env, prefix, home, plan,
                              (timeout_ms + 60000 * COPIES_PER_WORLD) / 1000 + 30,
                              os.path.join(records, "install-%d-%d.txt" % (files, run)))
        for number in range(1 + COPIES_PER_WORLD):
            step = steps.get(number, {})
            if step.get("error") or step.get("exit") != 0 or len(step["boxes"]) != 2:
                raise RuntimeError("install run of %d files, step %d: %r" % (files, number, step))
        setup, copies = steps[0], [steps[1 + copy] for copy in range(COPIES_PER_WORLD)]
        check_box(setup["boxes"][0], "MsgConfirmInstall", [NAME], codepage)
        check_box(setup["boxes"][1], "MsgInstallDone", [], codepage)
        check_files(prefix, HOST + "PlugIns\\", names)
        for copy, step in enumerate(copies):
            if step["boxes"][1]["text"] != b"Copied %d files" % files:
                raise RuntimeError("plain_copy: %r" % step["boxes"][1]["text"])
            check_files(prefix, COPY_DESTINATION + "run%d\\" % copy, names)
            result["copy"].append(step["boxes"][1]["from_press"])
            result["copy_memory"].append(step["memory"])
        result["setup"].append(setup["boxes"][1]["from_press"])
        result["setup_memory"].append(setup["memory"])
        say("  %3d files, run %d: setup %.1f ms (fixed %d ms); plain copy %s ms" % (
            files, run + 1, result["setup"][-1], fixed,
            ", ".join("%.1f" % step["boxes"][1]["from_press"] for step in copies)))
    return result


# ---------------------------------------------------------------- the table

def mib(value):
    return "%.1f MiB" % (value / 1048576.0)


def table(start, installs, start_runs, loads):
    median = statistics.median
    lines = ["Tavik plug-in setup benchmark, under %s, %s" % (
        subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip(),
        datetime.datetime.now().strftime("%Y-%m-%d %H:%M")),
        "(%d processors; load average %.1f at the start, %.1f at the end: other work on the"
        % (os.cpu_count() or 1, loads[0], loads[1]),
        "machine shows in every figure)", ""]
    fixed = pauses_before_first_box()
    setup_ms, box_ms = median(start["setup"]), median(start["box"])
    lines += [
        "(a) Start-up: process start -> first message box (%d runs each, alternating)"
        % start_runs,
        "    %-44s %9s %9s" % ("", "median", "fastest"),
        "    %-44s %6.1f ms %6.1f ms" % ("setup.exe noentry (MsgAbort), measured", setup_ms,
                                        min(start["setup"])),
        "    %-44s %6d ms %6d ms" % ("  fixed pauses before the box (2 x 200 ms)", fixed, fixed),
        "    %-44s %6.1f ms %6.1f ms" % ("  remainder", setup_ms - fixed,
                                        min(start["setup"]) - fixed),
        "    %-44s %6.1f ms %6.1f ms" % ("box_only.exe (one message box)", box_ms,
                                        min(start["box"])),
        "    %-44s %9.2f %9.2f" % ("ratio remainder / box_only", (setup_ms - fixed) / box_ms,
                                  (min(start["setup"]) - fixed) / min(start["box"])),
        "",
        "(b) Install: answer Yes -> MsgInstallDone, minus the fixed pauses (medians;",
        "    plain_copy.exe: answer Yes -> its final box, %d runs per setup.exe run)" % (
            COPIES_PER_WORLD),
        "    %5s %4s %11s %10s %11s %10s %11s %7s" % (
            "files", "runs", "measured", "fixed", "remainder", "overshoot", "plain copy",
            "ratio")]
    overshoot = start["sleep_overshoot"]
    for files, result in installs.items():
        measured, copy = median(result["setup"]), median(result["copy"])
        remainder = measured - result["fixed"]
        lines.append("    %5d %4d %8.1f ms %7d ms %8.1f ms %7.1f ms %8.1f ms %7.2f" % (
            files, len(result["setup"]), measured, result["fixed"], remainder,
            overshoot * pause_count_of_install(files), copy, remainder / copy))
    if any(median(r["setup"]) < r["fixed"] for r in installs.values()) or setup_ms < fixed:
        lines.append("    WARNING: a run took less than its fixed pauses: the program's pauses"
                     " are no longer the ones counted here")
    lines += [
        "    fixed = 500 (Files \"0\", already-installed test) + n x (500 Files read + 500",
        "    DelFiles write) + 500 (closing Files read) + 500 (Delete \"0\") + 500 (DelFiles",
        "    key n deleted) + 300 (DelFiles key n+1 read) = 1000 n + 2300 ms",
        "    ratio = remainder / plain copy. overshoot: the part of the remainder that is",
        "    Sleep's lateness, %.2f ms per call here (timed by bench_driver.exe) times" % overshoot,
        "    the 2 n + 5 pauses.",
        "",
        "(c) Peak memory: GetProcessMemoryInfo of the running process, read by",
        "    bench_driver.exe every 20 ms and at each box; the largest value over the",
        "    runs. Wine answers it from the process's /proc status: PeakWorkingSetSize",
        "    is VmHWM (the peak resident size, Wine's own libraries included),",
        "    PeakPagefileUsage the anonymous resident memory at the sample (RssAnon).",
        "    %-34s %20s %19s" % ("program and run", "PeakWorkingSetSize", "PeakPagefileUsage")]
    rows = [("setup.exe, start-up to MsgAbort", start["setup_memory"]),
            ("box_only.exe", start["box_memory"])]
    for files, result in installs.items():
        rows.append(("setup.exe, install of %d files" % files, result["setup_memory"]))
    for files, result in installs.items():
        rows.append(("plain_copy.exe, %d files" % files, result["copy_memory"]))
    for label, samples in rows:
        lines.append("    %-34s %20s %19s" % (label, mib(max(s[0] for s in samples)),
                                              mib(max(s[1] for s in samples))))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder of setup.exe")
    parser.add_argument("--programs", required=True, help="the folder of the bench programs")
    parser.add_argument("--results", help="the table's file (default BUILD/bench-results.txt)")
    parser.add_argument("--sizes", default="1,10,100", help="plug-in sizes in files")
    parser.add_argument("--start-runs", type=int, default=11)
    options = parser.parse_args()

    build = os.path.abspath(options.build)
    prefix, home = os.environ.get("WINEPREFIX", ""), os.environ.get("HOME", "")
    for name, folder in (("WINEPREFIX", prefix), ("HOME", home)):
        if not folder or not os.path.abspath(folder).startswith(build + os.sep):
            sys.exit("%s must lie inside %s (start the Wine session first)" % (name, build))
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY is not set (start the Wine session first)")
    if harness.prefix_arch(prefix) != harness.WINE_ARCH:
        sys.exit("%s is not a %s prefix (start the Wine session first)"
                 % (prefix, harness.WINE_ARCH))
    harness_build = os.path.join(build, "tests", "windows", "harness")
    paths = harness.Paths(os.path.join(build, "bench", "work"),
                          os.path.join(harness_build, "programs"),
                          os.path.join(build, "setup.exe"))
    programs = os.path.abspath(options.programs)
    records = os.path.join(build, "bench", "records")
    shutil.rmtree(records, ignore_errors=True)
    codepage = harness.LANGUAGES["en"][1]
    env = harness.wine_env(prefix, home, os.environ["DISPLAY"], "en")
    user = real_profile_folders(prefix)
    places = {"host": HOST, "data": harness.DATA, "source": SOURCE, "tools": TOOLS,
              "desktop": "C:\\users\\%s\\Desktop\\" % user}
    sizes = [int(size) for size in options.sizes.split(",")]
    started = time.monotonic()
    load_at_start = os.getloadavg()[0]

    say("== World: Tavik registered (32-bit view), its PlugIns folder, the plug-in source")
    _, world = make_world(paths, prefix, places, programs, 1, codepage)
    registry = harness.make_plan({"world": world, "steps": [], "after": {}}, places, codepage)
    tools = harness.unix_path(prefix, TOOLS)
    with open(os.path.join(tools, "plan.txt"), "w") as handle:
        handle.write(registry)
    status = wine(env, [TOOLS + "box_driver.exe", TOOLS + "plan.txt", TOOLS + "record.txt"],
                  os.path.join(home, "wine.log"), 120)
    if status != 0:
        sys.exit("box_driver.exe (registry set-up) ended with %r" % status)

    say("== (a) Start-up to the first message box, %d runs each" % options.start_runs)
    start = measure_start(env, prefix, home, options.start_runs, codepage, records)
    say("  setup.exe %s ms; box_only.exe %s ms" % (
        ", ".join("%.0f" % v for v in start["setup"]), ", ".join("%.0f" % v for v in start["box"])))

    say("== (b) Installations of 100 KiB files")
    installs = {}
    for files in sizes:
        installs[files] = measure_install(paths, env, prefix, home, places, programs, files,
                                          REPEATS.get(files, 1), codepage, records)
    harness.stop_server(env)

    text = table(start, installs, options.start_runs, (load_at_start, os.getloadavg()[0]))
    results = options.results or os.path.join(build, "bench-results.txt")
    with open(results, "w") as handle:
        handle.write(text)
    say()
    say(text.rstrip("\n"))
    say()
    say("Written to %s (%.0f s; the runs' records in %s)" % (
        os.path.relpath(results), time.monotonic() - started, os.path.relpath(records)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
