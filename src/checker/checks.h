// The checks of a plug-in package: what would go wrong when setup.exe
// installs it, found by reading the description file exactly as setup.exe
// does (through DescriptionFile over the in-memory platform) on an English
// and a Japanese system, and by the product's own path rules.
//
// It reports; it changes nothing and runs no installation.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "checker/findings.h"
#include "checker/package.h"
#include "checker/simulation.h"

namespace setup {

// The typical plug-in folder the path lengths are measured under: that of
// the dry run's Tavik.
inline const std::string kTypicalPluginFolder = std::string(kSimulatedHostFolder) + "PlugIns\\";

// Every finding for the package, in line order. displayFolder is put before
// the file names of the findings (the folder as the maker named it, with its
// separator, or empty).
std::vector<Finding> checkPackage(const Package& package, const std::string& displayFolder);

// What the maker asked to see: codes ignored (--ignore), the systems the
// plug-in is made for (--systems), errors only (--quiet).
struct FindingFilter {
    std::set<std::string> ignored;
    bool english = true;
    bool japanese = true;
    bool errorsOnly = false;
};

// The findings the filter keeps, less those a comment line of the
// description file "; setup-check: ignore CODE[,CODE...]" silences on the
// line after it. descriptionFile is the name the findings give the
// description file.
std::vector<Finding> filterFindings(std::vector<Finding> findings, const FindingFilter& filter,
                                    const Package& package, const std::string& descriptionFile);

// True when some finding is an error.
bool hasErrors(const std::vector<Finding>& findings);

}  // namespace setup
