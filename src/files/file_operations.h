// The file and path operations the setup program builds over the platform:
// existence tests, attribute and stream clean-up of a copy, where an entry
// lands once the system has normalized it and whether two paths name one
// folder. The pure rules they use are in common/text_rules.h.
#pragma once

#include <optional>
#include <string>

#include "common/text_rules.h"
#include "platform/platform_services.h"

namespace setup {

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
