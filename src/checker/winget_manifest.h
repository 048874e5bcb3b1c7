// The winget manifests of a package archive (manifest version 1.10.0): the
// version, installer and default-locale manifests that winget's repository
// and Intune's winget source take, made from the archive's setup.exe and
// description file and from the table of the setup program's exit codes.
//
// Reads the archive's bytes as given; writes no file (the checker's main
// does). The texts are YAML, every value a double-quoted scalar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ansi_text.h"

namespace setup {

// What the manifests say of the package, texts in UTF-8.
struct WingetPackage {
    std::string identifier;  // PUBLISHER.NAME, as given
    std::string version;     // General/Version
    std::string name;        // General/Name
    std::string publisher;   // General/Publisher
    std::string uninstallKey;
    std::string installerUrl;
    std::string sha256;           // of the archive, upper-case hexadecimal
    std::string nestedInstaller;  // setup.exe's path in the archive
    std::string elevation;        // winget's ElevationRequirement; empty: none
    std::string locale = "en-US";
    std::string license;
    std::string shortDescription;
};

// The package of the archive, or the reason it has none (in English):
// exactly one setup.exe and one description file beside it, whose General
// section holds Name, UninstallKey, Version and Publisher. Its texts are
// read in the code page as setup.exe reads them there. The identifier, URL,
// licence and description are the caller's to fill in.
struct WingetReading {
    std::optional<WingetPackage> package;
    std::string error;
};
WingetReading readWingetPackage(const std::string& archive, CodePage codePage);

// The elevation winget is to expect of the program: "elevatesSelf" when its
// application manifest asks for requireAdministrator, else empty.
std::string elevationOf(const std::string& program);

// One manifest: its file name (after the identifier) and its text.
struct WingetManifest {
    std::string fileName;
    std::string text;
};
// The version, installer and default-locale manifests, in that order.
std::vector<WingetManifest> wingetManifests(const WingetPackage& package);

// The exit codes of unattended runs as a Markdown table (code, meaning),
// in English or Japanese, for the makers' guides: one row per ending an
// unattended run can have, in the table's order.
std::string exitCodeTable(bool japanese);

// Why a value cannot stand in a manifest (in English: the identifier, the
// version, the URL, the name, publisher, licence or description too short),
// or empty when all can.
std::string wingetValueError(const WingetPackage& package);

}  // namespace setup
