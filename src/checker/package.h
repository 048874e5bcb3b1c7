// A plug-in package as the checker and the dry run see it: the description
// file and every file beside it, read from a folder of the real disk, and
// placed onto an in-memory machine.
//
// Reading the folder is the only access to the real machine; nothing is
// ever written there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace setup {

struct PackageFile {
    // Relative to the package folder, with backslashes, bytes as on disk
    // (UTF-8 on Linux).
    std::string path;
    // The bytes of the description file; of other files nothing: the checks
    // need their names and existence only, and a payload may be larger than
    // memory. Shared with descriptionBytes and every machine the package is
    // placed on.
    SharedBytes contents;
    std::uintmax_t size = 0;  // on disk
    // Last written, in local time as Windows shows it: setup.exe takes a
    // file without a DOS time (before 1980) for a missing one.
    FileTime time{};
};

// A file or folder of the package that could not be looked at (its status,
// size or time unknown, or the folder not listed), with the system's reason.
struct UnreadEntry {
    std::string path;  // relative like the files' paths
    std::string reason;
};

struct Package {
    std::string baseName;  // the description file's name without ".inf"
    SharedBytes descriptionBytes;
    // Every file of the folder and its subfolders, the description file too.
    std::vector<PackageFile> files;
    // Symbolic links found, relative like the files' paths: never followed,
    // and not among the files.
    std::vector<std::string> links;
    // What could not be read: left out of the files, a folder with all it holds.
    std::vector<UnreadEntry> unreadable;
};

struct PackageLoad {
    std::optional<Package> package;
    std::string problem;                  // why nothing could be loaded, in English
    std::vector<std::string> candidates;  // the .inf files found, when the choice failed
};

// Reads the folder; baseName empty means the one .inf of the folder.
PackageLoad loadPackageFolder(const std::string& folder, const std::string& baseName);

// The relative path of a package file as setup.exe's users have it: its
// name converted to the code page, or nothing when some character has no
// form there (Windows then gives the ANSI functions a name that does not
// exist).
std::optional<std::string> ansiName(const std::string& path, CodePage codePage);
// Appends ansiName's name to out; false (out as it was) when there is none.
bool appendAnsiName(const std::string& path, CodePage codePage, std::string& out);

// Puts every file of the package under sourceFolder (ending with a
// backslash), names converted to the platform's code page where they can be.
void placePackage(MemoryPlatform& platform, const Package& package, CodePage codePage,
                  const std::string& sourceFolder);

}  // namespace setup
