#!/usr/bin/env python3
"""check_sarif.py SETUP_CHECK PACKAGE_FOLDER...: the SARIF log and the JSON
findings of the same run must tell the same findings, and the log must hold
what code scanning reads of SARIF 2.1.0: version, runs[0].tool.driver with
its rules (one per code, ids unique), and per result a ruleId among them with
its ruleIndex, a level (error, warning, note), a message text, and one
physical location with a relative URI reference ("/" between parts, no
backslash, no blank) from a base of originalUriBaseIds, the file the JSON
names, and region.startLine of at least 1.

Structure and agreement only; check_sarif_schema.py validates against the
SARIF 2.1.0 schema."""
import json
import os
import subprocess
import sys
import urllib.parse


def run(program, fmt, folders):
    done = subprocess.run([program, "--format", fmt] + folders, stdout=subprocess.PIPE)
    return json.loads(done.stdout.decode("utf-8")), done.returncode


def main():
    program, folders = sys.argv[1], sys.argv[2:]
    log, sarif_status = run(program, "sarif", folders)
    findings, json_status = run(program, "json", folders)
    faults = []
    if sarif_status != json_status:
        faults.append("exit status %d with sarif, %d with json" % (sarif_status, json_status))
    if log.get("version") != "2.1.0" or "sarif-2.1.0" not in log.get("$schema", ""):
        faults.append("version or $schema is not SARIF 2.1.0")
    runs = log.get("runs", [])
    if len(runs) != 1:
        faults.append("%d runs, not 1" % len(runs))
        runs = [{}]
    driver = runs[0].get("tool", {}).get("driver", {})
    rules = [rule.get("id") for rule in driver.get("rules", [])]
    if driver.get("name") != "setup-check" or not rules or len(set(rules)) != len(rules):
        faults.append("the driver's name or its rules are wrong: %r" % rules)
    bases = {name: base.get("uri", "") for name, base in
             runs[0].get("originalUriBaseIds", {}).items()}
    told = []
    for result in runs[0].get("results", []):
        rule = result.get("ruleId")
        if rule not in rules or rules.index(rule) != result.get("ruleIndex"):
            faults.append("result with ruleId %r, ruleIndex %r" % (rule, result.get("ruleIndex")))
        if result.get("level") not in ("error", "warning", "note"):
            faults.append("level %r" % result.get("level"))
        if not result.get("message", {}).get("text"):
            faults.append("a result without message text")
        places = result.get("locations", [])
        if len(places) != 1:
            faults.append("%d locations" % len(places))
            continue
        physical = places[0].get("physicalLocation", {})
        uri = physical.get("artifactLocation", {}).get("uri", "")
        line = physical.get("region", {}).get("startLine", 0)
        if not uri or "\\" in uri or " " in uri or ":" in uri.split("/")[0]:
            faults.append("uri %r is no relative URI reference with /" % uri)
        base = bases.get(physical.get("artifactLocation", {}).get("uriBaseId"), "")
        if not base.startswith("file:///") or not base.endswith("/"):
            faults.append("uri %r has no base folder (%r)" % (uri, base))
        uri = urllib.parse.unquote(urllib.parse.urlparse(base + uri).path)
        if not isinstance(line, int) or line < 1:
            faults.append("startLine %r" % line)
        told.append((uri, line, rule, result.get("level")))
    expected = [(os.path.abspath(f["file"].replace("\\", "/")), f["line"], f["code"],
                 f["severity"]) for f in findings["findings"]]
    if told != expected:
        faults.append("the log tells %r, the JSON findings %r" % (told, expected))
    for fault in faults:
        print("fault: " + fault)
    print("%d results, %d rules" % (len(told), len(rules)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
