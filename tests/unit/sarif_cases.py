"""The runs of setup-check whose SARIF logs the SARIF tests read: clean,
with errors, several folders, Japanese, nothing left to report, hostile
file names, a run from a subfolder of the repository, a folder given
through "..", a package outside the repository
of the current folder, a misspelt code in an ignore comment, runs that
could not check (a missing folder, no folder, a list naming a missing
folder) and a list read from standard input. make_cases builds the
packages they need under work."""
import os


def hostile_package(work):
    """Names a URI must percent-encode, and bytes that are no UTF-8."""
    hostile = os.path.join(work, "hostile")
    description = (b"[General]\r\nName=\x1b[2J\xff\r\nUninstallKey=K\r\n"
                   b"[Files]\r\n0=my file%.dll\r\n1=\x82\xa0.dll\r\n")
    os.makedirs(os.path.join(hostile, b"sub dir\xfe".decode("utf-8", "surrogateescape")))
    with open(os.path.join(hostile, "my plugin.inf"), "wb") as f:
        f.write(description)
    for name in ["my file%.dll", b"sub dir\xfe/#x.dll".decode("utf-8", "surrogateescape")]:
        with open(os.path.join(hostile, name), "wb") as f:
            f.write(b"x")
    return hostile


def write_package(folder, lines, files=("a.dll", "setup.exe")):
    os.makedirs(folder)
    with open(os.path.join(folder, "p.inf"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    for name in files:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"x")
    return folder


def make_cases(source, work):
    """[(name, arguments, exit status, current folder, standard input)]."""
    sample = os.path.join(source, "examples", "sample-plugin")
    template = os.path.join(source, "examples", "template")
    broken = os.path.join(source, "tests", "unit", "packages", "broken")
    hostile = hostile_package(work)
    ignoring = write_package(os.path.join(work, "ignoring"), [
        "[General]", "Name=A", "UninstallKey=K", "Version=1", "Publisher=P",
        "; setup-check: ignore file-unlistd", "[Files]", "0=a.dll", "1=b.dll"])
    listed = os.path.join(work, "list.txt")
    with open(listed, "w") as f:
        f.write("%s\n%s\n" % (sample, os.path.join(work, "no-such-folder")))
    return [
        ("a clean package", [sample], 0, source, None),
        ("a package with errors", [broken], 1, source, None),
        ("several folders", [broken, sample, template], 1, source, None),
        ("in Japanese", ["--lang", "ja", broken], 1, source, None),
        ("nothing to report", ["--quiet", template], 0, source, None),
        ("hostile names and bytes", [hostile], 1, work, None),
        ("from a subfolder of the repository", [os.path.join("..", "examples", "sample-plugin")],
         0, os.path.join(source, "tests"), None),
        ("a folder given through ..",
         [os.path.join(source, "examples", "..", "examples", "sample-plugin")], 0, work, None),
        ("a package outside the repository", [hostile], 1, source, None),
        ("a misspelt code in an ignore comment", [ignoring], 1, work, None),
        ("a missing folder", [os.path.join(work, "no-such-folder")], 2, work, None),
        ("no folder", [], 2, work, None),
        ("a list naming a missing folder", ["--files-from", listed], 2, work, None),
        ("a list on standard input", ["--files-from0", "-"], 0, work,
         ("%s\0%s\0" % (sample, template)).encode()),
    ]
