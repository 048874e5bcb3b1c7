/*
 * Turns a package's ZIP archive into the three manifest files winget wants, and lists the exit
 * codes as a Markdown table. readWingetPackage takes what the archive can tell: the names and
 * version from the description file, the path and elevation of setup.exe, and the archive's hash.
 * The identifier, address, licence and short description are not read there and must be filled in
 * by the caller. wingetValueError then checks the values, and should run before wingetManifests,
 * which writes what it is given without checking. The exit codes of the table and of the installer
 * manifest both come from kRunOutcomes, so they agree.
 */
#include "checker/winget_manifest.h"

#include <cstdio>

#include "checker/code_page_text.h"
#include "checker/sha256.h"
#include "checker/zip_archive.h"
#include "common/run_outcome.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "memory/memory_platform.h"
#include "registration/registration.h"

namespace setup {

namespace {

// Used in both the schema line and the ManifestVersion field, so the two change together.
constexpr char kManifestVersion[] = "1.10.0";
constexpr char kSchemaBase[] = "https://aka.ms/winget-manifest.";
// No Log switch: setup.exe takes /log FILE but writes no log, and a
// manifest must not promise one. The silent switch is the one the
// uninstall entry's QuietUninstallString ends with.
// Larger than any description file or program a package ships.
constexpr std::size_t kLargestEntry = 64u << 20;

// Keeps the slash: "a/b/setup.exe" gives "a/b/" and "setup.exe" gives an empty string. That lets
// fileOf cut off exactly this many characters, and two names share a folder when their results are
// equal.
std::string folderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string fileOf(const std::string& name) { return name.substr(folderOf(name).size()); }

// The size test has to come first: the sizes are unsigned, and the subtraction would wrap for a
// text shorter than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A YAML double-quoted scalar: every character but the quote, the
// backslash and the control characters stands for itself.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would pass
        // the test below 0x20; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Holds a backslash, an x, two hex digits and the final zero; a tab becomes \x09.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A comment line that tells editors which schema to check the file against. For "installer" the
// address ends in "installer.1.10.0.schema.json".
std::string header(const std::string& schema) {
    return "# yaml-language-server: $schema=" + std::string(kSchemaBase) + schema + "." +
           kManifestVersion + ".schema.json\n";
}

std::string footer(const char* type) {
    return "ManifestType: " + std::string(type) + "\nManifestVersion: " + kManifestVersion + "\n";
}

// The quotes keep the version a string; YAML would read a bare 1.10 as the number 1.1.
std::string identity(const WingetPackage& package) {
    return "PackageIdentifier: " + quoted(package.identifier) +
           "\nPackageVersion: " + quoted(package.version) + "\n";
}

// True when the text may stand in a winget identifier part or version: no
// blank (identifier parts only), none of \ / : * ? " < > | and no control.
bool wingetText(const std::string& text, bool blanksAllowed) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) return false;
        if (!blanksAllowed && (c == ' ' || c == '\t')) return false;
    }
    // An empty text is refused, which also catches the empty part in an identifier like "A..B".
    return !text.empty();
}

}  // namespace

// Searches the program's raw bytes for the XML of its application manifest, looking only at the
// first mention of the element. Anything but requireAdministrator gives an empty string, and
// wingetManifests then leaves the field out.
std::string elevationOf(const std::string& program) {
    const std::size_t element = program.find("requestedExecutionLevel");
    if (element == std::string::npos) return std::string();
    const std::size_t level = program.find("level=\"", element);
    const std::size_t close = program.find('>', element);
    // A level beyond the closing bracket belongs to some other element. If no bracket is found,
    // close is npos, the largest value, and the level is accepted.
    if (level == std::string::npos || level > close) return std::string();
    // 7 is the length of level=" and 21 that of requireAdministrator with its closing quote, so a
    // longer word that merely begins the same does not match.
    return program.compare(level + 7, 21, "requireAdministrator\"") == 0 ? "elevatesSelf" : "";
}

// The first step that fails sets error and returns with no package; package is assigned only at
// the very end, so a caller never gets a half-filled one.
WingetReading readWingetPackage(const std::string& archive, CodePage codePage) {
    WingetReading reading;
    const auto entries = zipEntries(archive);
    if (!entries) {
        reading.error = "not a ZIP archive this checker reads (ZIP64, encrypted or damaged?)";
        return reading;
    }
    // These pointers refer to elements of entries, which must neither change nor go away while
    // they are used.
    std::vector<const ZipEntry*> programs;
    for (const ZipEntry& entry : *entries)
        if (!entry.isFolder() && asciiLowerCase(fileOf(entry.name)) == "setup.exe")
            programs.push_back(&entry);
    if (programs.size() != 1) {
        reading.error = programs.empty() ? "the archive holds no setup.exe"
                                         : "the archive holds more than one setup.exe";
        return reading;
    }
    // winget starts setup.exe without a base name: it takes the one
    // description file beside it.
    const std::string folder = folderOf(programs[0]->name);
    // Only the same folder counts, not those below it: beside "p/setup.exe", "p/a.inf" is taken
    // and "p/sub/b.inf" is not.
    std::vector<const ZipEntry*> descriptions;
    for (const ZipEntry& entry : *entries)
        if (!entry.isFolder() && folderOf(entry.name) == folder &&
            endsWith(asciiLowerCase(entry.name), kDescriptionExtension))
            descriptions.push_back(&entry);
    if (descriptions.size() != 1) {
        reading.error =
            "setup.exe must stand beside exactly one description file (.inf), as an "
            "unattended start without a base name takes it";
        return reading;
    }
    const auto program = zipEntryBytes(archive, *programs[0], kLargestEntry);
    const auto description = zipEntryBytes(archive, *descriptions[0], kLargestEntry);
    if (!program || !description) {
        reading.error = "setup.exe or the description file cannot be read from the archive";
        return reading;
    }

    // The values as setup.exe reads them from the file, by the same reads.
    MemoryPlatform platform(codePage);
    // Names a file in the in-memory platform only. Any path would do, as long as addFile and
    // DescriptionFile get the same one.
    const std::string path = "C:\\Package\\package.inf";
    platform.addFile(path, *description);
    DescriptionFile file(platform, path);
    WingetPackage package;
    struct Value {
        const char* key;
        std::string* into;
    };
    // Each row pairs a key with the field of package it fills. All four are required, and the
    // first one missing, empty or unreadable ends the reading with an error naming it.
    for (const Value& value :
         {Value{"Name", &package.name}, Value{"UninstallKey", &package.uninstallKey},
          Value{"Version", &package.version}, Value{"Publisher", &package.publisher}}) {
        const auto text = toUtf8(file.readGeneralWithoutPause(value.key), codePage);
        // Two failures meet here: no text means the bytes do not convert from the code page, an
        // empty one that there is no value. The message differs accordingly.
        if (!text || text->empty()) {
            reading.error = std::string("the description file's General section has no ") +
                            value.key + (text ? "" : " that the code page can read");
            return reading;
        }
        *value.into = *text;
    }
    package.nestedInstaller = programs[0]->name;
    package.elevation = elevationOf(*program);
    // Taken over the whole archive, not setup.exe, because winget compares the hash with the file
    // it downloads.
    const std::optional<std::string> sum = sha256Hex(archive);
    if (!sum) {
        reading.error = "the archive's SHA-256 cannot be computed";
        return reading;
    }
    // winget's manifests write the hash in upper case.
    package.sha256 = *sum;
    // Moves only a to f by 32, so 'e' (101) becomes 'E' (69), and leaves the digits alone.
    for (char& c : package.sha256) c = c >= 'a' && c <= 'f' ? c - ('a' - 'A') : c;
    reading.package = package;
    return reading;
}

// Returns an empty string when every check passes, otherwise the message of the first that fails.
std::string wingetValueError(const WingetPackage& package) {
    // PUBLISHER.NAME: two to eight parts of 1 to 32 characters.
    std::size_t parts = 0;
    std::size_t begin = 0;
    bool partsFit = true;
    // For "A.B" the first pass takes "A" and moves begin to 2, the second finds no dot, takes "B"
    // and ends with two parts. After a trailing dot begin equals the length, which substr allows,
    // and the empty part is refused.
    for (;;) {
        const std::size_t dot = package.identifier.find('.', begin);
        const std::string part = package.identifier.substr(
            begin, dot == std::string::npos ? std::string::npos : dot - begin);
        partsFit &= wingetText(part, false) && part.size() <= 32;
        ++parts;
        if (dot == std::string::npos) break;
        begin = dot + 1;
    }
    if (!partsFit || parts < 2 || parts > 8)
        return "--id must be PUBLISHER.NAME: two to eight parts of 1 to 32 characters without "
               "blanks, separated by dots";
    if (!wingetText(package.version, true) || package.version.size() > 128)
        return "the description file's Version cannot be a winget version (no \\ / : * ? \" < > |)";
    const std::string url = asciiLowerCase(package.installerUrl.substr(0, 8));
    if ((url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) ||
        package.installerUrl.size() > 2048 ||
        package.installerUrl.size() <= (url.rfind("https://", 0) == 0 ? 8u : 7u))
        return "--url must be the archive's http:// or https:// address";
    if (package.name.size() < 2 || package.publisher.size() < 2)
        return "winget needs a Name and a Publisher of two characters at least";
    if (package.license.size() < 3 || package.shortDescription.size() < 3)
        return "winget needs a licence and a short description of three characters at least";
    return std::string();
}

// Unlike the installer manifest's ExpectedReturnCodes, the table keeps code 0, provided its row is
// marked unattended.
std::string exitCodeTable(bool japanese) {
    std::string table =
        japanese ? "| コード | 意味 |\n|---:|---|\n" : "| Code | Meaning |\n|---:|---|\n";
    for (const RunOutcomeRow& row : kRunOutcomes) {
        if (!row.unattended) continue;
        table += "| " + std::to_string(row.exitCode) + " | " +
                 (japanese ? row.japanese : row.english) + " |\n";
    }
    return table;
}

// Makes the version, installer and default locale manifests, in that order. The three must carry
// the same identifier and version, which is why identity writes both for each and the file names
// start with the identifier.
std::vector<WingetManifest> wingetManifests(const WingetPackage& package) {
    std::vector<WingetManifest> manifests;

    manifests.push_back(
        {package.identifier + ".yaml", header("version") + identity(package) + "DefaultLocale: " +
                                           quoted(package.locale) + "\n" + footer("version")});

    std::string installer = header("installer") + identity(package);
    installer += "InstallerType: zip\nNestedInstallerType: exe\nNestedInstallerFiles:\n";
    installer += "- RelativeFilePath: " + quoted(package.nestedInstaller) + "\n";
    installer += "Scope: machine\nInstallModes:\n- interactive\n- silent\n- silentWithProgress\n";
    installer += "InstallerSwitches:\n  Silent: " + quoted(kQuietSwitch) +
                 "\n  SilentWithProgress: " + quoted(kQuietSwitch) + "\n";
    // Every code an unattended run can give, but success, which winget knows.
    installer += "ExpectedReturnCodes:\n";
    for (const RunOutcomeRow& row : kRunOutcomes) {
        if (!row.unattended || row.exitCode == 0) continue;
        installer += "- InstallerReturnCode: " + std::to_string(row.exitCode) +
                     "\n  ReturnResponse: " + row.wingetResponse + "\n";
    }
    installer += "UpgradeBehavior: install\n";
    // The field is optional and takes only fixed words, so it is left out rather than written
    // empty.
    if (!package.elevation.empty())
        installer += "ElevationRequirement: " + package.elevation + "\n";
    // The uninstall key's name serves as the product code, by which winget matches the manifest
    // with the installed program. It is written again in the entry below, with the name, publisher
    // and version from the description file.
    installer += "ProductCode: " + quoted(package.uninstallKey) + "\n";
    installer += "AppsAndFeaturesEntries:\n- DisplayName: " + quoted(package.name) +
                 "\n  Publisher: " + quoted(package.publisher) +
                 "\n  DisplayVersion: " + quoted(package.version) +
                 "\n  ProductCode: " + quoted(package.uninstallKey) + "\n";
    installer +=
        "Installers:\n- Architecture: x86\n  InstallerUrl: " + quoted(package.installerUrl) +
        "\n  InstallerSha256: " + quoted(package.sha256) + "\n";
    installer += footer("installer");
    manifests.push_back({package.identifier + ".installer.yaml", installer});

    manifests.push_back(
        {package.identifier + ".locale." + package.locale + ".yaml",
         header("defaultLocale") + identity(package) + "PackageLocale: " + quoted(package.locale) +
             "\n" + "Publisher: " + quoted(package.publisher) + "\n" +
             "PackageName: " + quoted(package.name) + "\n" + "License: " + quoted(package.license) +
             "\n" + "ShortDescription: " + quoted(package.shortDescription) + "\n" +
             footer("defaultLocale")});
    return manifests;
}

}  // namespace setup
