#!/usr/bin/env python3
"""Turns a makers' guide from Markdown into a standalone HTML page (Python-
Markdown, Debian's python3-markdown), for the kit: Windows opens Markdown as
raw text. Links to the other guides' .md files are made links to their
.html pages; the pictures stay where the Markdown names them. The same input
gives the same bytes.

  guide_html.py INPUT.md OUTPUT.html LANG"""

import re
import sys

import markdown

STYLE = """body { font-family: "Segoe UI", "Yu Gothic UI", "Meiryo", sans-serif;
  max-width: 56em; margin: 2em auto; padding: 0 1em; line-height: 1.5; }
code, pre { font-family: Consolas, "MS Gothic", monospace; }
pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 0.3em 0.6em; }
img { max-width: 100%; }"""


def main():
    source, target, language = sys.argv[1:4]
    with open(source, encoding="utf-8") as handle:
        text = handle.read()
    body = markdown.markdown(text, extensions=["tables", "fenced_code"], output_format="html")
    body = re.sub(r'href="([^":/]+)\.md(#[^"]*)?"',
                  lambda m: 'href="%s.html%s"' % (m.group(1), m.group(2) or ""), body)
    title = re.search(r"^# (.+)$", text, re.M)
    title = title.group(1) if title else "Tavik Plug-In Setup"
    page = ('<!DOCTYPE html>\n<html lang="%s">\n<head>\n<meta charset="utf-8">\n'
            '<title>%s</title>\n<style>\n%s\n</style>\n</head>\n<body>\n%s\n</body>\n</html>\n'
            % (language, title, STYLE, body))
    with open(target, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(page)


if __name__ == "__main__":
    main()
