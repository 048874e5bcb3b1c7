#!/usr/bin/env python3
"""check_sarif_schema.py SCHEMA SETUP_CHECK SOURCE_DIR: every SARIF log that
setup-check writes for a few packages (clean, with errors, several folders
in one run, Japanese, nothing left to report, hostile file names) is valid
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


def main():
    schema_path, program, source = sys.argv[1], sys.argv[2], sys.argv[3]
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

    sample = os.path.join(source, "examples", "sample-plugin")
    template = os.path.join(source, "examples", "template")
    broken = os.path.join(source, "tests", "unit", "packages", "broken")
    hostile = tempfile.mkdtemp(prefix="sarif-schema-")
    try:
        # Names a URI must percent-encode, and bytes that are no UTF-8.
        description = (b"[General]\r\nName=\x1b[2J\xff\r\nUninstallKey=K\r\n"
                       b"[Files]\r\n0=my file%.dll\r\n1=\x82\xa0.dll\r\n")
        os.makedirs(os.path.join(hostile, b"sub dir\xfe".decode("utf-8", "surrogateescape")))
        with open(os.path.join(hostile, "my plugin.inf"), "wb") as f:
            f.write(description)
        for name in ["my file%.dll", b"sub dir\xfe/#x.dll".decode("utf-8", "surrogateescape")]:
            with open(os.path.join(hostile, name), "wb") as f:
                f.write(b"x")
        runs = [
            ("a clean package", [sample], 0),
            ("a package with errors", [broken], 1),
            ("several folders", [broken, sample, template], 1),
            ("in Japanese", ["--lang", "ja", broken], 1),
            ("nothing to report", ["--quiet", template], 0),
            ("hostile names and bytes", [hostile], 1),
        ]
        faults = []
        first_log = None
        for name, arguments, status in runs:
            done = subprocess.run([program, "--format", "sarif"] + arguments,
                                  stdout=subprocess.PIPE)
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
        shutil.rmtree(hostile)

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
