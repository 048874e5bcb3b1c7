// The removal records of one install run: the paths the copy engine placed
// and recorded in the description file's DelFiles list. Plain data; the copy
// engine writes it, the driver hands it on to the host-folder copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// The removal records a run has written, in key order: paths[k] went under
// DelFiles key k. The next free key is their number.
struct RemovalRecords {
    std::vector<std::string> paths;
    // Some record could not be written into the description file.
    bool writeFailed = false;
    // False: the records are only kept here, nothing is written into the
    // description file.
    bool intoFile = true;
    // True for an installation, whose copies lose the mark of the web; an
    // extraction's copies on the desktop keep it.
    bool installs = true;
    // The bytes of the files the run placed, for the size the uninstall entry shows.
    std::uint64_t placedBytes = 0;

    unsigned counter() const { return static_cast<unsigned>(paths.size()); }
};

}  // namespace setup
