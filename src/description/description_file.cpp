#include "description/description_file.h"

#include <utility>

#include "common/in_use_retry.h"
#include "common/text_rules.h"

namespace setup {

namespace {

// Fixed, after every access whatever its result: gives the profile cache time to reach the file.
constexpr unsigned kWritePause = 500;
// Further deletions of one key at most, in case a system reports deletions
// that take nothing away.
constexpr unsigned kMaxDeletions = 1000;

unsigned readPause(const std::string& section) {
    // Section names match without regard to case.
    const std::string lower = asciiLowerCase(section);
    if (lower == "general") return 200;
    if (lower == "delfiles") return 300;
    return 500;  // Files and Delete
}

}  // namespace

DescriptionFile::DescriptionFile(PlatformServices& platform, const std::string& path)
    : platform_(platform), path_(path) {}

namespace {

std::string cutAndTrimmed(const std::string& value, std::size_t capacity) {
    if (capacity > 0 && value.size() > capacity - 1) return trim(value.substr(0, capacity - 1));
    return trim(value);
}

}  // namespace

std::string DescriptionFile::readValue(const std::string& section, const std::string& key,
                                       std::size_t capacity) {
    std::string value = platform_.readProfileString(section, key, capacity, path_);
    platform_.pause(readPause(section));
    return cutAndTrimmed(value, capacity);
}

std::string DescriptionFile::readListValue(const char* section, unsigned key,
                                           std::size_t capacity) {
    return readValue(section, decimalKey(key), capacity);
}

std::string DescriptionFile::readGeneralWithoutPause(const char* key) {
    return cutAndTrimmed(platform_.readProfileString(kSectionGeneral, key, kCapacityGeneral, path_),
                         kCapacityGeneral);
}

bool DescriptionFile::writeValue(const std::string& section, const std::string& key,
                                 const std::string& value) {
    const bool written = retryWhileInUse(
        platform_, [&] { return platform_.writeProfileString(section, key, value, path_); });
    platform_.pause(kWritePause);
    return written;
}

bool DescriptionFile::deleteValue(const std::string& section, const std::string& key) {
    // A file may hold the key more than once, and one deletion takes away
    // only the first: delete until a read, as long as the longest list read,
    // finds it blank.
    const auto deleteOnce = [&] { return platform_.deleteProfileKey(section, key, path_); };
    bool deleted = retryWhileInUse(platform_, deleteOnce);
    for (unsigned more = 0; deleted && more < kMaxDeletions; ++more) {
        if (trim(platform_.readProfileString(section, key, kCapacityDelFiles, path_)).empty())
            break;
        deleted = retryWhileInUse(platform_, deleteOnce);
    }
    platform_.pause(kWritePause);
    return deleted;
}

std::vector<std::string> descriptionNamesIn(PlatformServices& platform, const std::string& folder) {
    constexpr std::size_t kLength = sizeof kDescriptionExtension - 1;
    std::vector<std::string> names;
    for (std::string& file : platform.findNames(joined({folder, "*", kDescriptionExtension}))) {
        const std::size_t size = file.size();
        if (size < kLength) continue;
        // Byte by byte, in any case: "| 0x20" lowers A to Z and keeps the dot.
        std::size_t same = 0;
        while (same < kLength &&
               (file[size - kLength + same] | 0x20) == kDescriptionExtension[same]) {
            ++same;
        }
        if (same < kLength) continue;
        file.resize(size - kLength);
        names.push_back(file);
    }
    return names;
}

}  // namespace setup
