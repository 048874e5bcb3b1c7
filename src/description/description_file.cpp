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

unsigned readPause(const char* section) {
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

std::string DescriptionFile::readWithoutPause(const char* section, const char* key,
                                              std::size_t capacity) {
    std::string value = platform_.readProfileString(section, key, capacity, path_);
    if (value.empty() && !readFailed_) {
        // A file held against reading reads as empty, like a missing key,
        // which would end a list early: whether it is held is asked only
        // then, and the key is read again once the hold has ended. Once a
        // hold outlasted the wait, the run is ending: no more waits.
        unsigned waited = 0;
        FileResult opened;
        do {
            opened = platform_.openForReading(path_);
        } while (pauseBeforeRetry(platform_, opened, waited));
        if (opened.done && waited > 0) {
            value = platform_.readProfileString(section, key, capacity, path_);
        } else if (!opened.done && opened.inUse) {
            readFailed_ = true;
        }
    }
    return cutAndTrimmed(value, capacity);
}

std::string DescriptionFile::readValue(const char* section, const char* key, std::size_t capacity) {
    std::string value = readWithoutPause(section, key, capacity);
    platform_.pause(readPause(section));
    return value;
}

std::string DescriptionFile::readGeneralWithoutPause(const char* key) {
    return readWithoutPause(kSectionGeneral, key, kCapacityGeneral);
}

std::string DescriptionFile::readEntryWithoutPause(const char* section, unsigned index,
                                                   std::size_t capacity) {
    return readWithoutPause(section, decimalKey(index).c_str(), capacity);
}

std::string DescriptionFile::readEntry(const char* section, unsigned index, std::size_t capacity) {
    return readValue(section, decimalKey(index).c_str(), capacity);
}

bool DescriptionFile::writeValue(const char* section, const char* key, const std::string& value) {
    const bool written = retryWhileInUse(
        platform_, [&] { return platform_.writeProfileString(section, key, value, path_); });
    platform_.pause(kWritePause);
    return written;
}

bool DescriptionFile::writeEntry(const char* section, unsigned index, const std::string& value) {
    return writeValue(section, decimalKey(index).c_str(), value);
}

bool DescriptionFile::deleteEntry(const char* section, unsigned index) {
    return deleteValue(section, decimalKey(index).c_str());
}

bool DescriptionFile::deleteValue(const char* section, const char* key) {
    // A file may hold the key more than once, and one deletion takes away
    // only the first: delete until a read, as long as the longest list read,
    // finds it blank.
    const auto deleteOnce = [&] { return platform_.deleteProfileKey(section, key, path_); };
    bool deleted = retryWhileInUse(platform_, deleteOnce);
    for (unsigned more = 0; deleted && more < kMaxDeletions; ++more) {
        if (readWithoutPause(section, key, kCapacityDelFiles).empty()) break;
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
