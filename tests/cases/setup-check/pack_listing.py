#!/usr/bin/env python3
"""setup-check --pack gives the same archive members in every build: packs
the sample, the template and a package of Japanese file names (one folder's
name ends in the Shift_JIS trail byte 0x5C), each as a trial installation
leaves it, and lists every member in order with its flags, size and the
SHA-256 of its bytes. The listing must equal pack-listing.txt beside this
script, which the Linux build and setup-check.exe under Wine both run
against; and each member must be the folder's file (the description file
without [DelFiles]), named in UTF-8 with the UTF-8 flag set, the printed
SHA-256 the archive's.

  pack_listing.py SETUP_CHECK WORK [EMULATOR]"""

import hashlib
import os
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.join(HERE, "..", "..", "..")
EXPECTED = os.path.join(HERE, "pack-listing.txt")
STAND_IN = b"MZ stand-in for setup.exe\0\x01\x02"
RECORDS = (b"[DelFiles]\r\n0=C:\\Program Files (x86)\\Tavik\\PlugIns\\placed.dll\r\n"
           b"1=C:\\Program Files (x86)\\Tavik\\PlugIns\\placed-readme.txt\r\n")
UTF8_NAME = 1 << 11


def japanese_package(folder):
    """A package for Japanese users whose every other file has a Japanese name."""
    os.makedirs(os.path.join(folder, "表"))
    inf = ("[General]\r\nName=日本語のプラグイン\r\nUninstallKey=JapanesePlugIn\r\n"
           "Readme=jpplugin-readme.txt\r\nReadmeJPN=説明書.txt\r\nVersion=1.0\r\n"
           "Publisher=ソフト工房\r\n\r\n[Files]\r\n0=プラグイン.dll\r\n1=表\\スキン.skin\r\n")
    files = {"jpplugin.inf": inf.encode("cp932"), "プラグイン.dll": b"MZ\x90\x00plug-in",
             "表/スキン.skin": "暗い色".encode("cp932"), "説明書.txt": "説明".encode("cp932"),
             "jpplugin-readme.txt": b"readme\r\n"}
    for name, data in files.items():
        with open(os.path.join(folder, *name.split("/")), "wb") as handle:
            handle.write(data)


def prepare(work, name, source):
    """The package folder NAME under WORK, as a trial installation leaves it,
    with a file no entry lists; returns the description file's name and
    the bytes it must have in the archive."""
    folder = os.path.join(work, name)
    if source:
        shutil.copytree(source, folder)
    else:
        japanese_package(folder)
    with open(os.path.join(folder, "setup.exe"), "wb") as handle:
        handle.write(STAND_IN)
    with open(os.path.join(folder, "notes.txt"), "wb") as handle:
        handle.write(b"the maker's own notes\r\n")
    inf = [entry for entry in os.listdir(folder) if entry.endswith(".inf")][0]
    path = os.path.join(folder, inf)
    shipped = open(path, "rb").read()
    with open(path, "wb") as handle:
        handle.write(shipped + (b"" if shipped.endswith(b"\n") else b"\r\n") + RECORDS)
    return inf, shipped


def main():
    setup_check, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    emulator = sys.argv[3:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    packages = (("sample", os.path.join(SOURCE_ROOT, "examples", "sample-plugin"), []),
                ("template", os.path.join(SOURCE_ROOT, "examples", "template"), []),
                ("japanese", None, ["--systems", "ja"]))
    faults, listing = [], []
    for name, source, options in packages:
        inf, shipped = prepare(work, name, source)
        archive = name + ".zip"
        # Relative names from the work folder: the same under Wine. Output
        # into files, never a pipe that Wine's services may hold open.
        with open(os.path.join(work, name + ".out"), "wb") as out:
            status = subprocess.run(emulator + [setup_check, "--quiet", *options, "--pack",
                                                archive, name],
                                    cwd=work, stdout=out, stderr=subprocess.STDOUT).returncode
        printed = open(os.path.join(work, name + ".out"), "rb").read().decode("utf-8", "replace")
        if status != 0:
            faults.append("%s was not packed (%d):\n%s" % (name, status, printed))
            continue
        data = open(os.path.join(work, archive), "rb").read()
        if "%s  %s" % (hashlib.sha256(data).hexdigest(), archive) not in printed.splitlines():
            faults.append("%s: the printed SHA-256 is not the archive's:\n%s" % (name, printed))
        with zipfile.ZipFile(os.path.join(work, archive)) as zipped:
            if zipped.testzip() is not None:
                faults.append("%s: the archive's CRC does not hold" % name)
            for member in zipped.infolist():
                content = zipped.read(member)
                listing.append("%s\t%s\t%#06x\t%d\t%s" % (
                    archive, member.filename, member.flag_bits, len(content),
                    hashlib.sha256(content).hexdigest()))
                if not member.flag_bits & UTF8_NAME:
                    faults.append("%s: %s lacks the UTF-8 flag" % (archive, member.filename))
                if member.filename == inf:
                    want = shipped
                else:
                    with open(os.path.join(work, name, *member.filename.split("/")), "rb") as f:
                        want = f.read()
                if content != want:
                    faults.append("%s: %s is not the package's" % (archive, member.filename))
    listed = "\n".join(listing) + "\n"
    if listed != open(EXPECTED, encoding="utf-8").read():
        with open(os.path.join(work, "pack-listing.txt"), "w", encoding="utf-8") as handle:
            handle.write(listed)
        faults.append("the members differ from %s (this build's: %s):\n%s" % (
            EXPECTED, os.path.join(work, "pack-listing.txt"), listed))
    for fault in faults:
        print("fault: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
