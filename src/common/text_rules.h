// Text and path rules shared by every part of the setup program.
//
// Text is bytes in the system's ANSI code page. Rules that look for a
// backslash take the lead-byte test, because in a double-byte code page a
// 0x5C byte that is the second byte of a character is no delimiter.
// Most rules are pure. Those that take the platform ask it: the existence
// tests, placeOfEntry, staysInside and folderKey (which normalize through
// fullPath); clearReadOnly and removeMarkOfTheWeb change the file.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_services.h"

namespace setup {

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

// The path's attributes can be read and carry the directory flag.
bool directoryExists(PlatformServices& platform, const std::string& path);
// A search finds an entry that is no directory and whose last-write time has
// a DOS form; otherwise the file counts as missing.
bool fileExists(PlatformServices& platform, const std::string& path);
// The search's entry when the file exists by that rule, else nothing.
std::optional<FoundEntry> existingFile(PlatformServices& platform, const std::string& path);

// Clears the read-only attribute of the file, keeping the others. CopyFileA
// gives a copy its source's attributes, and a plug-in copied from read-only
// media must not land read-only, or it could not be removed or replaced.
void clearReadOnly(PlatformServices& platform, const std::string& path);

// Deletes the copy's Zone.Identifier stream, the mark of the web that a copy
// of a downloaded file carries: an installed help file would show blank
// pages and a .NET assembly refuse to load. A failure is ignored: FAT
// volumes and Wine have no streams.
void removeMarkOfTheWeb(PlatformServices& platform, const std::string& path);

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

// Where folder + entry lands once the system has normalized both.
enum class EntryPlace {
    Outside,  // out of the folder, absolute, holding a wildcard or a colon, or not normalizable
    Nowhere,  // the folder itself (".", "sub\..") or a device name: no file
    Inside,   // strictly inside the folder
};
EntryPlace placeOfEntry(PlatformServices& platform, const std::string& folder,
                        const std::string& entry);
// The same for a walk of many entries in one folder: folderKeyMade holds the
// folder's folderKey once made, empty until then (a key never is), and is
// made here when empty, so that the folder is normalized once per walk.
EntryPlace placeOfEntry(PlatformServices& platform, const std::string& folder,
                        const std::string& entry, std::string& folderKeyMade);

// True when folder + entry names a place strictly inside folder once the
// system has normalized both: the entry holds no wildcard and no colon (a
// stream's name), is no absolute
// path (drive, leading slash or backslash, UNC name), does not climb out with
// ".." and is no device name.
bool staysInside(PlatformServices& platform, const std::string& folder, const std::string& entry);

// True when the lower-case full path lies strictly below the folder whose
// folderKey is given.
bool liesBelow(const std::string& lowerFullPath, const std::string& folderKey);

// The folder's normalized full path in lower case with one trailing
// delimiter, equal for every form of the same folder whatever its case or
// trailing delimiter; nothing when the system cannot normalize it.
std::optional<std::string> folderKey(PlatformServices& platform, const std::string& folder);

// Whether the two paths name one folder: by the identity of what they lead
// to when the system tells both (a link, a junction or another drive letter
// onto the folder is the folder), else by their folderKeys; nothing when
// neither can be told.
std::optional<bool> sameFolder(PlatformServices& platform, const std::string& one,
                               const std::string& other);

}  // namespace setup
