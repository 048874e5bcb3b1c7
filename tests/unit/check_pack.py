#!/usr/bin/env python3
"""setup-check --pack, read back with Python's own zipfile: the archive holds
exactly setup.exe, the description file without [DelFiles] and the files
the lists install (both systems' readmes among them), every other byte as in
the folder; the printed SHA-256 is the archive's; the unpacked archive
checks to the same findings less those of what was left out; a package
with errors, one without setup.exe, and an archive that cannot be written
are refused, leaving no archive.

  check_pack.py SETUP_CHECK SAMPLE_FOLDER BROKEN_FOLDER WORK [EMULATOR]"""

import hashlib
import os
import shutil
import subprocess
import sys
import zipfile


EMULATOR = sys.argv[5:6]


def run(setup_check, *arguments):
    return subprocess.run(EMULATOR + [setup_check, *arguments], capture_output=True, text=True)


def findings(setup_check, folder):
    """The finding lines with the folder's own name left out."""
    lines = run(setup_check, folder).stdout.splitlines()
    return sorted(line[len(folder) + 1:] if line.startswith(folder + "/") else line
                  for line in lines)


def main():
    setup_check, sample, broken, work = sys.argv[1:5]
    faults = []
    shutil.rmtree(work, ignore_errors=True)
    package = os.path.join(work, "package")
    shutil.copytree(sample, package)
    with open(os.path.join(package, "setup.exe"), "wb") as handle:
        handle.write(b"MZ stand-in for setup.exe\0\x01\x02")
    inf = os.path.join(package, "myplugin.inf")
    original = open(inf, "rb").read()
    # What a trial installation leaves, with a readme for Japanese users and
    # a file no entry lists.
    records = (b"[DelFiles]\r\n0=C:\\Program Files (x86)\\Tavik\\PlugIns\\sample.dll\r\n"
               b"1=C:\\Program Files (x86)\\Tavik\\PlugIns\\sample-readme.txt\r\n")
    shipped = original.replace(b"Readme=sample-readme.txt\r\n",
                               b"Readme=sample-readme.txt\r\nReadmeJPN=readme_ja.txt\r\n")
    if shipped == original:
        sys.exit("fault: the sample's description file has no Readme line to add to")
    with open(inf, "wb") as handle:
        handle.write(shipped.replace(b"[Delete]", records + b"[Delete]"))
    with open(os.path.join(package, "readme_ja.txt"), "wb") as handle:
        handle.write("説明".encode("cp932"))
    with open(os.path.join(package, "notes.txt"), "wb") as handle:
        handle.write(b"the maker's own notes\r\n")

    archive = os.path.join(work, "out.zip")
    packed = run(setup_check, "--pack", archive, package)
    if packed.returncode != 0:
        faults.append("the sample was not packed (%d): %s" % (packed.returncode, packed.stderr))
    else:
        digest = hashlib.sha256(open(archive, "rb").read()).hexdigest()
        if "%s  %s" % (digest, archive) not in packed.stdout.splitlines():
            faults.append("the printed SHA-256 is not the archive's:\n" + packed.stdout)
        with zipfile.ZipFile(archive) as zipped:
            if zipped.testzip() is not None:
                faults.append("the archive's CRC does not hold")
            names = sorted(zipped.namelist())
            want = sorted(["setup.exe", "myplugin.inf", "sample.dll", "skins/dark.skin",
                           "sample-readme.txt", "readme_ja.txt"])
            if names != want:
                faults.append("the archive holds %s, not %s" % (names, want))
            for name in set(names) & set(want) - {"myplugin.inf"}:
                if zipped.read(name) != open(os.path.join(package, *name.split("/")), "rb").read():
                    faults.append("%s differs from the package's" % name)
            if "myplugin.inf" in names and zipped.read("myplugin.inf") != shipped:
                faults.append("the description file is not the package's without [DelFiles]")
            unpacked = os.path.join(work, "unpacked")
            zipped.extractall(unpacked)
        left_out = ("[delfiles-shipped]", "\"notes.txt\" is in the package")
        expected = [line for line in findings(setup_check, package)
                    if not any(part in line for part in left_out)]
        if findings(setup_check, unpacked) != expected:
            faults.append("the unpacked archive checks to other findings:\n%s\nnot\n%s" % (
                findings(setup_check, unpacked), expected))

    for what, folder, target, status in (
            ("a package with errors", broken, os.path.join(work, "broken.zip"), 1),
            ("a package without setup.exe", sample, os.path.join(work, "none.zip"), 2),
            ("an archive in a missing folder", package, os.path.join(work, "no", "a.zip"), 2)):
        refused = run(setup_check, "--pack", target, folder)
        if refused.returncode != status:
            faults.append("%s: exit status %d, not %d" % (what, refused.returncode, status))
        if os.path.exists(target) or os.path.exists(target + ".partial"):
            faults.append("%s: an archive was written" % what)
    for fault in faults:
        print("fault: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
