"""Runs scenarios of setup.exe under Wine: the scratch worlds, the box driver's
plan and record, and the comparison of the world after with the scenario.

Every run happens in a Wine prefix of its own slot under the work folder,
cloned from one template prefix made once (wineboot); HOME points into the
work folder too, and the desktop and document folders of the prefix are real
folders inside it. Nothing outside the work folder is touched, except that a
description file made immutable (chattr +i) is made mutable again afterwards.
Python 3 standard library only."""

import contextlib
import fcntl
import os
import shutil
import stat
import subprocess
import time

from messages import BUTTON_NAMES, expected_box

HOST = "C:\\Program Files\\Tavik\\"
DATA = "C:\\TavikData\\"
SOURCE = "C:\\plugin source\\"
TOOLS = "C:\\harness\\"
LOGS = TOOLS + "logs"
UNINSTALL_ROOT = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
TAVIK_UNINSTALL = UNINSTALL_ROOT + "Tavik"
TAVIK_SETTINGS = "Software\\Kestrava\\Tavik\\Settings"
MAIN_WINDOW_CLASS = "Corvel2MainFrame"
LANGUAGES = {"en": ("C.UTF-8", "cp1252"), "ja": ("ja_JP.UTF-8", "cp932")}
STEP_TIMEOUT_MS = 90000
TEMPLATE_VERSION = "6"  # raise when the template's making changes
# Wine draws the caption buttons (the close button's cross) with the Marlett
# font, which it does not make in a prefix: without it the title bar shows
# the letter "r". Debian's fonts-wine holds Wine's own copy.
MARLETT_PLACES = ("/usr/share/wine/fonts/marlett.ttf", "/usr/lib/wine/fonts/marlett.ttf",
                  "/usr/lib/x86_64-linux-gnu/wine/fonts/marlett.ttf")
# Every prefix is a 64-bit one, whatever Wine packages the machine has: there
# the 32-bit programs (setup.exe, the box driver) see HKLM\Software in the
# 32-bit view (Software\WOW6432Node), as on most users' Windows.
WINE_ARCH = "win64"

# Markers for expected file contents.
SETUP = object()    # the bytes of the setup.exe under test
PRESENT = object()  # any contents
TAVIK = object()    # the bytes of the stand-in tavik.exe
ABSENT = None

# Windows close at once (no window manager here), a crash ends the program
# without a dialog, and the shell's "open" verbs go to the recorder.
TEMPLATE_REG = r"""REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CLASSES_ROOT\.txt]
@="txtfile"

[HKEY_CLASSES_ROOT\txtfile\shell\open\command]
@="\"C:\\harness\\shell_recorder.exe\" \"%1\""

[-HKEY_CLASSES_ROOT\Folder\shell\open\ddeexec]

[HKEY_CLASSES_ROOT\Folder\shell\open\command]
@="\"C:\\harness\\shell_recorder.exe\" \"%1\""

[HKEY_CLASSES_ROOT\Directory\shell\open\command]
@="\"C:\\harness\\shell_recorder.exe\" \"%1\""
"""

# Files that never change in a prefix: hard-linked into the clones.
LINKED_SUFFIXES = (".dll", ".exe", ".nls", ".sys", ".drv", ".vxd", ".ocx", ".cpl", ".acm",
                   ".tlb", ".ttf", ".fon")


class Paths:
    """The work folder, the harness programs and the setup.exe under test."""

    def __init__(self, work, programs, setup):
        self.work = os.path.abspath(work)
        self.programs = os.path.abspath(programs)
        self.setup = os.path.abspath(setup)
        self.template = os.path.join(self.work, "template")


# ---------------------------------------------------------------- the display

@contextlib.contextmanager
def private_display(work):
    """An Xvfb of our own for the block; yields its DISPLAY. Every run has its
    own screen, so boxes of runs in parallel never cover each other (their
    icons are read from the screen)."""
    os.makedirs(work, exist_ok=True)
    read_end, write_end = os.pipe()
    log = open(os.path.join(work, "xvfb.log"), "ab")
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
         "1024x768x24"], pass_fds=(write_end,), stdout=log, stderr=log,
        stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as reader:
        while not number.endswith(b"\n"):
            chunk = reader.read(1)
            if not chunk:
                break
            number += chunk
    try:
        if not number.strip():
            raise RuntimeError("Xvfb did not start, see " + log.name)
        yield ":" + number.decode().strip()
    finally:
        process.terminate()
        process.wait()
        log.close()


def _die_with_parent():
    try:
        import ctypes
        ctypes.CDLL("libc.so.6").prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM
    except OSError:
        pass


# ------------------------------------------------------------ wine processes

def wine_env(prefix, home, display, language="en", user=None):
    """The environment of Wine; with a user name, Wine's user profile folder
    is C:\\users\\USER (Wine takes it from USER)."""
    env = dict(os.environ)
    if user:
        env.update(USER=user, LOGNAME=user)
    env.update(WINEPREFIX=prefix, WINEARCH=WINE_ARCH, HOME=home, DISPLAY=display,
               WINEDEBUG="-all",
               LC_ALL=LANGUAGES[language][0],
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
               TAVIK_HARNESS_LOGS=LOGS)
    env.pop("LANG", None)
    env.pop("LANGUAGE", None)
    return env


def run_wine(env, arguments, log_path, timeout):
    """Runs one Wine command with its output in a file (never a pipe: Wine's
    services would keep a pipe open); returns the exit code."""
    with open(log_path, "ab") as log:
        try:
            return subprocess.run(["wine"] + arguments, env=env, stdout=log, stderr=log,
                                  stdin=subprocess.DEVNULL, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            return "timeout"


def stop_server(env, kill=False):
    subprocess.run(["wineserver", "-k" if kill else "-w"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)


# -------------------------------------------------------------- the prefixes

@contextlib.contextmanager
def locked(path, blocking=True):
    with open(path, "a") as handle:
        try:
            fcntl.flock(handle, fcntl.LOCK_EX | (0 if blocking else fcntl.LOCK_NB))
        except BlockingIOError:
            yield False
            return
        try:
            yield True
        finally:
            fcntl.flock(handle, fcntl.LOCK_UN)


def prefix_arch(prefix):
    """The kind of the prefix ("win32" or "win64") as its registry file tells."""
    with open(os.path.join(prefix, "system.reg"), errors="replace") as handle:
        for line in handle:
            if line.startswith("#arch="):
                return line.strip()[len("#arch="):]
    return ""


def prefix_user_folder(prefix):
    users = os.path.join(prefix, "drive_c", "users")
    names = [n for n in os.listdir(users) if n.lower() != "public"]
    if len(names) != 1:
        raise RuntimeError("cannot tell the prefix's user among " + repr(names))
    return os.path.join(users, names[0]), names[0]


def prepare_template(paths):
    """Makes the template prefix once (under a lock); later calls return at once."""
    os.makedirs(paths.work, exist_ok=True)
    stamp = os.path.join(paths.template, "harness-template")
    with locked(os.path.join(paths.work, "template.lock")):
        if os.path.exists(stamp) and open(stamp).read() == TEMPLATE_VERSION:
            return
        building = paths.template + ".new"
        home = os.path.join(paths.work, "template-home")
        for folder in (building, home):
            shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(home)
        with private_display(paths.work) as display:
            env = wine_env(building, home, display)
            log = os.path.join(paths.work, "template.log")
            if run_wine(env, ["wineboot", "-i"], log, 180) != 0:
                raise RuntimeError("wineboot failed, see " + log)
            reg = os.path.join(paths.work, "shell-verbs.reg")
            with open(reg, "w") as handle:
                handle.write(TEMPLATE_REG)
            if run_wine(env, ["regedit", "/S", reg], log, 60) != 0:
                raise RuntimeError("regedit failed, see " + log)
            stop_server(env)
        if prefix_arch(building) != WINE_ARCH:
            raise RuntimeError("wineboot made a %s prefix, not %s (is wine64 installed?)"
                               % (prefix_arch(building) or "unknown", WINE_ARCH))
        marlett = next((path for path in MARLETT_PLACES if os.path.exists(path)), None)
        if not marlett:
            raise RuntimeError("no marlett.ttf in %s (install fonts-wine)" % ", ".join(MARLETT_PLACES))
        shutil.copy2(marlett, os.path.join(building, "drive_c", "windows", "Fonts", "marlett.ttf"))
        # The profile folders link to HOME: make them real folders of the prefix.
        user_folder, _ = prefix_user_folder(building)
        for name in os.listdir(user_folder):
            path = os.path.join(user_folder, name)
            if os.path.islink(path):
                os.unlink(path)
                os.mkdir(path)
        shutil.rmtree(paths.template, ignore_errors=True)
        os.rename(building, paths.template)
        with open(stamp, "w") as handle:
            handle.write(TEMPLATE_VERSION)


def _clone_file(source, target):
    if source.lower().endswith(LINKED_SUFFIXES):
        os.link(source, target)
    else:
        shutil.copy2(source, target)


def clone_template(paths, prefix):
    shutil.rmtree(prefix, ignore_errors=True)
    shutil.copytree(paths.template, prefix, symlinks=True, copy_function=_clone_file)


@contextlib.contextmanager
def slot(paths):
    """A free slot (prefix + HOME) for one scenario; a fresh clone when the
    template is newer than the slot's prefix."""
    prepare_template(paths)
    slots = os.path.join(paths.work, "slots")
    os.makedirs(slots, exist_ok=True)
    count = max(os.cpu_count() or 1, 1)
    for attempt in range(100000):
        number = attempt % count
        lock_path = os.path.join(slots, "%d.lock" % number)
        with locked(lock_path, blocking=attempt >= count * 20) as free:
            if not free:
                if attempt % count == count - 1:
                    time.sleep(0.2)
                continue
            folder = os.path.join(slots, str(number))
            prefix, home = os.path.join(folder, "prefix"), os.path.join(folder, "home")
            template_stamp = os.path.join(paths.template, "harness-template")
            slot_stamp = os.path.join(prefix, "harness-template")
            if (not os.path.exists(slot_stamp)
                    or os.path.getmtime(slot_stamp) != os.path.getmtime(template_stamp)):
                clone_template(paths, prefix)
            shutil.rmtree(home, ignore_errors=True)
            os.makedirs(home)
            yield prefix, home
            return


# ------------------------------------------------------------------ the world

# The drive letters a scenario's world may map onto a folder ("drives").
MAPPABLE_DRIVES = ("T:",)


def unix_path(prefix, windows_path):
    """Unix path of a C: path of the prefix."""
    assert windows_path[:3].upper() == "C:\\", windows_path
    parts = [p for p in windows_path[3:].split("\\") if p]
    return os.path.join(prefix, "drive_c", *parts)


def expand(text, places):
    for name, value in places.items():
        text = text.replace("{" + name + "}", value)
    return text


def inf_text(sections):
    """A description file in the initialization-file form, as text."""
    lines = []
    for section, entries in sections.items():
        lines.append("[%s]" % section)
        items = entries.items() if isinstance(entries, dict) else enumerate(entries)
        lines += ["%s=%s" % (key, value) for key, value in items]
        lines.append("")
    return "\r\n".join(lines)


def encode_inf(sections, codepage):
    return inf_text(sections).encode(codepage)


def parse_inf(data):
    """Sections and keys (lower case) of a description file, values as bytes,
    as Wine's profile functions read them: the first section of a name and
    the first line of a key count, later ones are never found."""
    sections, current = {}, None
    for raw in data.split(b"\n"):
        line = raw.strip(bytes(range(33)))
        if line.startswith(b"[") and b"]" in line:
            name = line[1:line.index(b"]")].strip().decode("latin-1").lower()
            current = sections.setdefault(name, {}) if name not in sections else None
        elif current is not None and b"=" in line:
            key, value = line.split(b"=", 1)
            current.setdefault(key.strip().decode("latin-1").lower(),
                               value.strip(bytes(range(33))))
    return sections


def _reset(prefix, places):
    for name in ("host", "data", "source", "tools"):
        folder = unix_path(prefix, places[name])
        if os.path.exists(folder):
            subprocess.run(["chattr", "-R", "-i", folder], stderr=subprocess.DEVNULL)
            subprocess.run(["chmod", "-R", "u+w", folder])
            shutil.rmtree(folder)
    desktop = unix_path(prefix, places["desktop"])
    shutil.rmtree(desktop, ignore_errors=True)
    os.makedirs(desktop)


def build_world(paths, prefix, places, scenario, codepage):
    """Writes the scenario's folders and files; the registry part goes into the
    driver's plan."""
    world = scenario["world"]
    _reset(prefix, places)
    for folder in world.get("reset", []):  # folders of the scenario's own
        shutil.rmtree(unix_path(prefix, folder), ignore_errors=True)
    tools = unix_path(prefix, TOOLS)
    os.makedirs(os.path.join(tools, "logs"))
    for name in os.listdir(paths.programs):
        if name.endswith(".exe"):
            shutil.copy2(os.path.join(paths.programs, name), tools)
    if world.get("tavik", True):
        os.makedirs(unix_path(prefix, HOST))
        shutil.copy2(os.path.join(paths.programs, "tavik.exe"), unix_path(prefix, HOST))
        if world.get("host_plugins", True):
            os.makedirs(unix_path(prefix, HOST + "PlugIns"))
    if world.get("data_dir") is not None:  # the data folder, with or without PlugIns
        os.makedirs(unix_path(prefix, DATA), exist_ok=True)
    if world.get("data_plugins"):
        os.makedirs(unix_path(prefix, DATA + "PlugIns"))
    source = unix_path(prefix, places["source"])
    os.makedirs(source)
    shutil.copy2(paths.setup, os.path.join(source, "setup.exe"))
    plugin = world["plugin"]
    if "folder" in plugin:  # a plug-in kept as files, copied as they are
        shutil.copytree(plugin["folder"], source, dirs_exist_ok=True)
    else:
        with open(os.path.join(source, plugin["base"] + ".inf"), "wb") as handle:
            handle.write(encode_inf(plugin["inf"], codepage))
    extra = {places["source"] + k: v for k, v in plugin.get("files", {}).items()}
    extra.update({expand(k, places): v for k, v in world.get("files", {}).items()})
    for path, contents in extra.items():
        target = unix_path(prefix, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if contents is SETUP:
            shutil.copy2(paths.setup, target)
        else:
            with open(target, "wb") as handle:
                handle.write(expand(contents, places).encode(codepage)
                             if isinstance(contents, str) else contents)
    # Folder links (Wine makes a Unix symbolic link a reparse point): each
    # link's place, then the folder it leads to.
    for link, target in world.get("links", {}).items():
        link_path = unix_path(prefix, expand(link, places))
        os.makedirs(os.path.dirname(link_path), exist_ok=True)
        os.symlink(unix_path(prefix, expand(target, places)), link_path)
    # Drive letters mapped onto folders: Wine keeps its drives as symbolic
    # links in the prefix's dosdevices folder. A slot's prefix is reused, so
    # the letters scenarios map are taken away first.
    for letter in MAPPABLE_DRIVES:
        mapping = os.path.join(prefix, "dosdevices", letter.lower())
        if os.path.islink(mapping):
            os.unlink(mapping)
    for letter, target in world.get("drives", {}).items():
        assert letter in MAPPABLE_DRIVES, letter
        os.symlink(unix_path(prefix, expand(target, places)),
                   os.path.join(prefix, "dosdevices", letter.lower()))
    if world.get("readonly_source"):
        for name in plugin["files"]:
            os.chmod(os.path.join(source, *name.split("\\")), 0o444)
        immutable = os.path.join(source, plugin["base"] + ".inf")
        if subprocess.run(["chattr", "+i", immutable]).returncode != 0:
            raise RuntimeError("chattr +i failed on " + immutable)


# ----------------------------------------------------------------- the plan

def hexed(text, codepage):
    data = text.encode(codepage) if isinstance(text, str) else text
    return data.hex() or "-"


def make_plan(scenario, places, codepage):
    world = scenario["world"]
    plugin = world["plugin"]
    h = lambda text: hexed(expand(text, places) if isinstance(text, str) else text, codepage)
    # HKLM is the 32-bit view the box driver and setup.exe see; HKLM64 the 64-bit one.
    lines = ["regdel HKLM " + h(TAVIK_UNINSTALL), "regdel HKLM64 " + h(TAVIK_UNINSTALL),
             "regdel HKCU " + h("Software\\Kestrava")]
    # Every key the scenario looks at starts absent; the world then writes its own.
    general = plugin.get("inf", {}).get("General", {})
    keys = {("HKLM", UNINSTALL_ROOT + general.get("UninstallKey", ""))} | {
        (root, key) for root, key in scenario["after"].get("registry", {})
        if root in ("HKLM", "HKLM64")}
    lines += ["regdel %s %s" % (root, h(key))
              for root, key in sorted(keys) if key != UNINSTALL_ROOT]
    if world.get("tavik", True):
        # A 64-bit Tavik's installer writes its entry in the 64-bit view, as
        # text or (tavik_expandable) as REG_EXPAND_SZ naming %ProgramFiles%.
        expandable = world.get("tavik_expandable")
        lines.append("%s %s %s %s %s" % (
            "regexpand" if expandable else "regset",
            "HKLM64" if world.get("tavik_64_bit") else "HKLM", h(TAVIK_UNINSTALL),
            h("UninstallString"),
            h("%ProgramFiles%\\Tavik\\uninstall.exe" if expandable else HOST + "uninstall.exe")))
    if world.get("data_dir") is not None:
        try:
            lines.append("regset HKCU %s %s %s" % (h(TAVIK_SETTINGS), h("DataDir"),
                                                    h(world["data_dir"])))
        except UnicodeEncodeError:  # a folder the code page cannot name
            u = lambda text: text.encode("utf-8").hex()
            lines.append("regsetw HKCU %s %s %s" % (u(TAVIK_SETTINGS), u("DataDir"),
                                                     u(world["data_dir"])))
    for root, key in world.get("registry_keys", []):
        lines.append("regkey %s %s" % (root, h(key)))
    for root, key, name, value in world.get("registry", []):
        lines.append("regset %s %s %s %s" % (root, h(key), h(name), h(value)))
    if world.get("running"):
        lines.append("start %s %s" % (h('"%stavik.exe" --close=%s' % (HOST, world["running"])),
                                      h(MAIN_WINDOW_CLASS)))
    for step in scenario["steps"]:
        # Another setup.exe started first and left at its first box: the
        # step's run starts while that one still runs.
        if step.get("beside") is not None:
            lines.append("start %s %s" % (h(expand('"%ssetup.exe" %s' % (
                places["source"], step["beside"]), places)), h("#32770")))
        lines += ["hold " + h(path) for path in step.get("hold", [])]
        # Held by a program of its own that lets go after the milliseconds.
        lines += ["start %s %s" % (h('"%sfile_holder.exe" "%s" %d' % (TOOLS, expand(path, places), ms)),
                                   h("TavikFileHolder"))
                  for path, ms in step.get("hold_for", [])]
        lines += ["release " + h(path) for path in step.get("release", [])]
        folder = expand(step.get("cwd", places["source"]), places)
        timeout = step.get("timeout_ms", STEP_TIMEOUT_MS)
        if step.get("uninstall"):
            lines.append("runreg %d HKLM %s %s %s" % (
                timeout, h(UNINSTALL_ROOT + step["uninstall"]),
                h(step.get("uninstall_value", "UninstallString")), h(folder)))
        else:
            command = expand(step.get("command") or '"%ssetup.exe"' % places["source"] + (
                "" if step.get("args") is None else " " + step["args"]), places)
            try:
                lines.append("run %d %s %s" % (timeout, h(command), h(folder)))
            except UnicodeEncodeError:  # a folder the code page cannot name
                lines.append("runw %d %s %s" % (timeout, command.encode("utf-8").hex(),
                                                folder.encode("utf-8").hex()))
        lines += ["press %d" % box["answer"] for box in step["boxes"]]
        lines.append("end")
    for root, key in scenario["after"].get("registry", {}):
        lines.append("dumpreg %s %s" % (root, h(key)))
    return "\n".join(lines) + "\n"


def parse_record(text):
    """The driver's record: per step its boxes, presses, exit; errors; registry."""
    steps, errors, registry = {}, [], {}
    unhex = lambda word: b"" if word == "-" else bytes.fromhex(word)
    for line in text.splitlines():
        words = line.split(" ")
        kind = words[0]
        if kind in ("cmdline", "box", "pressed", "exit", "timeout", "stuck", "nostart"):
            step = steps.setdefault(int(words[1]), {"boxes": [], "exit": None})
        if kind == "cmdline":
            step["cmdline"] = unhex(words[2])
        elif kind == "box":
            buttons = []
            for item in ([] if words[6] == "-" else words[6].split(",")):
                ident, label = item.split(":")
                buttons.append((int(ident.rstrip("*")), ident.endswith("*"), unhex(label)))
            step["boxes"].append({"caption": unhex(words[3]), "text": unhex(words[4]),
                                  "icon": words[5], "buttons": [b[0] for b in buttons],
                                  "default": next((b[0] for b in buttons if b[1]), None),
                                  "labels": [b[2] for b in buttons],
                                  "front": words[7] == "front"})
        elif kind == "pressed":
            step["boxes"][int(words[2])]["pressed"] = words[3]
        elif kind == "exit":
            step["exit"], step["ms"] = int(words[2]), int(words[3])
        elif kind in ("timeout", "stuck", "nostart"):
            errors.append("step %s: %s %s" % (words[1], kind, " ".join(words[2:])))
        elif kind == "regabsent":
            registry[(words[1], unhex(words[2]))] = None
        elif kind == "regkey":
            registry[(words[1], unhex(words[2]))] = {}
        elif kind == "regval":
            # Wine stores every REG_SZ with a terminating zero, whatever length
            # the writer gave: one final zero byte is not part of the text.
            data = unhex(words[5])
            if int(words[4]) == 1 and data.endswith(b"\0"):
                data = data[:-1]
            registry[(words[1], unhex(words[2]))][unhex(words[3])] = (int(words[4]), data)
        elif kind == "error":
            errors.append("driver: " + " ".join(words[1:]))
    return steps, errors, registry


# ------------------------------------------------------------ the comparison

def show_text(data, codepage):
    return data.decode(codepage, errors="backslashreplace").replace("\r", "\\r")


def show_box(box, codepage, answer=None):
    buttons = ", ".join(BUTTON_NAMES.get(b, str(b)) + ("*" if b == box["default"] else "")
                        for b in box["buttons"])
    line = '[%s] "%s" icon=%s buttons=%s' % (show_text(box["caption"], codepage),
                                            show_text(box["text"], codepage), box["icon"],
                                            buttons)
    if answer is not None:
        line += " answer=" + BUTTON_NAMES.get(answer, str(answer))
    elif not box.get("front", True):
        line += " (not the foreground window)"
    return line


def compare_boxes(scenario, steps, places, codepage, japanese):
    problems = []
    for number, step in enumerate(scenario["steps"]):
        actual = steps.get(number, {"boxes": [], "exit": None})
        expected = []
        for planned in step["boxes"]:
            planned = dict(planned, values=[expand(v, places) for v in planned["values"]])
            box = expected_box(planned, japanese)
            box.update(caption=box["caption"].encode(codepage), text=box["text"].encode(codepage))
            expected.append((box, planned))
        for index in range(max(len(expected), len(actual["boxes"]))):
            want = expected[index][0] if index < len(expected) else None
            got = actual["boxes"][index] if index < len(actual["boxes"]) else None
            # Every box is the foreground window, the first of a run too.
            if want and got and got["front"] and all(
                    want[k] == got[k] for k in ("caption", "text", "icon", "buttons", "default")):
                continue
            lines = ["step %d, box %d:" % (number, index + 1)]
            lines.append("  expected: " + (show_box(want, codepage, expected[index][1]["answer"])
                                           + " (%s)" % expected[index][1]["id"]
                                           if want else "no box"))
            lines.append("  actual:   " + (show_box(got, codepage) if got else
                                           "no box (setup ended)"))
            if want and got and want["text"] != got["text"]:
                lines.append("  expected text bytes: " + want["text"].hex())
                lines.append("  actual text bytes:   " + got["text"].hex())
            problems.append("\n".join(lines))
            break
        if actual["exit"] != step.get("exit", 0):
            code = actual["exit"]
            problems.append("step %d: exit code %s, expected %d" % (
                number, "%d (0x%08X)" % (code, code) if code is not None else "none",
                step.get("exit", 0)))
        if step.get("min_seconds") and actual.get("ms", 0) < step["min_seconds"] * 1000:
            problems.append("step %d took %d ms, expected at least %d s" % (
                number, actual.get("ms", 0), step["min_seconds"]))
        if step.get("max_seconds") and actual.get("ms", 0) > step["max_seconds"] * 1000:
            problems.append("step %d took %d ms, expected at most %d s" % (
                number, actual.get("ms", 0), step["max_seconds"]))
    return problems


def log_lines(prefix, name, codepage):
    path = unix_path(prefix, LOGS + "\\" + name)
    if not os.path.exists(path):
        return []
    return [line.rstrip(b"\r").rstrip(b" ") for line in open(path, "rb").read().split(b"\n")
            if line.strip()]


def compare_world(paths, prefix, scenario, places, codepage, registry):
    after = scenario["after"]
    problems = []
    enc = lambda text: expand(text, places).encode(codepage)
    for path, want in after.get("files", {}).items():
        target = unix_path(prefix, expand(path, places))
        exists = os.path.isfile(target)
        if want is ABSENT:
            if exists or os.path.exists(target):
                problems.append("%s: present, expected absent" % path)
            continue
        if not exists:
            problems.append("%s: absent, expected present" % path)
            continue
        if want is PRESENT:
            continue
        data = open(target, "rb").read()
        expected = (open(paths.setup, "rb").read() if want is SETUP
                    else open(os.path.join(paths.programs, "tavik.exe"), "rb").read()
                    if want is TAVIK else want.encode(codepage) if isinstance(want, str) else want)
        if data != expected:
            problems.append("%s: contents %r, expected %r" % (
                path, data[:80], expected[:80]))
    for path, want in after.get("dirs", {}).items():
        if os.path.isdir(unix_path(prefix, expand(path, places))) != want:
            problems.append("%s: folder %s, expected %s" % (
                path, "present" if not want else "absent", "present" if want else "absent"))
    for path in after.get("writable", []):
        target = unix_path(prefix, expand(path, places))
        if os.path.exists(target) and not os.stat(target).st_mode & stat.S_IWUSR:
            problems.append("%s: read-only, expected writable" % path)
    for path, sections in after.get("inf", {}).items():
        target = unix_path(prefix, expand(path, places))
        if not os.path.isfile(target):
            problems.append("%s: description file absent" % path)
            continue
        actual = parse_inf(open(target, "rb").read())
        for section, values in sections.items():
            want = {str(k).lower(): enc(v) for k, v in
                    (values.items() if isinstance(values, dict) else enumerate(values))}
            got = actual.get(section.lower(), {})
            if got != want:
                problems.append("%s [%s]:\n  expected: %s\n  actual:   %s" % (
                    path, section, _show_values(want, codepage), _show_values(got, codepage)))
    for (root, key), want in after.get("registry", {}).items():
        got = registry.get((root, enc(key)), "not dumped")
        if isinstance(got, dict):  # value names match without regard to case
            got = {name.lower(): value for name, value in got.items()}
        if want is not None:  # a text, or (type, bytes)
            want = {enc(n).lower(): v if isinstance(v, tuple) else (1, enc(v))
                    for n, v in want.items()}
        if got != want:
            problems.append("%s\\%s:\n  expected: %s\n  actual:   %s" % (
                root, key, _show_key(want, codepage), _show_key(got, codepage)))
    # Shell opens and Tavik starts are checked always: none unless listed.
    for log, label in (("shell_opens", "shell-opens.log"), ("tavik_log", "tavik.log")):
        want = [enc(line) for line in after.get(log, [])]
        got = log_lines(prefix, label, codepage)
        if got != want:
            problems.append("%s:\n  expected: %s\n  actual:   %s" % (
                log, [show_text(x, codepage) for x in want],
                [show_text(x, codepage) for x in got]))
    return problems


def _show_values(values, codepage):
    return "{%s}" % ", ".join("%s=%s" % (k.decode(codepage) if isinstance(k, bytes) else k,
                                         show_text(v, codepage))
                              for k, v in sorted(values.items(), key=lambda kv: _key(kv[0])))


def _key(name):
    name = name.decode("latin-1") if isinstance(name, bytes) else name
    return (0, int(name), "") if name.isdigit() else (1, 0, name)


def _show_key(values, codepage):
    if values is None:
        return "no key"
    if isinstance(values, str):
        return values
    return "{%s}" % ", ".join("%s=%s (type %d)" % (show_text(n, codepage), show_text(v, codepage),
                                                   t)
                              for n, (t, v) in sorted(values.items()))


# -------------------------------------------------------------- one scenario

def run_scenario(paths, scenario, keep_log_folder=None):
    """Runs the scenario in a free slot; returns (problems, seconds, record)."""
    language = scenario.get("lang", "en")
    codepage = LANGUAGES[language][1]
    started = time.monotonic()
    with slot(paths) as (prefix, home), private_display(paths.work) as display:
        user_folder, user = prefix_user_folder(prefix)
        # A user of the scenario's own name: the package in its Downloads.
        other_user = scenario["world"].get("user")
        source = SOURCE
        if other_user:
            user = other_user
            source = "C:\\users\\%s\\Downloads\\myplugin\\" % user
        places = {"host": HOST, "data": DATA, "source": source, "tools": TOOLS,
                  "desktop": "C:\\users\\%s\\Desktop\\" % user}
        env = wine_env(prefix, home, display, language, other_user)
        try:
            build_world(paths, prefix, places, scenario, codepage)
            tools = unix_path(prefix, TOOLS)
            with open(os.path.join(tools, "plan.txt"), "w") as handle:
                handle.write(make_plan(scenario, places, codepage))
            log = os.path.join(home, "wine.log")
            status = run_wine(env, [TOOLS + "box_driver.exe", TOOLS + "plan.txt",
                                    TOOLS + "record.txt"], log, 600)
            record_path = os.path.join(tools, "record.txt")
            record = open(record_path, "rb").read().decode("ascii") if os.path.exists(
                record_path) else ""
            steps, errors, registry = parse_record(record)
            problems = list(errors)
            if status != 0 or not record.endswith("done\n"):
                problems.append("box driver ended with %r; see %s" % (status, log))
            problems += compare_boxes(scenario, steps, places, codepage, language == "ja")
            problems += compare_world(paths, prefix, scenario, places, codepage, registry)
            if keep_log_folder:
                os.makedirs(keep_log_folder, exist_ok=True)
                for name in ("plan.txt", "record.txt"):
                    if os.path.exists(os.path.join(tools, name)):
                        shutil.copy2(os.path.join(tools, name), keep_log_folder)
            return problems, time.monotonic() - started, steps
        finally:
            if scenario["world"].get("readonly_source"):
                subprocess.run(["chattr", "-R", "-i", unix_path(prefix, SOURCE)],
                               stderr=subprocess.DEVNULL)
            # Nothing of this run lingers into the next, which has another display.
            stop_server(env, kill=True)
            if other_user:  # the slot's next scenario finds one user folder again
                shutil.rmtree(unix_path(prefix, "C:\\users\\" + other_user),
                              ignore_errors=True)
