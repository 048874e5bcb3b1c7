#!/usr/bin/env python3
"""check_sarif_tools.py TOOLS SETUP_CHECK SOURCE_DIR [EMULATOR...]: the SARIF logs of the
runs of sarif_cases.py, and of a package past code scanning's limits, as
outside tools read them: Microsoft's SARIF Multitool validates each with
the Sarif and Gh rule kinds and finds no error and no warning; sarif-junit
and @security-alert/sarif-to-markdown read each and tell its results. And
what a code scanning upload relies on: run inside the repository, the
files are named from its top (%SRCROOT%); a run that could not check says so
in its invocation and names every folder it could not check; each rule's
help leads to its code's heading in the guide of the log's language; the limits
(25,000 results, 10 MB gzipped) are kept, and the results of the codes left
out add up with the rest to the findings of the JSON document; of many
folders not checked the first are named and then how many more; a finding's
fingerprint stays when lines come before it.

TOOLS is the folder scripts/install-deps.sh installs the tools into
(build/sarif-tools); without them this test fails."""
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
from urllib.parse import quote

import sarif_cases


# The command that runs setup-check: the program, after an emulator (wine)
# when one is given.
RUN = []


def sarif(program, arguments, folder, given=None):
    """The log, the exit status and standard error; setup-check prints a log
    whatever happens, so a run without one fails the test. Under an
    emulator a run that printed nothing at all is tried once more: Wine,
    loaded by the other tests, has been seen to start no program."""
    for _ in range(2):
        done = subprocess.run(RUN + [program, "--format", "sarif"] + arguments, cwd=folder,
                              input=given or b"", stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.stdout or not RUN:
            break
    if not done.stdout.strip():
        sys.exit("fault: %s printed no log (exit status %d): %s" % (
            " ".join(arguments), done.returncode, done.stderr.decode("utf-8", "replace")[-2000:]))
    return done.stdout, done.returncode, done.stderr


def multitool_faults(multitool, path, work):
    out = os.path.join(work, "validation.sarif")
    done = subprocess.run([multitool, "validate", "--rule-kind", "Sarif;Gh", "--level",
                           "Error;Warning", "--log", "ForceOverwrite", "-o", out, path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0 or not os.path.isfile(out):
        return ["the Multitool failed (%d): %s" % (done.returncode, done.stdout[-2000:])]
    with open(out, encoding="utf-8-sig") as f:
        validation = json.load(f)
    faults = []
    for run in validation["runs"]:
        for note in run.get("invocations", [{}])[0].get("toolExecutionNotifications", []):
            if note.get("level") == "error":
                faults.append("the Multitool: %s" % note["message"]["text"])
        for result in run.get("results", []):
            message = result["message"]
            faults.append("%s %s: %s" % (result.get("level", "warning"), result["ruleId"],
                                         (message.get("text") or
                                          json.dumps(message.get("arguments")))[:300]))
    return faults


def reader_faults(tools, path, log, work):
    faults = []
    results = log["runs"][0]["results"]
    junit = os.path.join(work, "junit.xml")
    done = subprocess.run(["node", os.path.join(tools, "consumers", "node_modules", "sarif-junit",
                                                "bin", "sarif-junit.js"), "-i", path, "-o", junit],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0 or not os.path.isfile(junit):
        faults.append("sarif-junit failed (%d): %s" % (done.returncode, done.stdout[-1000:]))
    else:
        with open(junit, encoding="utf-8") as f:
            xml = f.read()
        for rule in {r["ruleId"] for r in results}:
            if rule not in xml:
                faults.append("sarif-junit's report lacks %s" % rule)
    script = ("const {sarifToMarkdown} = require(process.argv[1]);"
              "const log = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));"
              "const runs = sarifToMarkdown({title: 'setup-check', details: true, owner: 'maker',"
              " repo: 'plugin', branch: 'main', sourceRoot: '.'})(log);"
              "process.stdout.write(runs.map(r => r.body).join('\\n'));")
    done = subprocess.run(["node", "-e", script, os.path.join(
        tools, "consumers", "node_modules", "@security-alert", "sarif-to-markdown"), path],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    body = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0:
        faults.append("sarif-to-markdown failed: %s" % done.stderr.decode()[-1000:])
    for rule in {r["ruleId"] for r in results}:
        if rule not in body:
            faults.append("sarif-to-markdown's report lacks %s" % rule)
    if "%1" in body:
        faults.append("sarif-to-markdown shows a placeholder")
    return faults


def invocation_faults(log, arguments, status, stderr):
    invocation = log["runs"][0].get("invocations", [{}])[0]
    faults = []
    if invocation.get("executionSuccessful") != (status != 2):
        faults.append("executionSuccessful %r with exit status %d"
                      % (invocation.get("executionSuccessful"), status))
    notes = [n["message"]["text"] for n in invocation.get("toolExecutionNotifications", [])]
    if status == 2 and not notes:
        faults.append("no notification says why nothing was checked")
    # Every folder standard error names as not checked is in the log too.
    for line in stderr.decode("utf-8", "replace").splitlines():
        if line.startswith("setup-check: ") and line[13:] not in notes and status == 2 and \
                "usage" not in line:
            faults.append("standard error tells %r, the log does not" % line)
    return faults


def limit_faults(program, work):
    """30,000 errors of one code and a few of others, past both limits."""
    lines = ["[General]", "Name=A", "UninstallKey=K", "[Files]", "0=a.dll", "[Delete]"]
    lines += ["%d=%s%d*.dll" % (i, "x" * 40, i) for i in range(30000)]
    big = sarif_cases.write_package(os.path.join(work, "big"), lines)
    out, status, _ = sarif(program, [big], work)
    faults = []
    if status != 1:
        faults.append("past the limits: exit status %d" % status)
    if len(gzip.compress(out)) > 10 * 1000 * 1000:
        faults.append("past the limits: %d bytes gzipped" % len(gzip.compress(out)))
    log = json.loads(out)
    results = log["runs"][0]["results"]
    if len(results) > 25000:
        faults.append("past the limits: %d results" % len(results))
    done = subprocess.run(RUN + [program, "--format", "json", big], cwd=work,
                          stdout=subprocess.PIPE)
    counts = {}
    for finding in json.loads(done.stdout)["findings"]:
        counts[finding["code"]] = counts.get(finding["code"], 0) + 1
    told = {}
    for result in results:
        text = result["message"]["text"]
        more = text.split(" more findings of this code")[0].replace(",", "")
        told[result["ruleId"]] = told.get(result["ruleId"], 0) + (
            int(more) if more.isdigit() else 1)
    if told != counts:
        faults.append("past the limits the log tells %r, the JSON %r" % (told, counts))
    notes = log["runs"][0]["invocations"][0].get("toolExecutionNotifications", [])
    if not any("left out" in n["message"]["text"] for n in notes):
        faults.append("past the limits no notification says findings were left out")
    path = os.path.join(work, "big.sarif")
    with open(path, "wb") as f:
        f.write(out)
    return faults, path, log


def unchecked_faults(program, source, work):
    """A list of 60,000 missing folders and one package: the results stay,
    the notifications name the first folders and then how many more."""
    listed = os.path.join(work, "many.txt")
    with open(listed, "w") as f:
        for i in range(60000):
            f.write("%s\n" % os.path.join(work, "missing-folder-%06d" % i))
    sample = os.path.join(source, "examples", "sample-plugin")
    out, status, _ = sarif(program, ["--files-from", listed, sample], work)
    log = json.loads(out)
    faults = []
    notes = log["runs"][0]["invocations"][0].get("toolExecutionNotifications", [])
    named = [n for n in notes if "missing-folder-" in n["message"]["text"]]
    more = notes[-1]["message"]["text"] if notes else ""
    if status != 2 or len(out) > 2 * 1000 * 1000 or not log["runs"][0]["results"]:
        faults.append("60,000 missing folders: exit status %d, %d bytes, %d results" % (
            status, len(out), len(log["runs"][0]["results"])))
    if not named or "{:,} more folders".format(60000 - len(named)) not in more:
        faults.append("60,000 missing folders: %d named, then %r" % (len(named), more))
    path = os.path.join(work, "many.sarif")
    with open(path, "wb") as f:
        f.write(out)
    return faults, path, log


def fingerprint_faults(program, work):
    lines = ["[General]", "Name=A", "UninstallKey=K", "[Files]", "0=a.dll", "1=b*.dll",
             "[Delete]", "0=..\\x.dll", "[Delete]", "0=y.dll"]
    before = sarif_cases.write_package(os.path.join(work, "before"), lines)
    after = sarif_cases.write_package(os.path.join(work, "after"),
                                      lines[:3] + ["; moved", "", "Version=1"] + lines[3:])
    prints = []
    for folder in (before, after):
        os.rename(folder, os.path.join(work, "moved"))
        log = json.loads(sarif(program, ["moved"], work)[0])
        os.rename(os.path.join(work, "moved"), folder)
        prints.append({(r["ruleId"], r["partialFingerprints"]["setupCheckFinding/v1"])
                       for r in log["runs"][0]["results"]
                       if r["ruleId"] not in ("version-missing",)})
    if prints[0] != prints[1]:
        return ["fingerprints change when lines move: %r, %r" % tuple(prints)]
    if len({p for _, p in prints[0]}) != len(prints[0]):
        return ["two findings share a fingerprint: %r" % prints[0]]
    return []


def rule_faults(log, source):
    """Every rule has its help, and its helpUri leads to the heading of its
    code in the guide of the log's language."""
    faults = []
    driver = log["runs"][0]["tool"]["driver"]
    for rule in driver["rules"]:
        help_uri = rule.get("helpUri", "")
        page, _, anchor = help_uri.partition("#")
        guide = os.path.join(source, "docs", os.path.basename(page))
        for part in ("name", "shortDescription", "fullDescription", "help"):
            if not rule.get(part):
                faults.append("rule %s has no %s" % (rule["id"], part))
        if "%" in json.dumps([rule.get("shortDescription"), rule.get("fullDescription")]):
            faults.append("rule %s: a placeholder in its descriptions" % rule["id"])
        if anchor != rule["id"] or not os.path.isfile(guide):
            faults.append("rule %s: helpUri %r" % (rule["id"], help_uri))
            continue
        with open(guide, encoding="utf-8") as f:
            if "\n### `%s`\n" % anchor not in f.read():
                faults.append("rule %s: no heading for it in %s" % (rule["id"], guide))
    return faults


def main():
    tools = os.path.abspath(sys.argv[1])
    program, source = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    RUN.extend(sys.argv[4:])
    multitool = os.path.join(tools, "multitool-linux", "package", "Sarif.Multitool")
    if not os.access(multitool, os.X_OK) or shutil.which("node") is None:
        print("fault: no SARIF Multitool or node in %s: run scripts/install-deps.sh" % tools)
        return 1
    work = tempfile.mkdtemp(prefix="sarif-tools-")
    faults = []
    try:
        logs = []
        for name, arguments, status, folder, given in sarif_cases.make_cases(source, work):
            out, done, stderr = sarif(program, arguments, folder, given)
            path = os.path.join(work, "log%d.sarif" % len(logs))
            with open(path, "wb") as f:
                f.write(out)
            log = json.loads(out)
            logs.append((name, path, log))
            if name in ("a clean package", "in Japanese"):
                faults += ["%s: %s" % (name, f) for f in rule_faults(log, source)]
            faults += ["%s: %s" % (name, f) for f in invocation_faults(log, arguments, done,
                                                                      stderr)]
            # Inside the repository every file is named from its top.
            bases = log["runs"][0].get("originalUriBaseIds", {})
            # Wine names the machine's root Z:.
            top = [prefix + quote(source) + "/" for prefix in ("file://", "file:///Z:")]
            if folder.startswith(source) and bases.get("%SRCROOT%", {}).get("uri") not in top:
                faults.append("%s: run in the repository, the bases are %r" % (name, bases))
        more, path, log = limit_faults(program, work)
        faults += more
        logs.append(("past the limits", path, log))
        more, path, log = unchecked_faults(program, source, work)
        faults += more
        logs.append(("60,000 missing folders", path, log))
        faults += fingerprint_faults(program, work)
        for name, path, log in logs:
            told = multitool_faults(multitool, path, work) + reader_faults(tools, path, log, work)
            faults += ["%s: %s" % (name, f) for f in told]
            print("%s: %d results, %s" % (name, len(log["runs"][0]["results"]),
                                         "read" if not told else "%d faults" % len(told)))
    finally:
        shutil.rmtree(work)
    for fault in faults:
        print("fault: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
