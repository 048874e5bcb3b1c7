// The removal engine: deletes every file the description file's DelFiles
// list records, the folders that leaves empty, and then the description
// file itself. Shows no message of its own.
//
// It trusts no record: the description file may come from read-only media
// or another installation, so only files strictly inside a folder named
// PlugIns are ever deleted, only inside Tavik's own plug-in folders unless
// the records are the installation's copy in Tavik's folder, never through a
// link below the plug-in folder, never a file another installed plug-in
// still records, and no plug-in folder itself is ever removed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "description/description_file.h"
#include "platform/platform_services.h"

namespace setup {

// How far an uninstall run trusts the records it reads.
struct RemovalScope {
    // False when the description file is not the copy in Tavik's folder (an
    // uninstall started anywhere else): only files inside pluginFolders go.
    bool ownCopy = true;
    // Tavik's plug-in folders as found now (host, data), with their
    // delimiters; they are never removed.
    std::vector<std::string> pluginFolders;
    // Normalized full paths, in the user locale's lower case, that other
    // installed plug-ins still record: they stay.
    std::vector<std::string> keptFiles;
};

// Deletes the recorded files in key order, each by its normalized full path,
// trying each deleted file's own folder once unless it is a plug-in folder
// (the outermost folder named PlugIns on the path, or one of the scope's),
// then the description file. A record is passed over like a missing file
// when it is longer than any ANSI path, holds a wildcard, is not absolute
// (a drive and a backslash, or UNC), cannot be normalized, does not lie
// strictly inside a folder named PlugIns (inside the scope's folders when
// not the own copy), passes through a link below its plug-in folder, or is
// kept. Not done when a file that exists cannot be deleted (the rest is left
// alone) or the description file cannot be deleted, in use when that file
// stayed in use through the retries.
FileResult removeRecordedFiles(PlatformServices& platform, DescriptionFile& description,
                               const RemovalScope& scope = RemovalScope());

// The most records and Files entries read of another plug-in's copy.
inline constexpr unsigned kMaxOtherRecords = 100000;

// The records of every other plug-in installed in Tavik's folder of files it
// placed, from its description files (*.inf) but the one named
// excludedName: the DelFiles records that come first, each under the key of
// the Files entry it ends with, and after them the one of its readme
// (General Readme, or Readme and the language abbreviation); normalized and
// in the user locale's lower case. Read without pauses, at most
// kMaxOtherRecords keys of each list. Nothing when a copy stayed held
// against reading: what it shares cannot be told.
std::optional<std::vector<std::string>> recordsOfOtherPlugins(
    PlatformServices& platform, const std::string& hostFolder, const std::string& excludedName,
    const std::string& languageAbbreviation);

}  // namespace setup
