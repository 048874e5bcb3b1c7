#!/usr/bin/env python3
"""check_sarif_schema.py SCHEMA SETUP_CHECK SOURCE_DIR: every SARIF log that
setup-check writes for the runs of sarif_cases.py, those that could not
check included, is valid
against the SARIF 2.1.0 JSON schema (draft-04), and the schema refuses a log
spoilt on purpose, so that a validator that passes everything is caught.

The schema is not part of the repository: scripts/install-deps.sh fetches it
(checked against its published integrity) into build/sarif-schema. Without
it, or without python3-jsonschema, this test fails."""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

import sarif_cases


def main():
    schema_path = sys.argv[1]
    program, source = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    try:
        import jsonschema
    except ImportError:
        print("fault: no jsonschema module (python3-jsonschema): run scripts/install-deps.sh")
        return 1
    if not os.path.isfile(schema_path):
        print("fault: no SARIF schema at %s: run scripts/install-deps.sh" % schema_path)
        return 1
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft4Validator.check_schema(schema)
    validator = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())

    work = tempfile.mkdtemp(prefix="sarif-schema-")
    try:
        faults = []
        first_log = None
        for name, arguments, status, folder, given in sarif_cases.make_cases(source, work):
            done = subprocess.run([program, "--format", "sarif"] + arguments, cwd=folder,
                                  input=given or b"", stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
            if done.returncode != status:
                faults.append("%s: exit status %d, not %d" % (name, done.returncode, status))
            try:
                log = json.loads(done.stdout.decode("utf-8"))
            except ValueError as error:
                faults.append("%s: no JSON: %s" % (name, error))
                continue
            errors = sorted(validator.iter_errors(log), key=lambda e: list(e.path))
            for error in errors[:5]:
                faults.append("%s: %s at %s" % (name, error.message,
                                                "/".join(str(p) for p in error.path)))
            results = log["runs"][0]["results"]
            print("%s: %d results, valid" % (name, len(results)) if not errors else
                  "%s: %d schema errors" % (name, len(errors)))
            if first_log is None and results:
                first_log = log
    finally:
        shutil.rmtree(work)

    # The schema must refuse what SARIF 2.1.0 does not allow.
    spoilt = []
    if first_log is not None:
        level = copy.deepcopy(first_log)
        level["runs"][0]["results"][0]["level"] = "fatal"
        spoilt.append(("a level SARIF does not know", level))
        version = copy.deepcopy(first_log)
        del version["version"]
        spoilt.append(("no version", version))
        line = copy.deepcopy(first_log)
        line["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"][
            "startLine"] = 0
        spoilt.append(("startLine 0", line))
    else:
        faults.append("no run gave a result to spoil")
    for name, log in spoilt:
        if validator.is_valid(log):
            faults.append("the schema takes a log with %s" % name)
    for fault in faults:
        print("fault: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
