"""The scenarios of setup.exe: one table row per scenario, built from the
sample plug-in and a few helpers. Each row: the world before, the steps (the
command line and every box with its answer), the world after.

Places in paths: {host} Tavik's folder, {data} Tavik's data folder, {source}
the plug-in source folder (setup.exe and myplugin.inf), {desktop} the desktop.
World keys: tavik (registered, default True), host_plugins (default True),
data_dir (DataDir value; a text the code page cannot hold is written
through the W form), data_plugins, running (stand-in Tavik closing
"now", after N ms, or "never"), plugin, files (extra files), readonly_source,
user (Wine's user of that name, whose profile folder is C:\\users\\USER; {source}
is then its Downloads\\myplugin\\), reset (folders outside the usual places
that the world makes, removed first), registry_keys (keys made without a
value) and registry (values written).
After keys: files (contents, SETUP, PRESENT or ABSENT), dirs, writable, inf
(sections of description files), registry, shell_opens, tavik_log; shell_opens
and tavik_log default to "none"."""

import time

import harness
from harness import ABSENT, HOST, PRESENT, SETUP, TAVIK, TAVIK_UNINSTALL, UNINSTALL_ROOT
from messages import CANCEL, NO, OK, YES, box

HOST_PLUGINS = "{host}PlugIns\\"
DATA_PLUGINS = "{data}PlugIns\\"
EXTRACT = "{desktop}myplugin\\"

FILES = {"sample.dll": "MZ sample plug-in\r\n", "sub\\data.dat": "sample data\r\n",
         "readme.txt": "Sample Plug-In readme\r\n"}
SAMPLE = {"base": "myplugin",
          "inf": {"General": {"Name": "Sample Plug-In", "UninstallKey": "SamplePlugIn",
                              "Readme": "readme.txt", "Version": "1.0.0",
                              "Publisher": "Example Plug-In Works"},
                  "Files": ["sample.dll", "sub\\data.dat"]},
          "files": FILES}
JAPANESE = {"base": "myplugin",
            "inf": {"General": {"Name": "サンプル・プラグイン", "UninstallKey": "SamplePlugIn",
                                "Readme": "readme.txt", "ReadmeJPN": "readme_jp.txt",
                                "Publisher": "見本工房"},
                    "Files": ["sample.dll", "sub\\data.dat"]},
            "files": dict(FILES, **{"readme_jp.txt": "サンプルの説明\r\n"})}
NAME, NAME_JA = "Sample Plug-In", "サンプル・プラグイン"
UNINSTALL_COMMAND = '"{host}setup.exe" "myplugin" u'
ENTRY = ("HKLM", UNINSTALL_ROOT + "SamplePlugIn")
# The run's local date, as the entry's InstallDate (a run across midnight fails).
TODAY = time.strftime("%Y%m%d")
ONE = (4, b"\x01\x00\x00\x00")  # REG_DWORD 1


def entry(name=NAME, target=None, base="myplugin", version="1.0.0",
          publisher="Example Plug-In Works"):
    """Every value of the uninstall entry an installation writes; the
    sample's files come to one KiB."""
    command = UNINSTALL_COMMAND.replace("myplugin", base)
    values = {"DisplayName": name, "UninstallString": command,
              "QuietUninstallString": command + " /quiet",
              "DisplayIcon": "{host}tavik.exe,0", "InstallLocation": target or HOST_PLUGINS,
              "EstimatedSize": ONE, "InstallDate": TODAY, "NoModify": ONE, "NoRepair": ONE}
    if version:
        values["DisplayVersion"] = version
    if publisher:
        values["Publisher"] = publisher
    return values


def plugin(base=SAMPLE, general=None, files=None, delete=None, extra_files=None, drop=()):
    """The sample plug-in with parts of its description file changed."""
    inf = {section: dict(values) if isinstance(values, dict) else list(values)
           for section, values in base["inf"].items()}
    inf["General"].update(general or {})
    for key in drop:
        inf["General"].pop(key)
    if files is not None:
        inf["Files"] = files
    if delete is not None:
        inf["Delete"] = delete
    return dict(base, inf=inf, files=dict(base["files"], **(extra_files or {})))


def merge(*parts):
    """The union of `after` parts; later parts win key by key."""
    result = {}
    for part in parts:
        for key, value in part.items():
            if isinstance(value, dict):
                result[key] = {**result.get(key, {}), **value}
            else:
                result[key] = value
    return result


def nothing_installed(target=HOST_PLUGINS):
    return {"files": {target + "sample.dll": ABSENT, target + "readme.txt": ABSENT,
                      "{host}setup.exe": ABSENT, "{host}myplugin.inf": ABSENT},
            "registry": {ENTRY: None}}


def installed(target=HOST_PLUGINS, name=NAME, readme="readme.txt", extra_records=(),
              base="myplugin"):
    """The plug-in's files in `target`, the host-folder copies and the entry."""
    copied = ["sample.dll", "sub\\data.dat", readme]
    copy = "{host}%s.inf" % base
    return {"files": dict({target + f: JAPANESE["files"][f] for f in copied},
                          **{"{host}setup.exe": SETUP, copy: PRESENT}),
            "writable": [target + f for f in copied],
            "inf": {copy: {"DelFiles": [target + f for f in copied]
                           + [target + f for f in extra_records]}},
            "registry": {ENTRY: entry(name, target, base, *(
                (None, "見本工房") if name == NAME_JA else ("1.0.0", "Example Plug-In Works")))}}


def uninstalled(target=HOST_PLUGINS, base="myplugin"):
    """Every recorded file and the emptied subfolder gone; the setup.exe copy
    and the plug-in folder itself kept."""
    return {"files": {target + "sample.dll": ABSENT, target + "sub\\data.dat": ABSENT,
                      target + "readme.txt": ABSENT, "{host}%s.inf" % base: ABSENT,
                      "{host}setup.exe": SETUP},
            "dirs": {target + "sub": False, target.rstrip("\\"): True},
            "registry": {ENTRY: None}}


def extracted(readme="readme.txt"):
    copied = ["sample.dll", "sub\\data.dat", readme]
    return {"files": {EXTRACT + f: JAPANESE["files"][f] for f in copied},
            "inf": {"{source}myplugin.inf": {"DelFiles": [EXTRACT + f for f in copied]}},
            "shell_opens": [EXTRACT]}


def install(answer_done=NO, name=NAME, extra=(), args="myplugin"):
    """The install step over a free host plug-in folder."""
    return {"args": args, "boxes": [box("MsgConfirmInstall", name, answer=YES), *extra,
                                          box("MsgInstallDone", answer=answer_done)]}


def uninstall(name=NAME, last="MsgUninstallDone", **step):
    return dict({"uninstall": "SamplePlugIn",
                 "boxes": [box("MsgConfirmUninstall", name, answer=YES), box(last)]}, **step)


def inf_text(base, records):
    """A host-folder copy of the description file holding `records`."""
    return harness.inf_text(dict(base["inf"], DelFiles=records))


def registered(name=NAME):
    """The plug-in's uninstall entry as an installation leaves it."""
    return [ENTRY + ("DisplayName", name), ENTRY + ("UninstallString", UNINSTALL_COMMAND)]


def scenario(name, steps, after, lang="en", **world):
    world.setdefault("plugin", JAPANESE if lang == "ja" else SAMPLE)
    return {"name": name, "lang": lang, "world": world, "steps": steps, "after": after}


OTHER_PLUGIN = "C:\\Program Files\\OtherApp\\PlugIns\\core.dll"
USER_FOLDER = "C:\\users\\Public\\mine\\"
OTHERS_COPY = ("[General]\r\nName=Other\r\nUninstallKey=OtherPlugIn\r\n[DelFiles]\r\n"
               "0=" + HOST + "PlugIns\\other.dll\r\n")
README_OPENED = {"shell_opens": [HOST_PLUGINS + "readme.txt"]}
LONG_DELETE = "x" * 240 + ".dat"   # its record is longer than MAX_PATH
# What that record reads back as when cut to 255 characters: a file there must stay.
LONG_RECORD_CUT = (HOST + "PlugIns\\" + LONG_DELETE)[:255]

SCENARIOS = [
    # A double-click: the one description file beside the program is taken,
    # and the entry names it as if it had been given.
    scenario("no-arguments", [install(args=None), uninstall()],
             merge(uninstalled(), README_OPENED)),
    scenario("no-arguments-two-plugins",
             [{"args": None, "boxes": [box("MsgStartWithName",
                                           "\rsetup.exe myplugin\rsetup.exe other")]}],
             merge(nothing_installed(), {"files": {"{source}other.inf": PRESENT}}),
             files={"{source}other.inf": harness.inf_text(SAMPLE["inf"])}),
    # Double-clicked inside the ZIP file in Explorer: setup.exe alone in a
    # temporary folder of its own says to extract the package first.
    *[scenario("started-inside-the-zip" + suffix,
               [{"command": '"{source}Temp1_myplugin.zip\\setup.exe"',
                 "cwd": "{source}Temp1_myplugin.zip\\", "boxes": [box("MsgExtractFirst")]}],
               merge(nothing_installed(), {"dirs": {EXTRACT: False}}), lang=lang,
               files={"{source}Temp1_myplugin.zip\\setup.exe": SETUP})
      for lang, suffix in (("en", ""), ("ja", "-ja"))],
    # The copy in Tavik's folder only uninstalls: without "u" it changes
    # nothing, the records above all, and the uninstall then removes everything.
    scenario("host-copy-without-u",
             [install(),
              {"command": '"{host}setup.exe" myplugin', "cwd": HOST,
               "boxes": [box("MsgStartWithName")]},
              {"command": '"{host}setup.exe"', "cwd": HOST, "boxes": [box("MsgStartWithName")]},
              uninstall()],
             merge(uninstalled(), README_OPENED)),
    scenario("no-uninstall-key", [{"args": "myplugin", "boxes": [box("MsgAbort")]}],
             nothing_installed(), plugin=plugin(drop=["UninstallKey"])),
    scenario("no-uninstall-key-ja", [{"args": "myplugin", "boxes": [box("MsgAbort")]}],
             nothing_installed(), lang="ja", plugin=plugin(JAPANESE, drop=["UninstallKey"])),
    scenario("install", [install(answer_done=YES)],
             merge(installed(), README_OPENED, {"tavik_log": ["start"]})),
    scenario("install-ja", [install(answer_done=YES, name=NAME_JA)],
             merge(installed(name=NAME_JA, readme="readme_jp.txt"),
                   {"shell_opens": [HOST_PLUGINS + "readme_jp.txt"], "tavik_log": ["start"],
                    "files": {HOST_PLUGINS + "readme.txt": ABSENT}}), lang="ja"),
    scenario("install-done-no", [install(answer_done=NO)], merge(installed(), README_OPENED)),
    scenario("install-cancel", [{"args": "myplugin",
                                 "boxes": [box("MsgConfirmInstall", NAME, answer=CANCEL)]}],
             merge(nothing_installed(), {"dirs": {EXTRACT: False}})),
    scenario("install-no-extracts", [{"args": "myplugin",
                                      "boxes": [box("MsgConfirmInstall", NAME, answer=NO)]}],
             merge(nothing_installed(), extracted())),
    scenario("not-installed-extracts", [{"args": "myplugin",
                                         "boxes": [box("MsgHostNotInstalled", answer=YES)]}],
             merge(nothing_installed(), extracted()), tavik=False),
    scenario("not-installed-no", [{"args": "myplugin",
                                   "boxes": [box("MsgHostNotInstalled", answer=NO)]}],
             merge(nothing_installed(), {"dirs": {EXTRACT: False}}), tavik=False),
    scenario("no-plugin-folder-extracts",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                                             box("MsgNoPluginFolder")]}],
             merge(nothing_installed(), extracted()), host_plugins=False),
    scenario("running-tavik-closes",
             [dict(install(extra=[box("MsgHostRunning", answer=YES)]), min_seconds=5)],
             merge(installed(), README_OPENED,
                   {"tavik_log": ["start --close=now", "close-request", "closed"]}),
             running="now"),
    scenario("running-tavik-closes-late",
             [dict(install(extra=[box("MsgHostRunning", answer=YES)]), min_seconds=8)],
             merge(installed(), README_OPENED,
                   {"tavik_log": ["start --close=3000", "close-request", "closed"]}),
             running="3000"),
    scenario("running-tavik-kept",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                                             box("MsgHostRunning", answer=NO)]}],
             merge(nothing_installed(), {"tavik_log": ["start --close=now"]}), running="now"),
    scenario("running-tavik-wont-quit",
             [{"args": "myplugin", "min_seconds": 20,
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgHostRunning", answer=YES), box("MsgHostWontQuit")]}],
             merge(nothing_installed(), {"tavik_log": ["start --close=never", "close-request"]}),
             running="never"),
    scenario("choose-data-folder",
             [install(extra=[box("MsgChooseFolder", HOST_PLUGINS, DATA_PLUGINS, answer=NO)]),
              uninstall()],
             merge(uninstalled(DATA_PLUGINS),
                   {"shell_opens": [DATA_PLUGINS + "readme.txt"],
                    "files": {HOST_PLUGINS + "sample.dll": ABSENT}, "dirs": {HOST_PLUGINS: True}}),
             data_dir="C:\\TavikData", data_plugins=True),
    scenario("choose-host-folder-ja",
             [install(name=NAME_JA, extra=[box("MsgChooseFolder", HOST_PLUGINS, DATA_PLUGINS,
                                               answer=YES)])],
             merge(installed(name=NAME_JA, readme="readme_jp.txt"),
                   {"shell_opens": [HOST_PLUGINS + "readme_jp.txt"],
                    "files": {DATA_PLUGINS + "sample.dll": ABSENT}}),
             lang="ja", data_dir="C:\\TavikData\\", data_plugins=True),
    scenario("data-folder-without-plugins", [install()], merge(installed(), README_OPENED),
             data_dir="C:\\TavikData"),
    scenario("already-installed", [install(extra=[box("MsgAlreadyInstalled", NAME)])],
             merge(installed(), README_OPENED),
             files={HOST_PLUGINS + "sample.dll": "old version"}),
    scenario("already-installed-in-data",
             [install(extra=[box("MsgAlreadyInstalled", NAME)])],
             merge(installed(DATA_PLUGINS), {"shell_opens": [DATA_PLUGINS + "readme.txt"]}),
             data_dir="C:\\TavikData", data_plugins=True,
             files={DATA_PLUGINS + "sample.dll": "old version"}),
    scenario("file-missing",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                                             box("MsgFileMissing", "missing.dll")]}],
             merge(nothing_installed(),
                   {"files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                    "inf": {"{source}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll"]}}}),
             plugin=plugin(files=["sample.dll", "missing.dll", "sub\\data.dat"])),
    scenario("readonly-source", [install()],
             merge(installed(), README_OPENED,
                   {"inf": {"{source}myplugin.inf": {"DelFiles": {}}}}),
             readonly_source=True),
    scenario("readonly-source-extracts",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME, answer=NO)]}],
             merge(nothing_installed(), extracted(), {
                 "inf": {"{source}myplugin.inf": {"DelFiles": {}}},
                 "writable": [EXTRACT + f for f in ("sample.dll", "sub\\data.dat", "readme.txt")]}),
             readonly_source=True),
    scenario("stale-records-dropped", [install()], merge(installed(), README_OPENED),
             plugin=dict(SAMPLE, inf=dict(SAMPLE["inf"], DelFiles=[
                 "C:\\old\\%d.dll" % n for n in range(6)]))),
    scenario("stale-records-twice", [install()], merge(installed(), README_OPENED),
             plugin=plugin(extra_files={"myplugin.inf": harness.inf_text(SAMPLE["inf"]) + (
                 "[DelFiles]\r\n3=C:\\old\\3.dll\r\n3=C:\\old\\again.dll\r\n"
                 "4=C:\\old\\4.dll\r\n")})),
    scenario("files-entry-escapes",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgCopyFailed", HOST_PLUGINS + "..\\outside.dll")]}],
             merge(nothing_installed(),
                   {"files": {"{host}outside.dll": ABSENT,
                              HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                    "inf": {"{source}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll"]}}}),
             plugin=plugin(files=["sample.dll", "..\\outside.dll"]),
             files={"C:\\outside.dll": "outside"}),
    scenario("files-entry-absolute",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgCopyFailed", HOST_PLUGINS + "C:\\outside.dll")]}],
             merge(nothing_installed(),
                   {"files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                    "inf": {"{source}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll"]}}}),
             plugin=plugin(files=["sample.dll", "C:\\outside.dll"]),
             files={"C:\\outside.dll": "outside"}),
    scenario("readme-escapes",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgCopyFailed", HOST_PLUGINS + "..\\notes.txt")]}],
             merge(nothing_installed(),
                   {"files": {"{host}notes.txt": ABSENT,
                              HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                    "inf": {"{source}myplugin.inf": {"DelFiles": [
                        HOST_PLUGINS + "sample.dll", HOST_PLUGINS + "sub\\data.dat"]}}}),
             plugin=plugin(general={"Readme": "..\\notes.txt"}),
             files={"C:\\notes.txt": "notes"}),
    scenario("delete-entries",
             [install(), uninstall()],
             merge(uninstalled(), README_OPENED,
                   {"files": {"{host}tavik.exe": PRESENT, HOST_PLUGINS + "extra.cfg": ABSENT}}),
             plugin=plugin(delete=["..\\tavik.exe", "extra.cfg"])),
    scenario("delete-entries-recorded",
             [install()],
             merge(installed(extra_records=["extra.cfg"]), README_OPENED),
             plugin=plugin(delete=["..\\tavik.exe", "extra.cfg", LONG_DELETE])),
    scenario("uninstall", [install(), uninstall()], merge(uninstalled(), README_OPENED)),
    scenario("uninstall-ja", [install(name=NAME_JA), uninstall(name=NAME_JA)],
             merge(uninstalled(), {"shell_opens": [HOST_PLUGINS + "readme_jp.txt"]}), lang="ja"),
    scenario("uninstall-no-aborts",
             [install(), {"uninstall": "SamplePlugIn",
                          "boxes": [box("MsgConfirmUninstall", NAME, answer=NO),
                                    box("MsgAbort")]}],
             merge(installed(), README_OPENED)),
    scenario("uninstall-file-in-use",
             [install(), uninstall(last="MsgUninstallFailed",
                                   hold=[HOST_PLUGINS + "sub\\data.dat"])],
             merge(installed(), README_OPENED,
                   {"files": {HOST_PLUGINS + "sample.dll": ABSENT}})),
    scenario("uninstall-after-release",
             [install(), uninstall(last="MsgUninstallFailed",
                                   hold=[HOST_PLUGINS + "sub\\data.dat"]),
              uninstall(release=[HOST_PLUGINS + "sub\\data.dat"])],
             merge(uninstalled(), README_OPENED)),
    scenario("uninstall-twice",
             [install(), uninstall(),
              {"command": UNINSTALL_COMMAND, "cwd": HOST, "boxes": []}],
             merge(uninstalled(), README_OPENED)),
    scenario("readonly-source-uninstall", [install(), uninstall()],
             merge(uninstalled(), README_OPENED), readonly_source=True),
    scenario("quoted-base-name", [install(args='"My Plugin"'), uninstall()],
             merge(uninstalled(base="My Plugin"), README_OPENED,
                   {"inf": {"{source}My Plugin.inf": {"DelFiles": [
                       HOST_PLUGINS + f for f in ("sample.dll", "sub\\data.dat", "readme.txt")]}}}),
             plugin=dict(SAMPLE, base="My Plugin")),
    scenario("upper-case-u-installs", [install(args="myplugin U")],
             merge(installed(), README_OPENED)),
    scenario("desktop-folder-failed",
             [{"args": "myplugin", "boxes": [box("MsgHostNotInstalled", answer=YES),
                                             box("MsgDesktopFolderFailed")]}],
             merge(nothing_installed(), {"files": {"{desktop}myplugin": "a file"}}),
             tavik=False, files={"{desktop}myplugin": "a file"}),
    scenario("folder-failed",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                                             box("MsgFolderFailed", HOST_PLUGINS + "sub\\")]}],
             merge(nothing_installed(), {"files": {HOST_PLUGINS + "sub": "a file",
                                                   HOST_PLUGINS + "sample.dll": FILES["sample.dll"]}}),
             files={HOST_PLUGINS + "sub": "a file"}),
    scenario("uninstall-long-record", [uninstall()],
             merge(uninstalled(), {"files": {LONG_RECORD_CUT: "keep"}}),
             files={HOST_PLUGINS + "sample.dll": "installed", HOST_PLUGINS + "readme.txt": "read",
                    LONG_RECORD_CUT: "keep", "{host}setup.exe": SETUP,
                    "{host}myplugin.inf": inf_text(SAMPLE, [
                        HOST_PLUGINS + "sample.dll", HOST_PLUGINS + LONG_DELETE,
                        HOST_PLUGINS + "readme.txt"])},
             registry=registered()),

    # The Japanese texts of the other boxes.
    scenario("not-installed-extracts-ja", [{"args": "myplugin",
                                            "boxes": [box("MsgHostNotInstalled", answer=YES)]}],
             merge(nothing_installed(), extracted("readme_jp.txt")), lang="ja", tavik=False),
    scenario("no-plugin-folder-extracts-ja",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME_JA, answer=YES),
                                             box("MsgNoPluginFolder")]}],
             merge(nothing_installed(), extracted("readme_jp.txt")), lang="ja",
             host_plugins=False),
    scenario("running-tavik-wont-quit-ja",
             [{"args": "myplugin", "min_seconds": 20,
               "boxes": [box("MsgConfirmInstall", NAME_JA, answer=YES),
                         box("MsgHostRunning", answer=YES), box("MsgHostWontQuit")]}],
             merge(nothing_installed(), {"tavik_log": ["start --close=never", "close-request"]}),
             lang="ja", running="never"),
    scenario("already-installed-ja",
             [install(name=NAME_JA, extra=[box("MsgAlreadyInstalled", NAME_JA)])],
             merge(installed(name=NAME_JA, readme="readme_jp.txt"),
                   {"shell_opens": [HOST_PLUGINS + "readme_jp.txt"]}),
             lang="ja", files={HOST_PLUGINS + "sample.dll": "old version"}),
    scenario("file-missing-ja",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME_JA, answer=YES),
                                             box("MsgFileMissing", "missing.dll")]}],
             nothing_installed(), lang="ja",
             plugin=plugin(JAPANESE, files=["missing.dll"])),
    scenario("files-entry-escapes-ja",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME_JA, answer=YES),
                         box("MsgCopyFailed", HOST_PLUGINS + "..\\outside.dll")]}],
             merge(nothing_installed(), {"files": {"{host}outside.dll": ABSENT}}), lang="ja",
             plugin=plugin(JAPANESE, files=["..\\outside.dll"]),
             files={"C:\\outside.dll": "outside"}),
    scenario("folder-failed-ja",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME_JA, answer=YES),
                                             box("MsgFolderFailed", HOST_PLUGINS + "sub\\")]}],
             nothing_installed(), lang="ja", plugin=plugin(JAPANESE, files=["sub\\data.dat"]),
             files={HOST_PLUGINS + "sub": "a file"}),
    scenario("desktop-folder-failed-ja",
             [{"args": "myplugin", "boxes": [box("MsgHostNotInstalled", answer=YES),
                                             box("MsgDesktopFolderFailed")]}],
             nothing_installed(), lang="ja", tavik=False, files={"{desktop}myplugin": "a file"}),
    scenario("uninstall-file-in-use-ja",
             [install(name=NAME_JA), uninstall(name=NAME_JA, last="MsgUninstallFailed",
                                               hold=[HOST_PLUGINS + "sub\\data.dat"])],
             merge(installed(name=NAME_JA, readme="readme_jp.txt"),
                   {"shell_opens": [HOST_PLUGINS + "readme_jp.txt"],
                    "files": {HOST_PLUGINS + "sample.dll": ABSENT}}), lang="ja"),
    # The readme rule and extraction over an earlier one.
    scenario("readme-only", [install()],
             merge(README_OPENED, {
                 "files": {HOST_PLUGINS + "readme.txt": FILES["readme.txt"],
                           HOST_PLUGINS + "sample.dll": ABSENT, "{host}setup.exe": SETUP},
                 "inf": {"{host}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "readme.txt"]}},
                 "registry": {ENTRY: entry()}}),
             plugin=plugin(files=[])),
    scenario("readme-listed-in-files", [install()],
             merge(README_OPENED, {
                 "files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                 "inf": {"{host}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll",
                                                             HOST_PLUGINS + "ReadMe.TXT"]}}}),
             plugin=plugin(files=["sample.dll", "ReadMe.TXT"])),
    scenario("no-readme-starts-tavik", [install(answer_done=YES)],
             merge({"files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"],
                              HOST_PLUGINS + "readme.txt": ABSENT},
                    "inf": {"{host}myplugin.inf": {"DelFiles": [
                        HOST_PLUGINS + "sample.dll", HOST_PLUGINS + "sub\\data.dat"]}},
                    "tavik_log": ["start"]}),
             plugin=plugin(drop=["Readme"])),
    scenario("extract-over-earlier-extract",
             [{"args": "myplugin", "boxes": [box("MsgConfirmInstall", NAME, answer=NO)]}],
             merge(nothing_installed(), extracted()),
             files={EXTRACT + "sample.dll": "an earlier extraction"}),
    scenario("readme-jpn-blank-ja", [install(name=NAME_JA)],
             merge(installed(name=NAME_JA), README_OPENED,
                   {"files": {HOST_PLUGINS + "readme_jp.txt": ABSENT}}),
             lang="ja", plugin=plugin(JAPANESE, general={"ReadmeJPN": ""})),
    scenario("uninstall-without-tavik-entry",
             [{"command": UNINSTALL_COMMAND, "cwd": HOST,
               "boxes": [box("MsgHostNotInstalled", answer=YES),
                         box("MsgFileMissing", "sample.dll")]}],
             {"files": {HOST_PLUGINS + "sample.dll": "installed", "{host}setup.exe": SETUP},
              "dirs": {EXTRACT: True},
              "inf": {"{host}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll"]}},
              "registry": {ENTRY: {"DisplayName": NAME, "UninstallString": UNINSTALL_COMMAND}}},
             tavik=False, registry=registered(),
             files={HOST_PLUGINS + "sample.dll": "installed", "{host}setup.exe": SETUP,
                    "{host}myplugin.inf": inf_text(SAMPLE, [HOST_PLUGINS + "sample.dll"])}),
    # Found in the 64-bit view; the plug-in's entry goes to the 32-bit view
    # (where HKLM names it for 32-bit programs), none to the 64-bit one.
    scenario("install-tavik-64-bit",
             [install(answer_done=YES)],
             merge(installed(), README_OPENED, {"tavik_log": ["start"], "registry": {
                 ("HKLM64", ENTRY[1]): None, ("HKLM", harness.TAVIK_UNINSTALL): None,
                 ("HKLM64", harness.TAVIK_UNINSTALL): {
                     "UninstallString": HOST + "uninstall.exe"}}}),
             tavik_64_bit=True),
    scenario("readme-enu", [install()],
             merge(installed(), README_OPENED, {"files": {HOST_PLUGINS + "other.txt": ABSENT}}),
             plugin=plugin(general={"Readme": "other.txt", "ReadmeENU": "readme.txt"},
                           extra_files={"other.txt": "another readme"})),
    # A 64-bit Tavik's REG_EXPAND_SZ entry: %ProgramFiles% read from the
    # 64-bit view is the 64-bit Program Files, where Tavik is.
    scenario("install-tavik-expandable-64-bit", [install(), uninstall()],
             merge(uninstalled(), README_OPENED, {"registry": {
                 ("HKLM64", harness.TAVIK_UNINSTALL): {"UninstallString": (
                     2, b"%ProgramFiles%\\Tavik\\uninstall.exe\0")}}}),
             tavik_64_bit=True, tavik_expandable=True),
    # A file held for a moment by another program is deleted once it lets
    # go; one held beyond 10 s gives MsgUninstallFailed after 10 s of tries.
    # Tavik's copy reached by another path to Tavik's folder (a junction, a
    # drive letter mapped onto it) is Tavik's copy: it never installs, and
    # its uninstall by that path removes everything.
    scenario("host-copy-through-junction",
             [install(), {"command": '"{source}Tavik\\setup.exe" myplugin',
                          "boxes": [box("MsgStartWithName")]}, uninstall()],
             merge(uninstalled(), README_OPENED), links={"{source}Tavik": "{host}"}),
    scenario("host-copy-through-mapped-drive",
             [install(), {"command": '"T:\\setup.exe" "myplugin"',
                          "boxes": [box("MsgStartWithName")]},
              {"command": '"T:\\setup.exe" "myplugin" u',
               "boxes": [box("MsgConfirmUninstall", NAME, answer=YES), box("MsgUninstallDone")]}],
             merge(uninstalled(), README_OPENED), drives={"T:": "{host}"}),
    # A description file held while read (a scanner): a hold of a moment is
    # waited for; one beyond 10 s ends the run as a failed read, the
    # installation as for a missing file, the uninstallation as failed with
    # the entry, the copy and its records kept.
    scenario("install-description-held-3s",
             [dict(install(), hold_for=[("{source}myplugin.inf", 3000)])],
             merge(installed(), README_OPENED)),
    scenario("install-description-held-30s",
             [{"args": "myplugin", "boxes": [box("MsgFileMissing", "myplugin.inf")],
               "min_seconds": 10, "hold_for": [("{source}myplugin.inf", 30000)]}],
             nothing_installed()),
    scenario("uninstall-description-held-3s",
             [install(), uninstall(hold_for=[("{host}myplugin.inf", 3000)])],
             merge(uninstalled(), README_OPENED)),
    scenario("uninstall-description-held-30s",
             [install(), {"uninstall": "SamplePlugIn", "boxes": [box("MsgUninstallFailed")],
                          "min_seconds": 10, "hold_for": [("{host}myplugin.inf", 30000)]}],
             merge(installed(), README_OPENED)),
    # An earlier copy in Tavik's folder recording another application's
    # file: the reinstall does not carry that record, the uninstall leaves it.
    scenario("reinstall-over-copy-recording-another-application",
             [install(), uninstall()],
             merge(uninstalled(), README_OPENED, {"files": {OTHER_PLUGIN: "theirs"}}),
             registry=registered(),
             files={OTHER_PLUGIN: "theirs",
                    "{host}myplugin.inf": inf_text(SAMPLE, [OTHER_PLUGIN])}),
    scenario("uninstall-file-held-2s",
             [install(), uninstall(hold_for=[(HOST_PLUGINS + "sub\\data.dat", 2000)])],
             merge(uninstalled(), README_OPENED)),
    scenario("uninstall-file-held-30s",
             [install(), uninstall(last="MsgUninstallFailed", min_seconds=10,
                                   hold_for=[(HOST_PLUGINS + "sub\\data.dat", 30000)])],
             merge(installed(), README_OPENED,
                   {"files": {HOST_PLUGINS + "sample.dll": ABSENT}})),
    # Values from outside that the program does not trust.
    scenario("uninstall-shipped-records-outside-plugins",
             [{"args": "myplugin u", "boxes": [box("MsgConfirmUninstall", NAME, answer=YES),
                                               box("MsgUninstallDone")]}],
             {"files": {"{host}tavik.exe": PRESENT, "{desktop}notes.txt": "my notes",
                        "{source}myplugin.inf": ABSENT},
              "dirs": {"{desktop}": True}, "registry": {ENTRY: None}},
             plugin=plugin(extra_files={"myplugin.inf": harness.inf_text(SAMPLE["inf"]) + (
                 "[DelFiles]\r\n0={host}tavik.exe\r\n1={desktop}notes.txt\r\n"
                 "2={host}PlugIns\\..\\tavik.exe\r\n3={desktop}*\r\n")}),
             files={"{desktop}notes.txt": "my notes"}),
    scenario("uninstall-key-tavik", [{"args": "myplugin", "boxes": [box("MsgAbort")]}],
             merge(nothing_installed(),
                   {"registry": {("HKLM", TAVIK_UNINSTALL): {
                       "UninstallString": HOST + "uninstall.exe"}}}),
             plugin=plugin(general={"UninstallKey": "Tavik"})),
    scenario("uninstall-key-tavik-ja", [{"args": "myplugin u", "boxes": [box("MsgAbort")]}],
             merge(nothing_installed(),
                   {"files": {"{source}myplugin.inf": PRESENT},
                    "registry": {("HKLM", TAVIK_UNINSTALL): {
                        "UninstallString": HOST + "uninstall.exe"}}}),
             lang="ja", plugin=plugin(JAPANESE, general={"UninstallKey": " tavik "})),
    scenario("uninstall-key-nested", [{"args": "myplugin", "boxes": [box("MsgAbort")]}],
             merge(nothing_installed(), {"registry": {("HKLM", UNINSTALL_ROOT + "a\\b"): None,
                                                       ("HKLM", UNINSTALL_ROOT + "a"): None}}),
             plugin=plugin(general={"UninstallKey": "a\\b"})),
    scenario("quoted-uninstall-string", [install(), uninstall()],
             merge(uninstalled(), README_OPENED),
             registry=[("HKLM", TAVIK_UNINSTALL, "UninstallString",
                        '"{host}uninstall.exe" /x')]),
    scenario("relative-uninstall-string",
             [{"args": "myplugin", "boxes": [box("MsgHostNotInstalled", answer=NO)]}],
             merge(nothing_installed(), {"files": {"{source}PlugIns\\sample.dll": ABSENT}}),
             registry=[("HKLM", TAVIK_UNINSTALL, "UninstallString", "unins000.exe")],
             files={"{source}PlugIns\\keep.txt": "a folder below the current one"}),
    scenario("relative-data-dir", [install()],
             merge(installed(), README_OPENED,
                   {"files": {"{source}TavikData\\PlugIns\\sample.dll": ABSENT}}),
             data_dir="TavikData",
             files={"{source}TavikData\\PlugIns\\keep.txt": "a folder below the current one"}),
    # A first entry *.dll matches another plug-in's file: not installed.
    scenario("files-entry-wildcard",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgCopyFailed", HOST_PLUGINS + "*.dll")]}],
             merge(nothing_installed(),
                   {"files": {HOST_PLUGINS + "other.dll": "another plug-in"},
                    "inf": {"{source}myplugin.inf": {"DelFiles": {}}}}),
             plugin=plugin(files=["*.dll", "sample.dll"]),
             files={HOST_PLUGINS + "other.dll": "another plug-in"}),
    # A colon past the drive names a stream (of sample.dll, once the path is
    # normalized): refused as a wildcard is.
    scenario("files-entry-colon",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgCopyFailed", HOST_PLUGINS + ":..x\\y\\..\\..\\sample.dll")]}],
             merge(nothing_installed(),
                   {"inf": {"{source}myplugin.inf": {"DelFiles": {}}}}),
             plugin=plugin(files=[":..x\\y\\..\\..\\sample.dll", "sample.dll"])),
    scenario("files-entry-device",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgFileMissing", "CON")]}],
             merge(nothing_installed(),
                   {"files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                    "inf": {"{source}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll"]}}}),
             plugin=plugin(files=["sample.dll", "CON"])),
    scenario("files-entry-dot",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES),
                         box("MsgFileMissing", "sub\\..")]}],
             merge(nothing_installed(),
                   {"files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"]},
                    "inf": {"{source}myplugin.inf": {"DelFiles": [HOST_PLUGINS + "sample.dll"]}}}),
             plugin=plugin(files=["sample.dll", "sub\\.."])),
    # A doubled backslash names the same subfolder, which is made, recorded
    # with the entry as listed and removed again.
    scenario("files-entry-doubled-backslash", [install(), uninstall()],
             merge(uninstalled(), README_OPENED),
             plugin=plugin(files=["sample.dll", "sub\\\\data.dat"])),
    # The description file of base name ..\x lies beside the source folder.
    scenario("extract-base-name-leaves-desktop",
             [{"args": "..\\x", "boxes": [box("MsgHostNotInstalled", answer=YES),
                                          box("MsgDesktopFolderFailed")]}],
             {"dirs": {"{desktop}..\\x": False}}, tavik=False,
             files={"C:\\x.inf": harness.inf_text(SAMPLE["inf"])}),
    # Nothing of anyone else's: Tavik's programs, other products' plug-ins and
    # entries, a user's folder behind a link, the desktop, another plug-in.
    scenario("install-setup-named-tavik",
             [{"command": '"{source}TAVIK.EXE" myplugin',
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES), box("MsgAbort")]}],
             merge(nothing_installed(), {"files": {"{host}tavik.exe": TAVIK}}),
             files={"{source}TAVIK.EXE": SETUP}),
    scenario("install-setup-named-like-tavik-uninstaller",
             [{"command": '"{source}Uninstall.EXE" myplugin',
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES), box("MsgAbort")]}],
             merge(nothing_installed(), {"files": {"{host}Uninstall.EXE": ABSENT}}),
             files={"{source}Uninstall.EXE": SETUP}),
    scenario("uninstall-shipped-records-other-plugins-folders",
             [{"args": "myplugin u", "boxes": [box("MsgConfirmUninstall", NAME, answer=YES),
                                               box("MsgUninstallDone")]}],
             {"files": {OTHER_PLUGIN: "theirs", "C:\\PlugIns\\core.dll": "theirs",
                        "{source}PlugIns\\core.dll": "theirs", HOST_PLUGINS + "mine.dll": ABSENT,
                        "{source}myplugin.inf": ABSENT},
              "registry": {ENTRY: None}},
             plugin=plugin(extra_files={"myplugin.inf": harness.inf_text(SAMPLE["inf"]) + (
                 "[DelFiles]\r\n0=%s\r\n1=C:/Program Files/OtherApp/PlugIns/core.dll\r\n"
                 "2=C:\\PlugIns\\core.dll\r\n3=C:\\PLUGINS.\\CORE.DLL\r\n4=C:PlugIns\\core.dll\r\n"
                 "5=\\PlugIns\\core.dll\r\n6=%smine.dll\r\n" % (OTHER_PLUGIN, HOST_PLUGINS))}),
             files={OTHER_PLUGIN: "theirs", "C:\\PlugIns\\core.dll": "theirs",
                    "{source}PlugIns\\core.dll": "theirs", HOST_PLUGINS + "mine.dll": "mine"}),
    scenario("uninstall-through-link",
             [uninstall()],
             {"files": {HOST_PLUGINS + "sample.dll": ABSENT, USER_FOLDER + "data.dat": "user's",
                        "{host}myplugin.inf": ABSENT},
              "dirs": {HOST_PLUGINS + "sub": True, USER_FOLDER: True}, "registry": {ENTRY: None}},
             registry=registered(), links={HOST_PLUGINS + "sub": USER_FOLDER},
             files={HOST_PLUGINS + "sample.dll": "installed", "{host}setup.exe": SETUP,
                    USER_FOLDER + "data.dat": "user's",
                    "{host}myplugin.inf": inf_text(SAMPLE, [HOST_PLUGINS + "sub\\data.dat",
                                                            HOST_PLUGINS + "sample.dll"])}),
    scenario("extract-base-name-dot",
             [{"args": ".", "boxes": [box("MsgHostNotInstalled", answer=YES),
                                      box("MsgDesktopFolderFailed")]}],
             {"files": {"{desktop}readme.txt": "the user's own", "{desktop}sample.dll": ABSENT}},
             tavik=False,
             files={"{source}..inf": harness.inf_text(SAMPLE["inf"]),
                    "{desktop}readme.txt": "the user's own"}),
    scenario("install-uninstall-key-of-another-product",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES), box("MsgAbort")]}],
             merge(nothing_installed(), {"registry": {ENTRY: {
                 "DisplayName": "Other Product", "UninstallString": '"C:\\Other\\uninst.exe" /S'}}}),
             registry=[ENTRY + ("DisplayName", "Other Product"),
                       ENTRY + ("UninstallString", '"C:\\Other\\uninst.exe" /S')]),
    scenario("install-base-name-of-another-plugin",
             [{"args": "myplugin",
               "boxes": [box("MsgConfirmInstall", NAME, answer=YES), box("MsgAbort")]}],
             merge(nothing_installed(), {"files": {"{host}myplugin.inf": OTHERS_COPY}}),
             files={"{host}myplugin.inf": OTHERS_COPY}),
    scenario("uninstall-keeps-file-another-plugin-records",
             [uninstall()],
             {"files": {HOST_PLUGINS + "sample.dll": ABSENT, HOST_PLUGINS + "common.dll": "shared",
                        "{host}other.inf": PRESENT, "{host}myplugin.inf": ABSENT},
              "registry": {ENTRY: None}},
             registry=registered(),
             files={HOST_PLUGINS + "sample.dll": "installed", HOST_PLUGINS + "common.dll": "shared",
                    "{host}setup.exe": SETUP,
                    "{host}myplugin.inf": inf_text(SAMPLE, [HOST_PLUGINS + "sample.dll",
                                                            HOST_PLUGINS + "common.dll"]),
                    "{host}other.inf": harness.inf_text(
                        {"General": {"Name": "Other", "UninstallKey": "OtherPlugIn"},
                         "Files": ["common.dll"],
                         "DelFiles": [HOST_PLUGINS + "common.dll"]})}),
]


# Unattended runs: no box may appear (the driver would record it and the
# comparison fail), and the exit code tells the end, as the program's table
# of endings gives it.
QUIET_EXIT = {"HostNotInstalled": 2101, "NoPluginFolder": 2102, "HostWontQuit": 2103,
              "FileInUse": 2104, "FileMissing": 2105, "Refused": 2107, "SetupRunning": 1618,
              "NoDescription": 1639}
NOTHING_EXTRACTED = {"dirs": {EXTRACT: False}}


def quiet(args="myplugin /quiet", exit=0, **step):
    return dict({"args": args, "boxes": [], "exit": exit}, **step)


def quiet_uninstall(exit=0, **step):
    """The uninstall as deployment tools start it: the entry's QuietUninstallString."""
    return dict({"uninstall": "SamplePlugIn", "uninstall_value": "QuietUninstallString",
                 "boxes": [], "exit": exit}, **step)


SCENARIOS += [
    scenario("quiet-install-uninstall", [quiet(), quiet_uninstall()], uninstalled()),
    scenario("quiet-install-ja", [quiet("/S myplugin")],
             merge(installed(name=NAME_JA, readme="readme_jp.txt"),
                   {"files": {HOST_PLUGINS + "readme.txt": ABSENT}}), lang="ja"),
    # winget starts "setup.exe /quiet" in the unpacked archive: the double-click rule.
    scenario("quiet-without-name", [quiet("/VERYSILENT")], installed(), data_dir="C:\\TavikData",
             data_plugins=True),
    scenario("quiet-not-installed", [quiet(exit=QUIET_EXIT["HostNotInstalled"])],
             merge(nothing_installed(), NOTHING_EXTRACTED), tavik=False),
    scenario("quiet-no-plugin-folder", [quiet(exit=QUIET_EXIT["NoPluginFolder"])],
             merge(nothing_installed(), NOTHING_EXTRACTED), host_plugins=False),
    scenario("quiet-running-tavik-closes", [quiet(min_seconds=5)],
             merge(installed(), {"tavik_log": ["start --close=now", "close-request", "closed"]}),
             running="now"),
    scenario("quiet-running-tavik-wont-quit",
             [quiet(exit=QUIET_EXIT["HostWontQuit"], min_seconds=20)],
             merge(nothing_installed(), {"tavik_log": ["start --close=never", "close-request"]}),
             running="never"),
    scenario("quiet-uninstall-file-held-30s",
             [quiet(), quiet_uninstall(exit=QUIET_EXIT["FileInUse"], min_seconds=10,
                                       hold_for=[(HOST_PLUGINS + "sub\\data.dat", 30000)])],
             merge(installed(), {"files": {HOST_PLUGINS + "sample.dll": ABSENT}})),
    scenario("quiet-file-missing", [quiet(exit=QUIET_EXIT["FileMissing"])],
             merge(nothing_installed(), NOTHING_EXTRACTED,
                   {"files": {HOST_PLUGINS + "sample.dll": FILES["sample.dll"]}}),
             plugin=plugin(files=["sample.dll", "missing.dll"])),
    scenario("quiet-no-uninstall-key", [quiet(exit=QUIET_EXIT["Refused"])],
             nothing_installed(), plugin=plugin(drop=["UninstallKey"])),
    scenario("quiet-no-such-plugin", [quiet("nosuchplugin /quiet", exit=QUIET_EXIT["NoDescription"])],
             nothing_installed()),
    # Two setups at once: the second, started while the first waits at its
    # question, changes nothing; the first is then ended at that question.
    scenario("second-setup", [{"args": "myplugin", "beside": "myplugin",
                               "boxes": [box("MsgSetupRunning")]}],
             merge(nothing_installed(), NOTHING_EXTRACTED)),
    scenario("second-setup-ja", [{"args": "myplugin", "beside": "myplugin",
                                  "boxes": [box("MsgSetupRunning")]}],
             merge(nothing_installed(), NOTHING_EXTRACTED), lang="ja"),
    scenario("second-setup-quiet",
             [quiet(exit=QUIET_EXIT["SetupRunning"], beside="myplugin u")],
             merge(nothing_installed(), NOTHING_EXTRACTED)),
]

# Users whose profile folder the ANSI code page cannot name, with the package
# in their Downloads: the program works through the short names of such
# folders (under Wine 8 these; see tests/cases/platform_cases.h), so the
# records of an extraction onto their Desktop hold the short name.
NAMELESS_USERS = [("pl", "Łukasz", "_UKA~INY", "en"), ("zh", "张伟", "__~~~X5S", "en"),
                  ("ko", "김민수", "___~~QYM", "ja")]
for tag, user, short, lang in NAMELESS_USERS:
    suffix, name = ("-ja", NAME_JA) if lang == "ja" else ("", NAME)
    readme = "readme_jp.txt" if lang == "ja" else "readme.txt"
    copied = ["sample.dll", "sub\\data.dat", readme]
    short_extract = "C:\\users\\%s\\Desktop\\myplugin\\" % short
    SCENARIOS += [
        scenario("user-%s-install-uninstall%s" % (tag, suffix),
                 [install(name=name), uninstall(name=name, cwd=HOST)],
                 merge(uninstalled(), {"shell_opens": [HOST_PLUGINS + readme],
                                       "inf": {"{source}myplugin.inf": {
                                           "DelFiles": [HOST_PLUGINS + f for f in copied]}}}),
                 lang=lang, user=user),
        scenario("user-%s-extracts%s" % (tag, suffix),
                 [{"args": "myplugin", "boxes": [box("MsgHostNotInstalled", answer=YES)]}],
                 merge(nothing_installed(),
                       {"files": {EXTRACT + f: JAPANESE["files"][f] for f in copied},
                        "inf": {"{source}myplugin.inf": {
                            "DelFiles": [short_extract + f for f in copied]}},
                        "shell_opens": [short_extract]}),
                 lang=lang, tavik=False, user=user),
    ]

# Names the system hands over that the ANSI code page cannot hold are never
# best-fitted onto another's. A package whose only description file is
# named "..＼b＼b.inf" (a full-width backslash; "..¥b¥b.inf" in Japanese,
# whose yen sign best-fits to a backslash) is found by its short name (under
# Wine 8 these), not as "..\\b\\b.inf" of package folder C:\\b beside it;
# a DataDir is read by its short name, or when it has none is as if absent
# (C:\\TavikData, its best fit, has a PlugIns folder); a base name of the
# wide command line names what it cannot use ("Zólw.inf" is its best fit).
PACKAGE_B = {"C:\\b\\b.inf": harness.inf_text({"General": {"Name": "Plug-In B",
                                                        "UninstallKey": "PlugInB"},
                                            "Files": ["b.dll"]}),
             "C:\\b\\b.dll": "MZ plug-in B\r\n"}
for tag, name, short, lang in [("", "..\uFF3Cb\uFF3Cb", "___B~LXG", "en"),
                               ("-ja", "..\u00A5b\u00A5b", "___B~EA3", "ja")]:
    japanese = lang == "ja"
    SCENARIOS.append(scenario(
        "no-arguments-full-width-name" + tag,
        [install(args=None, name=NAME_JA if japanese else NAME),
         uninstall(name=NAME_JA if japanese else NAME)],
        merge(uninstalled(base=short),
              {"shell_opens": [HOST_PLUGINS + ("readme_jp.txt" if japanese else "readme.txt")],
               "files": dict(PACKAGE_B, **{HOST_PLUGINS + "b.dll": ABSENT}),
               "registry": {("HKLM", UNINSTALL_ROOT + "PlugInB"): None}}),
        lang=lang, plugin=dict(JAPANESE if japanese else SAMPLE, base=name), files=PACKAGE_B,
        reset=["C:\\b"]))
NOT_NAMABLE_DATA = "C:\\TavikDat\u0105"
SHORT_DATA_PLUGINS = "C:\\TAVI~PXA\\PlugIns\\"
SCENARIOS += [
    scenario("data-dir-not-namable", [install()],
             merge(installed(), README_OPENED, {"files": {DATA_PLUGINS + "sample.dll": ABSENT}}),
             data_dir=NOT_NAMABLE_DATA, data_plugins=True, reset=[NOT_NAMABLE_DATA]),
    scenario("data-dir-short-name",
             [install(extra=[box("MsgChooseFolder", HOST_PLUGINS, SHORT_DATA_PLUGINS, answer=NO)]),
              uninstall()],
             {"files": {NOT_NAMABLE_DATA + "\\PlugIns\\sample.dll": ABSENT,
                        NOT_NAMABLE_DATA + "\\PlugIns\\readme.txt": ABSENT,
                        NOT_NAMABLE_DATA + "\\PlugIns\\keep.txt": "the user's",
                        HOST_PLUGINS + "sample.dll": ABSENT, "{host}myplugin.inf": ABSENT},
              "inf": {"{source}myplugin.inf": {"DelFiles": [
                  SHORT_DATA_PLUGINS + f for f in ("sample.dll", "sub\\data.dat", "readme.txt")]}},
              "shell_opens": [SHORT_DATA_PLUGINS + "readme.txt"], "registry": {ENTRY: None}},
             data_dir=NOT_NAMABLE_DATA, reset=[NOT_NAMABLE_DATA],
             files={NOT_NAMABLE_DATA + "\\PlugIns\\keep.txt": "the user's"}),
    scenario("argument-not-namable",
             [{"args": '"\u017B\u00F3\u0142w"',
               "boxes": [box("MsgFolderNotNamable", "{source}?\u00F3?w.inf")]}],
             merge(nothing_installed(), {"files": {"{source}Z\u00F3lw.inf": OTHERS_COPY},
                                         "registry": {("HKLM", UNINSTALL_ROOT + "OtherPlugIn"):
                                                      None}}),
             plugin=dict(SAMPLE, base="\u017B\u00F3\u0142w"),
             files={"{source}Z\u00F3lw.inf": OTHERS_COPY}),
]

# The plug-in's entry stays its own and true: a key of its name that holds
# nothing is nobody's and is taken; its own command is read back whatever
# its length (here one of 268 bytes, as from a Tavik in a deep folder); an
# update whose description file no longer gives Version and Publisher takes
# the earlier ones away.
OWN_LONG_COMMAND = '"C:\\%s\\setup.exe" "myplugin" u' % ("t" * 240)
SCENARIOS += [
    scenario("install-uninstall-key-empty", [install()], merge(installed(), README_OPENED),
             registry_keys=[ENTRY]),
    scenario("install-own-long-command", [install()], merge(installed(), README_OPENED),
             registry=[ENTRY + ("UninstallString", OWN_LONG_COMMAND)]),
    scenario("update-drops-version-and-publisher", [install()],
             merge(installed(), README_OPENED,
                   {"registry": {ENTRY: entry(version=None, publisher=None)}}),
             plugin=plugin(drop=["Version", "Publisher"]),
             registry=[ENTRY + ("UninstallString", UNINSTALL_COMMAND),
                       ENTRY + ("DisplayVersion", "1.0.0"),
                       ENTRY + ("Publisher", "Example Plug-In Works")]),
]
