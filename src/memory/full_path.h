// Full paths as GetFullPathNameA makes them (measured under Wine 8 where
// Windows and Wine agree): the rules alone, given the current folder and the
// code page.
//
// Pure functions: no files, no system. They do not look at what exists, do
// not follow links and know no short names; a UNC path keeps its server and
// share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "memory/ansi_text.h"

namespace setup {

// What a full path depends on besides the path. A view: every path
// operation of the in-memory system makes one.
struct PathStyle {
    std::string_view currentFolder;  // full, with its final backslash ("C:\Work\")
    CodePage codePage = CodePage::Western;
};

// "." and ".." resolved, / turned into \, doubled separators merged,
// trailing dots and blanks of the last part dropped, one trailing dot of an
// inner part dropped (a part of dots only kept), a last part naming a device
// (CON, NUL.TXT, COM1, ...) given as \\.\NAME, relative and drive-relative
// forms against the current folder. Nothing for an empty path; no length
// limit.
std::optional<std::string> normalizedPath(const std::string& path, const PathStyle& style);

// GetFullPathNameA's result: normalizedPath, and nothing for a path of more
// than 260 characters or a result of more than 259 (a double-byte character
// counts once).
std::optional<std::string> fullPathOf(const std::string& path, const PathStyle& style);

// A drive letter, either case.
bool isDriveLetter(char c);

}  // namespace setup
