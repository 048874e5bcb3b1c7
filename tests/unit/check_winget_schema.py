#!/usr/bin/env python3
"""check_winget_schema.py SCHEMAS SETUP_CHECK SOURCE_DIR [--emulator PROGRAM]
[--setup-exe FILE]: the winget manifests
that `setup-check --winget` writes for package archives (deflated and stored,
setup.exe at the top or in a folder, English and Japanese) are valid against
winget's JSON schemas of manifest version 1.10.0 in SCHEMAS, and say what the
archive and the code say: the archive's SHA-256 (by hashlib), the description
file's values, the elevation of the program's manifest, and one expected
return code per unattended ending of the exit-code table in
src/common/run_outcome.h (read here from the source). The schemas refuse a
manifest spoilt on purpose, so that a validator that passes everything is
caught, and archives that winget could not start are refused. The
archive `setup-check --pack` writes is one of them.

--emulator runs SETUP_CHECK through it (wine, for setup-check.exe; every
path it is given is then relative to the work folder); --setup-exe puts
that program, the real setup.exe, in the archives in place of a stand-in
that holds only its manifest's elevation.

The schemas are not part of the repository: they stay beside it, in
../shared/winget. YAML through python3-yaml, JSON Schema through
python3-jsonschema (scripts/install-deps.sh installs both)."""
import copy
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile

MANIFEST = b"""<assembly><trustInfo><security><requestedPrivileges>
<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>
</requestedPrivileges></security></trustInfo></assembly>"""


def outcome_table(source):
    """(code, unattended, response) of each row of the run outcome table."""
    with open(os.path.join(source, "src", "common", "run_outcome.h"), encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r'X\((\w+), (\d+), (true|false), "(\w*)"', text)
    return [(int(code), unattended == "true", response) for _, code, unattended, response in rows]


def make_archive(path, files, method):
    with zipfile.ZipFile(path, "w", compression=method) as archive:
        for name, data in files.items():
            archive.writestr(name, data)


def main():
    schemas, program, source = sys.argv[1], sys.argv[2], sys.argv[3]
    options = dict(zip(sys.argv[4::2], sys.argv[5::2]))
    emulator = [options["--emulator"]] if "--emulator" in options else []
    try:
        import jsonschema
        import yaml
    except ImportError as missing:
        print("fault: %s (python3-jsonschema, python3-yaml): run scripts/install-deps.sh" % missing)
        return 1
    validators = {}
    for kind in ("version", "installer", "defaultLocale"):
        path = os.path.join(schemas, "manifest.%s.1.10.0.json" % kind)
        if not os.path.isfile(path):
            print("fault: no winget schema at %s" % path)
            return 1
        with open(path, encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft7Validator.check_schema(schema)
        validators[kind] = jsonschema.Draft7Validator(schema)

    table = outcome_table(source)
    if len(table) < 10:
        print("fault: the exit-code table was not read from run_outcome.h")
        return 1
    expected_codes = [(code, response) for code, unattended, response in table
                      if unattended and code != 0]

    sample = os.path.join(source, "examples", "sample-plugin")
    plugin = {}
    for folder, _, names in os.walk(sample):
        for name in names:
            full = os.path.join(folder, name)
            with open(full, "rb") as f:
                plugin[os.path.relpath(full, sample).replace(os.sep, "/")] = f.read()
    program_bytes = b"MZ" + b"\0" * 200 + MANIFEST + b"\0" * 100
    if "--setup-exe" in options:
        with open(options["--setup-exe"], "rb") as f:
            program_bytes = f.read()

    faults = []
    work = tempfile.mkdtemp(prefix="winget-")

    def run_check(arguments):
        """setup-check with the arguments, in the work folder."""
        return subprocess.run(emulator + [program] + arguments, capture_output=True, cwd=work)

    cases = [
        ("deflated, at the top", "", zipfile.ZIP_DEFLATED, "en"),
        ("stored, in a folder", "Sample Plug-In 1.0/", zipfile.ZIP_STORED, "en"),
        ("deflated, Japanese", "", zipfile.ZIP_DEFLATED, "ja"),
    ]
    # The package folder --pack takes, setup.exe beside the plug-in.
    package = os.path.join(work, "package")
    for name, data in list(plugin.items()) + [("setup.exe", program_bytes)]:
        os.makedirs(os.path.dirname(os.path.join(package, name)), exist_ok=True)
        with open(os.path.join(package, name), "wb") as f:
            f.write(data)
    packed = run_check(["--pack", "packed.zip", "package"])
    if packed.returncode == 0:
        cases.append(("made by --pack", "", None, "en"))
    elif not emulator:
        faults.append("--pack: exit %d: %s" % (packed.returncode, packed.stderr.decode()))
    for what, folder, method, lang in cases:
        archive_name = "%d.zip" % len(os.listdir(work))
        archive = os.path.join(work, archive_name)
        if method is None:
            os.replace(os.path.join(work, "packed.zip"), archive)
        else:
            files = {folder + name: data for name, data in plugin.items()}
            files[folder + "setup.exe"] = program_bytes
            make_archive(archive, files, method)
        out = tempfile.mkdtemp(dir=work)
        run = run_check(["--winget", archive_name, "--id", "ExamplePlugInWorks.SamplePlugIn",
                         "--url", "https://example.com/sample-1.0.0.zip",
                         "--out", os.path.basename(out), "--lang", lang])
        if run.returncode != 0:
            faults.append("%s: exit %d: %s" % (what, run.returncode, run.stderr.decode()))
            continue
        written = sorted(os.listdir(out))
        locale = "ja-JP" if lang == "ja" else "en-US"
        names = sorted(["ExamplePlugInWorks.SamplePlugIn.yaml",
                        "ExamplePlugInWorks.SamplePlugIn.installer.yaml",
                        "ExamplePlugInWorks.SamplePlugIn.locale.%s.yaml" % locale])
        if written != names:
            faults.append("%s: wrote %s" % (what, written))
            continue
        manifests = {}
        for name in written:
            with open(os.path.join(out, name), encoding="utf-8") as f:
                document = yaml.safe_load(f)
            kind = document.get("ManifestType")
            manifests[kind] = document
            if kind not in validators:
                faults.append("%s: %s has ManifestType %r" % (what, name, kind))
                continue
            for error in validators[kind].iter_errors(document):
                faults.append("%s: %s: %s at %s" % (what, name, error.message, list(error.path)))
        installer = manifests.get("installer", {})
        with open(archive, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest().upper()
        checks = [
            ("SHA-256", installer.get("Installers", [{}])[0].get("InstallerSha256"), digest),
            ("type", installer.get("InstallerType"), "zip"),
            ("nested type", installer.get("NestedInstallerType"), "exe"),
            ("nested file", installer.get("NestedInstallerFiles"),
             [{"RelativeFilePath": folder + "setup.exe"}]),
            ("scope", installer.get("Scope"), "machine"),
            ("elevation", installer.get("ElevationRequirement"), "elevatesSelf"),
            ("silent", installer.get("InstallerSwitches", {}).get("Silent"), "/quiet"),
            ("no log switch", installer.get("InstallerSwitches", {}).get("Log"), None),
            ("return codes", [(c.get("InstallerReturnCode"), c.get("ReturnResponse"))
                              for c in installer.get("ExpectedReturnCodes", [])], expected_codes),
            ("entries", installer.get("AppsAndFeaturesEntries"),
             [{"DisplayName": "Sample Plug-In", "Publisher": "Example Plug-In Works",
               "DisplayVersion": "1.0.0", "ProductCode": "SamplePlugIn"}]),
            ("version", manifests.get("version", {}).get("PackageVersion"), "1.0.0"),
            ("default locale", manifests.get("version", {}).get("DefaultLocale"), locale),
            ("name", manifests.get("defaultLocale", {}).get("PackageName"), "Sample Plug-In"),
            ("publisher", manifests.get("defaultLocale", {}).get("Publisher"),
             "Example Plug-In Works"),
        ]
        for label, found, expected in checks:
            if found != expected:
                faults.append("%s: %s is %r, not %r" % (what, label, found, expected))

        # A validator that passes everything is no test.
        spoilt = copy.deepcopy(installer)
        spoilt["Installers"][0]["InstallerSha256"] = "not a hash"
        spoilt["ExpectedReturnCodes"].append({"InstallerReturnCode": 0,
                                              "ReturnResponse": "custom"})
        if len(list(validators["installer"].iter_errors(spoilt))) < 2:
            faults.append("%s: the schema took a spoilt installer manifest" % what)

    # Archives winget could not start unattended, and values no manifest takes.
    refused = [
        ("no setup.exe", {"myplugin.inf": plugin["myplugin.inf"]}, []),
        ("two description files", dict(plugin, **{"setup.exe": program_bytes,
                                                  "other.inf": plugin["myplugin.inf"]}), []),
        ("no Version", {"setup.exe": program_bytes,
                        "myplugin.inf": plugin["myplugin.inf"].replace(b"Version=1.0.0", b"")}, []),
        ("an identifier of one part", dict(plugin, **{"setup.exe": program_bytes}),
         ["--id", "SamplePlugIn"]),
        ("a URL of no web", dict(plugin, **{"setup.exe": program_bytes}),
         ["--url", "file:///C:/sample.zip"]),
    ]
    for what, files, options in refused:
        archive = os.path.join(work, "refused.zip")
        make_archive(archive, files, zipfile.ZIP_DEFLATED)
        out = tempfile.mkdtemp(dir=work)
        arguments = {"--id": "ExamplePlugInWorks.SamplePlugIn",
                     "--url": "https://example.com/sample.zip"}
        arguments.update(dict(zip(options[::2], options[1::2])))
        command = ["--winget", "refused.zip", "--out", os.path.basename(out)]
        for option, value in arguments.items():
            command += [option, value]
        run = run_check(command)
        if run.returncode != 2 or os.listdir(out):
            faults.append("%s: exit %d, wrote %s" % (what, run.returncode, os.listdir(out)))

    for fault in faults:
        print("fault:", fault)
    if not faults:
        print("ok: %d archives' manifests valid and true, %d refused" % (len(cases), len(refused)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
