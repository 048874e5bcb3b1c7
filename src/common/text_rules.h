// Text and path rules shared by every part of the setup program.
//
// Text is bytes in the system's ANSI code page. Rules that look for a
// backslash take the lead-byte test, because in a double-byte code page a
// 0x5C byte that is the second byte of a character is no delimiter.
// Pure functions of the text and the code page; the rules that ask the
// platform or change a file are in files/file_operations.h.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_services.h"

namespace setup {

// A backslash or a slash: the system takes either for the delimiter between
// the parts of a path.
inline bool isSlash(char c) { return c == '\\' || c == '/'; }

// The pieces one after the other, in one allocation: setup.exe's paths and
// commands are built with it rather than with chains of + (cmake/README-size.md).
std::string joined(std::initializer_list<std::string_view> pieces);

// The bytes 0 to 32 (compared unsigned): what trim removes.
inline bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }
// Removes the blank bytes from both ends.
std::string trim(const std::string& text);

// The text up to and including the last backslash or colon; empty when there
// is neither.
std::string folderPart(const std::string& path, const LeadByteTest& codePage);
// The text after the last backslash or colon; the whole text when there is neither.
std::string fileNamePart(const std::string& path, const LeadByteTest& codePage);

// Appends a backslash unless the text already ends with one (a real one, not a
// trail byte); an empty text becomes a single backslash.
std::string addTrailingDelimiter(const std::string& text, const LeadByteTest& codePage);
// Drops one final backslash if the text ends with one.
std::string removeTrailingDelimiter(const std::string& text, const LeadByteTest& codePage);

// Lower case of the letters A to Z only; every other byte stays.
std::string asciiLowerCase(const std::string& text);

// Decimal digits of the number, without leading zeros: the key form of
// numbered description-file lists.
std::string decimalKey(unsigned number);

// True when the text holds a backslash that is a character of its own (not
// the trail byte of a double-byte character).
bool hasBackslash(const std::string& text, const LeadByteTest& codePage);

// True when the text holds * or ?, which no Windows file name can hold: a
// file search would take them for wildcards and match other files.
bool hasWildcard(const std::string& text);

// True when the name (one part of a path) is a DOS device name: CON, PRN, AUX,
// NUL, COM1 to COM9 or LPT1 to LPT9 in any case, also with an extension or
// blanks after it ("con.txt", "NUL ").
bool isDeviceName(const std::string& name);

// True when the path is absolute: a drive letter and a colon followed by a
// backslash or slash, or a UNC name (two delimiters, a server, a delimiter
// and a share). A bare drive ("D:") is relative to that drive's current folder.
bool isAbsolutePath(const std::string& path, const LeadByteTest& codePage);

// True when the normalized full path, in lower case, lies strictly inside a
// folder named "plugins": some folder part (not the last part) is "plugins",
// the last part is not empty, and no part is "." or "..".
bool liesInPluginFolder(const std::string& lowerFullPath, const LeadByteTest& codePage);

// True when the folder's last part, in lower case and with or without a
// trailing delimiter, is "plugins".
bool isPluginFolderName(const std::string& lowerFolder, const LeadByteTest& codePage);

// The length of the outermost folder named "plugins" that the lower-case
// path passes through, its trailing delimiter included; nothing when no
// folder part (the last part aside) is so named.
std::optional<std::size_t> outermostPluginFolderLength(const std::string& lowerPath,
                                                       const LeadByteTest& codePage);

// True when the lower-case full path lies strictly below the folder whose
// folderKey is given.
bool liesBelow(const std::string& lowerFullPath, const std::string& folderKey);

}  // namespace setup
