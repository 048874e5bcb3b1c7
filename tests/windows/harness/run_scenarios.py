#!/usr/bin/env python3
"""Runs the scenarios of scenarios.py against a built setup.exe under Wine and
reports each as passed or failed, with the expected and the actual box or
world item for a failure. Exits 1 when any scenario fails.

  run_scenarios.py --list
  run_scenarios.py --work DIR --programs DIR --setup EXE --prepare
  run_scenarios.py --work DIR --programs DIR --setup EXE [-j N] [NAME ...]

--programs holds the harness programs (box_driver.exe, tavik.exe,
shell_recorder.exe); --work is a scratch folder under the build folder for the
prefixes and the records of each run. Each run has an Xvfb display of its own."""

import argparse
import concurrent.futures
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from scenarios import SCENARIOS  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true", help="print the scenario names")
    parser.add_argument("--prepare", action="store_true", help="make the template prefix")
    parser.add_argument("--work")
    parser.add_argument("--programs")
    parser.add_argument("--setup")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()

    names = [s["name"] for s in SCENARIOS]
    if len(set(names)) != len(names):
        sys.exit("duplicate scenario names")
    if options.list:
        print("\n".join(names))
        return 0
    if not (options.work and options.programs and options.setup):
        parser.error("--work, --programs and --setup are needed")
    paths = harness.Paths(options.work, options.programs, options.setup)
    if options.prepare:
        harness.prepare_template(paths)
        print("template prefix ready:", paths.template)
        return 0

    unknown = set(options.names) - set(names)
    if unknown:
        sys.exit("unknown scenarios: " + ", ".join(sorted(unknown)))
    chosen = [s for s in SCENARIOS if not options.names or s["name"] in options.names]
    harness.prepare_template(paths)

    started = time.monotonic()
    failed = []

    def one(scenario):
        records = os.path.join(paths.work, "records", scenario["name"])
        try:
            return harness.run_scenario(paths, scenario, records)
        except Exception as error:  # a broken world is a failed scenario, not a crash
            return ["harness error: %r" % error], 0.0, {}

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(options.jobs, 1)) as pool:
        futures = {pool.submit(one, s): s for s in chosen}
        for future in concurrent.futures.as_completed(futures):
            scenario = futures[future]
            problems, seconds, _ = future.result()
            status = "FAIL" if problems else "ok"
            print("%-4s %-30s %5.1f s" % (status, scenario["name"], seconds), flush=True)
            for problem in problems:
                print("     " + problem.replace("\n", "\n     "), flush=True)
            if problems:
                failed.append(scenario["name"])
    print("%d scenarios, %d failed, %.1f s" % (len(chosen), len(failed),
                                                 time.monotonic() - started))
    if failed:
        print("failed: " + " ".join(sorted(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
