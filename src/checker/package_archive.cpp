// What a package's archive holds: the files setup.exe needs, found by the
// checker's own walks of the lists, and the description file without its
// removal records. Portable; the archive itself is written in
// package_zip.cpp.
#include "checker/package_archive.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "checker/check_parts.h"
#include "common/text_rules.h"
#include "memory/profile_format.h"

namespace setup {

std::vector<std::size_t> filesToPack(const Package& package) {
    std::vector<bool> listed;
    for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
        std::vector<Finding> ignored;
        const std::vector<bool> system = checkLists(
            package, scanDescription(package.descriptionBytes, codePage), codePage, "", ignored);
        if (listed.empty()) listed.assign(system.size(), false);
        for (std::size_t i = 0; i < system.size(); ++i) listed[i] = listed[i] || system[i];
    }
    const std::string description = asciiLowerCase(package.baseName + ".inf");
    std::vector<std::size_t> setup, descriptionFile, installed;
    for (std::size_t i = 0; i < package.files.size(); ++i) {
        const std::string lower = asciiLowerCase(std::string(package.files.path(i)));
        if (lower == "setup.exe") {
            setup.push_back(i);
        } else if (lower == description) {
            descriptionFile.push_back(i);
        } else if (listed[i]) {
            installed.push_back(i);
        }
    }
    setup.insert(setup.end(), descriptionFile.begin(), descriptionFile.end());
    setup.insert(setup.end(), installed.begin(), installed.end());
    return setup;
}

namespace {

// The name of a section header line (blanks around it dropped), or nothing
// for another line: what the profile functions take as a header.
std::optional<std::string> headerName(std::string_view line) {
    const std::size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos || line[begin] != '[') return std::nullopt;
    const std::size_t end = line.find(']', begin);
    std::string name(
        line.substr(begin + 1, end == std::string_view::npos ? line.npos : end - begin - 1));
    return profileTrim(name);
}

}  // namespace

std::string withoutRemovalRecords(const std::string& description) {
    std::string kept;
    kept.reserve(description.size());
    bool dropping = false;
    std::size_t begin = 0;
    while (begin < description.size()) {
        std::size_t end = description.find('\n', begin);
        end = end == std::string::npos ? description.size() : end + 1;
        const std::string_view line(description.data() + begin, end - begin);
        if (const auto name = headerName(line)) dropping = asciiLowerCase(*name) == "delfiles";
        if (!dropping) kept.append(line);
        begin = end;
    }
    return kept;
}

}  // namespace setup
