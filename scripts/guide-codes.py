#!/usr/bin/env python3
"""The makers' guides' list of every finding, made from setup-check's own
table (setup-check --list-codes --format json): each code a heading of its
own, so that it has the anchor #CODE that the SARIF rules' help and
--explain point to, with its severity, title and text.

  python3 scripts/guide-codes.py SETUP_CHECK --write   rewrites the lists
  python3 scripts/guide-codes.py SETUP_CHECK --check   fails when a guide's
                                                       list is not the table's

The list is the end of each guide: its heading, then its marker line. The
guides go into the maker's kit, which holds no source: the list names none."""
import json
import os
import subprocess
import sys

GUIDES = {
    "en": ("docs/makers-guide.md", "## 8. Every finding", "<!-- Made from setup-check's own table "
           "of findings (setup-check --list-codes --format json): edit the table, not this "
           "list. -->",
           "Every code `setup-check` reports, with its severity and what it says (… stands for "
           "the finding's values). `setup-check --explain CODE` prints the same in both "
           "languages, `setup-check --list-codes` lists the codes.",
           {"error": "error", "warning": "warning", "note": "note"}),
    "ja": ("docs/makers-guide.ja.md", "## 8. 指摘の一覧", "<!-- setup-check の指摘の表"
           "（setup-check --list-codes --format json）から作った一覧です。一覧ではなく表を"
           "直してください。 -->",
           "`setup-check` が報告するすべてのコードと、その重大度と内容です（… "
           "は指摘ごとの値）。`setup-check --explain コード` は同じものを英語と日本語で表示し、"
           "`setup-check --list-codes` はコードの一覧を表示します。",
           {"error": "エラー", "warning": "警告", "note": "注記"}),
}


def escaped(text):
    out = ""
    for c in text:
        out += "\\" + c if c in "\\*_<`" else c
    return out


def section(codes, language):
    _, heading, marker, lead, severities = GUIDES[language]
    lines = [heading, "", marker, "", lead, ""]
    for code in codes:
        lines += ["### `%s`" % code["code"], "",
                  "**%s**: %s" % (severities[code["severity"]], escaped(code["title"][language])),
                  "", escaped(code["text"][language]), ""]
    return "\n".join(lines)


def main():
    program, mode = sys.argv[1], sys.argv[2]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    done = subprocess.run([program, "--list-codes", "--format", "json"], stdout=subprocess.PIPE,
                          check=True)
    codes = json.loads(done.stdout.decode("utf-8"))["codes"]
    faults = 0
    for language, (path, heading, marker, _, _) in GUIDES.items():
        with open(os.path.join(root, path), encoding="utf-8") as f:
            guide = f.read()
        # The list is the guide's end: from the heading before its marker.
        at = guide.find("\n" + marker + "\n")
        at = guide.rfind("\n## ", 0, at) if at >= 0 else guide.find("\n" + heading + "\n")
        kept = guide if at < 0 else guide[:at + 1]
        made = kept.rstrip("\n") + "\n\n" + section(codes, language)
        if mode == "--write":
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(made)
        elif made != guide:
            print("fault: %s: the list of findings is not setup-check's table: run "
                  "python3 scripts/guide-codes.py SETUP_CHECK --write" % path)
            faults += 1
        else:
            print("%s: %d codes, each with its anchor" % (path, len(codes)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
