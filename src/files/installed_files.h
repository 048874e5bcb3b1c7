// What one installation (or extraction) placed: each removal record it made,
// in DelFiles key order, with the bytes of the file it placed. Plain data;
// the copy engine fills it, the install sequence hands it on to the host
// copy of the description file and to the uninstall entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// One removal record: the path that went under its DelFiles key, and the
// bytes of the file the run placed there (0 for a Delete entry and for a
// record carried over from an earlier installation, which placed nothing).
struct InstalledFile {
    std::string path;
    std::uint64_t bytes = 0;
};

// The run's records: files[k] went under DelFiles key k. The next free key
// is their number.
struct InstalledFiles {
    std::vector<InstalledFile> files;
    // Some record could not be written into the description file.
    bool writeFailed = false;
    // False: the records are only kept here, nothing is written into the
    // description file.
    bool intoFile = true;
    // True for an installation, whose copies lose the mark of the web; an
    // extraction's copies on the desktop keep it.
    bool installs = true;

    unsigned counter() const { return static_cast<unsigned>(files.size()); }
    // The bytes of every file the run placed, for the size the uninstall entry shows.
    std::uint64_t placedBytes() const {
        std::uint64_t bytes = 0;
        for (const InstalledFile& file : files) bytes += file.bytes;
        return bytes;
    }
    // The recorded paths in key order.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const InstalledFile& file : files) out.push_back(file.path);
        return out;
    }
};

}  // namespace setup
