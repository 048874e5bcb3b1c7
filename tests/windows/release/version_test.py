#!/usr/bin/env python3
"""The release's version from its one source (project() in CMakeLists.txt,
handed in by CMake) reaches every place that shows it: the version resources
of setup.exe and setup-check.exe (the fixed numbers and the strings Explorer
shows, with the company, the copyright and the licence's name), their
manifests, setup-check --version, and the kit's name.

  version_test.py VERSION SETUP_EXE SETUP_CHECK_EXE EMULATOR CPACK_CONFIG"""

import re
import struct
import subprocess
import sys


def resource_strings(data):
    """The StringFileInfo values of the program's version resource: each is a
    String block, its key and value in UTF-16, the value 32-bit aligned."""
    values = {}
    for key in ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright",
                "OriginalFilename", "ProductName", "ProductVersion"):
        encoded = (key + "\0").encode("utf-16-le")
        at = data.find(encoded)
        if at < 0:
            continue
        # The resource data, and so each block, starts 32-bit aligned in the file.
        value_at = (at + len(encoded) + 3) & ~3
        end = data.find(b"\0\0", value_at)
        while end >= 0 and (end - value_at) % 2:
            end = data.find(b"\0\0", end + 1)
        values[key] = data[value_at:end].decode("utf-16-le")
    return values


def fixed_version(data):
    """FILEVERSION and PRODUCTVERSION of VS_FIXEDFILEINFO, as dotted quads."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None, None
    words = struct.unpack("<IIIIII", data[at:at + 24])
    quad = lambda high, low: "%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
    return quad(words[2], words[3]), quad(words[4], words[5])


def main():
    version, setup_exe, check_exe, emulator, cpack_config = sys.argv[1:6]
    quad = ".".join((version.split(".") + ["0"] * 4)[:4])
    faults = []
    for program, name in ((setup_exe, "setup.exe"), (check_exe, "setup-check.exe")):
        data = open(program, "rb").read()
        strings = resource_strings(data)
        for key in ("FileVersion", "ProductVersion"):
            if strings.get(key) != version:
                faults.append("%s: %s is %r, not %s" % (name, key, strings.get(key), version))
        if fixed_version(data) != (quad, quad):
            faults.append("%s: the fixed version numbers are %s, not %s" % (
                name, fixed_version(data), quad))
        if strings.get("OriginalFilename") != name:
            faults.append("%s: OriginalFilename is %r" % (name, strings.get("OriginalFilename")))
        if not strings.get("CompanyName"):
            faults.append("%s: no CompanyName" % name)
        if "zlib License" not in strings.get("LegalCopyright", ""):
            faults.append("%s: LegalCopyright %r does not name the licence" % (
                name, strings.get("LegalCopyright")))
        manifest = re.search(rb'<assemblyIdentity[^>]*name="Tavik[^"]*"[^>]*version="([0-9.]+)"',
                             data)
        if not manifest or manifest.group(1).decode() != quad:
            faults.append("%s: no manifest of version %s" % (name, quad))
    printed = subprocess.run(emulator.split() + [check_exe, "--version"], capture_output=True,
                             text=True, timeout=120)
    if printed.stdout.strip() != "setup-check " + version:
        faults.append("setup-check --version prints %r" % printed.stdout.strip())
    config = open(cpack_config, encoding="utf-8").read()
    if 'set(CPACK_PACKAGE_FILE_NAME "tavik-plugin-setup-%s-kit")' % version not in config:
        faults.append("the kit's name does not hold the version %s" % version)
    for fault in faults:
        print("fault: " + fault)
    if faults:
        return 1
    print("version %s in both programs' resources and manifests, --version and the kit's name"
          % version)
    return 0


if __name__ == "__main__":
    sys.exit(main())
