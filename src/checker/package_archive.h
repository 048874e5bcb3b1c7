// setup-check --pack: the ZIP file a maker ships, made from a checked package
// folder, holding exactly what setup.exe needs: setup.exe, the description
// file without the removal records ([DelFiles]) a trial installation wrote
// into it, and the files its lists install on an English or a Japanese
// system (the readmes among them). Nothing else of the folder goes in.
//
// Reads the package folder and writes only the archive; refusing a package
// with errors is the caller's.
#pragma once

#include <string>
#include <vector>

#include "checker/package.h"

namespace setup {

// The package's files the archive holds, as indexes into package.files, in
// order: setup.exe, the description file, the files some entry installs.
std::vector<std::size_t> filesToPack(const Package& package);

// The description file's bytes without its [DelFiles] sections (each header
// with every line up to the next section), every other byte as it was.
std::string withoutRemovalRecords(const std::string& description);

struct PackResult {
    bool written = false;
    std::string problem;        // why nothing was written, in English
    std::size_t fileCount = 0;  // the archive's files
    std::string sha256;         // of the archive, in lower-case hex
};

// Writes the archive of filesToPack (folder is the package folder as read)
// to archive, replacing a file there only once the new one is whole. Fails,
// writing nothing, when the package has no setup.exe, a file cannot be read,
// a UTF-16 description file holds removal records, or the archive cannot be
// written.
PackResult packPackage(const Package& package, const std::string& folder,
                       const std::string& archive);

}  // namespace setup
