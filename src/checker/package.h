// A plug-in package as the checker and the dry run see it: the description
// file and every file beside it, read from a folder of the real disk, and
// placed onto an in-memory machine.
//
// Reading the folder is the only access to the real machine; nothing is
// ever written there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memory/memory_platform.h"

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

// The files of a package, compact for packages of many thousand files: the
// paths one after the other in one text, each file's size and time beside
// its end, the bytes of the few files that carry them apart. Each is read
// by its index, or in order as a PackageFile (its path then copied).
class PackageFiles {
public:
    PackageFiles() = default;
    PackageFiles(std::initializer_list<PackageFile> files);

    void push_back(const PackageFile& file);
    // Adds a file without bytes.
    void add(std::string_view path, std::uintmax_t size, const FileTime& time);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    std::string_view path(std::size_t i) const;
    const SharedBytes& contents(std::size_t i) const;
    std::uintmax_t fileSize(std::size_t i) const { return entries_[i].size; }
    FileTime time(std::size_t i) const;
    // The file as a whole, its path copied; const, so that no assignment to
    // the copy passes for a change of the file.
    const PackageFile operator[](std::size_t i) const;

    // Appends the path's ANSI name in the code page (ansiName's) to out;
    // false (out as it was) when it has none. The names of all paths are
    // made at the first call and kept; with keep false, a call before that
    // converts this path alone and keeps nothing.
    bool appendAnsiName(std::size_t i, CodePage codePage, std::string& out, bool keep = true) const;
    bool hasAnsiName(std::size_t i, CodePage codePage) const;

    void setContents(std::size_t i, SharedBytes contents);
    // Puts the files in the order the comparison of their paths gives.
    void sort(bool (*before)(std::string_view, std::string_view));
    // Replaces every byte from of the paths by to.
    void replaceInPaths(char from, char to);
    void shrink_to_fit();

    // In order, each as operator[] gives it.
    class const_iterator {
    public:
        const_iterator(const PackageFiles& files, std::size_t at) : files_(&files), at_(at) {}
        PackageFile operator*() const { return (*files_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const PackageFiles* files_;
        std::size_t at_;
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

private:
    // The time where each part fits (a year of 16 bits, the rest of 8), else
    // in rareTimes_: a whole FileTime would make each entry two thirds larger.
    struct Entry {
        std::size_t pathEnd = 0;  // in paths_; the path begins where the one before ends
        std::uintmax_t size = 0;
        std::int16_t year = 0;
        std::uint8_t month = 0;
        std::uint8_t day = 0;
        std::uint8_t hour = 0;
        std::uint8_t minute = 0;
        std::uint8_t second = 0;
        bool rareTime = false;
    };
    std::string paths_;
    std::vector<Entry> entries_;
    std::vector<std::pair<std::size_t, FileTime>> rareTimes_;  // (index, time), by index
    // (index, bytes) of the files that carry bytes, by index.
    std::vector<std::pair<std::size_t, SharedBytes>> contents_;
    // The ANSI names of the paths that are not ASCII, by index, made when
    // first asked for and dropped at each change of the files: a conversion
    // costs more than the rest of a file's checks, and every placement and
    // check of the file asks for it. The names one after the other in one
    // text, as the paths are: a text of its own per file would weigh more
    // than its names.
    struct AnsiNames {
        std::size_t index = 0;
        std::size_t end = 0;            // in ansiText_; the names begin where the ones before end
        std::uint32_t westernSize = 0;  // the Western name first, then the Japanese one
        bool western = false;           // whether the path has a name in each code page
        bool japanese = false;
    };
    mutable std::vector<AnsiNames> ansiNames_;
    mutable std::string ansiText_;
    mutable bool ansiNamesMade_ = false;
    void dropAnsiNames();
    // The file's name in the code page, or null; the path itself when it is ASCII.
    std::optional<std::string_view> ansiNameOf(std::size_t i, CodePage codePage) const;
    template <typename Contents>
    static auto contentsFrom(Contents& contents, std::size_t i);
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
    PackageFiles files;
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

// The path that UTF-8 text names: the program's arguments and the
// package's names are UTF-8 on every system, where a path made from a
// std::string takes the ANSI code page's bytes on Windows.
std::filesystem::path pathFromUtf8(std::string_view text);
// The path as UTF-8 text, as pathFromUtf8 takes it: on Linux the bytes as
// stored, on Windows its UTF-16 converted, never the ANSI form (which may
// lose characters, or throw). With the system's separators, or with
// forward slashes (generic).
std::string utf8Of(const std::filesystem::path& path);
std::string genericUtf8Of(const std::filesystem::path& path);

// The whole file into contents; false when it cannot be opened or read (a
// folder, a read error), never by an exception.
bool readWholeFile(const std::filesystem::path& path, std::string& contents);
// Writes the bytes as the whole file, replacing one there; false when it
// cannot be created or written. The path's wide form on Windows.
bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes);

// Reads the folder; baseName empty means the one .inf of the folder.
PackageLoad loadPackageFolder(const std::string& folder, const std::string& baseName);

// The relative path of a package file as setup.exe's users have it: its
// name converted to the code page, or nothing when some character has no
// form there (Windows then gives the ANSI functions a name that does not
// exist).
std::optional<std::string> ansiName(const std::string& path, CodePage codePage);

// The name as Windows lists it to the ANSI functions of a system of the code
// page: its ANSI name, or "?" for each character that has no form there.
// The name setup.exe gets for the package's file on that system, from a
// folder's listing or from its own command line.
std::string listedName(const std::string& path, CodePage codePage);

// Puts every file of the package under sourceFolder (ending with a
// backslash), names converted to the platform's code page where they can be.
// With keepNames the package keeps every path's ANSI names from then on, for
// the checks that ask for them again; without, it converts each name for
// this placement alone, unless they are kept already (a machine that holds
// every file need not hold the names beside it).
void placePackage(MemoryPlatform& platform, const Package& package, CodePage codePage,
                  const std::string& sourceFolder, bool keepNames = false);

}  // namespace setup
