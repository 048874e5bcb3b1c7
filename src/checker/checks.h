// The checks of a plug-in package: what would go wrong when setup.exe
// installs it, found by reading the description file exactly as setup.exe
// does (through DescriptionFile over the in-memory platform) on an English
// and a Japanese system, and by the product's own path rules.
//
// It reports; it changes nothing and runs no installation.
#pragma once

#include <string>
#include <vector>

#include "checker/findings.h"
#include "checker/package.h"

namespace setup {

// The typical plug-in folder the path lengths are measured under.
inline constexpr char kTypicalHostFolder[] = "C:\\Program Files (x86)\\Tavik\\";
inline constexpr char kTypicalPluginFolder[] = "C:\\Program Files (x86)\\Tavik\\PlugIns\\";

// Every finding for the package, in line order. displayFolder is put before
// the file names of the findings (the folder as the maker named it, with its
// separator, or empty).
std::vector<Finding> checkPackage(const Package& package, const std::string& displayFolder);

// True when some finding is an error.
bool hasErrors(const std::vector<Finding>& findings);

}  // namespace setup
