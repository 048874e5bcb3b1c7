// The file and path operations; see file_operations.h.
#include "files/file_operations.h"

#include <string>

namespace setup {

namespace {

bool isAbsolute(const std::string& entry) {
    if (entry.empty()) return false;
    if (entry[0] == '\\' || entry[0] == '/') return true;  // root of the drive, or UNC
    return entry.size() >= 2 && entry[1] == ':';           // drive
}

// The last part of a path, after the last backslash or slash that is a
// character of its own.
std::string lastPart(const std::string& path, const LeadByteTest& codePage) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (codePage.isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;  // the trail byte may be 0x5C and is no delimiter
        } else if (isSlash(path[i])) {
            begin = i + 1;
        }
    }
    return path.substr(begin);
}

}  // namespace

bool directoryExists(PlatformServices& platform, const std::string& path) {
    const auto attributes = platform.attributes(path);
    return attributes && (*attributes & kAttributeDirectory) != 0;
}

// No DOS time (before 1980, after 2107) counts as missing on purpose: the setup's rule of old.
bool fileExists(PlatformServices& platform, const std::string& path) {
    return existingFile(platform, path).has_value();
}

std::optional<FoundEntry> existingFile(PlatformServices& platform, const std::string& path) {
    auto entry = platform.findFile(path);
    if (entry && (entry->isDirectory || !entry->hasDosTime)) entry.reset();
    return entry;
}

void clearReadOnly(PlatformServices& platform, const std::string& path) {
    const auto attributes = platform.attributes(path);
    if (attributes && (*attributes & kAttributeReadOnly) != 0) {
        platform.setAttributes(path, *attributes & ~kAttributeReadOnly);
    }
}

void removeMarkOfTheWeb(PlatformServices& platform, const std::string& path) {
    platform.deleteFile(path + ":Zone.Identifier");
}

std::optional<std::string> folderKey(PlatformServices& platform, const std::string& folder) {
    const auto full = platform.fullPath(folder);
    if (!full) return std::nullopt;
    return platform.lowerCase(addTrailingDelimiter(*full, platform));
}

std::optional<bool> sameFolder(PlatformServices& platform, const std::string& one,
                               const std::string& other) {
    const auto oneIdentity = platform.fileIdentity(one);
    const auto otherIdentity = oneIdentity ? platform.fileIdentity(other) : std::nullopt;
    if (oneIdentity && otherIdentity) return *oneIdentity == *otherIdentity;
    const auto oneKey = folderKey(platform, one);
    const auto otherKey = folderKey(platform, other);
    if (!oneKey || !otherKey) return std::nullopt;
    return *oneKey == *otherKey;
}

EntryPlace placeOfEntry(PlatformServices& platform, const std::string& folder,
                        const std::string& entry) {
    std::string folderKeyMade;
    return placeOfEntry(platform, folder, entry, folderKeyMade);
}

EntryPlace placeOfEntry(PlatformServices& platform, const std::string& folder,
                        const std::string& entry, std::string& folderKeyMade) {
    // A colon past a drive starts a stream's name on Windows ("FILE:STREAM"),
    // and a drive's makes the entry absolute: an entry with one names no file
    // of the folder, as one with a wildcard names none.
    if (hasWildcard(entry) || isAbsolute(entry) || entry.find(':') != std::string::npos)
        return EntryPlace::Outside;
    const std::string last = lastPart(entry, platform);
    if (isDeviceName(last)) {
        // The system takes a device name for the device in whatever folder it
        // stands, so only the folder part of the entry can lead out.
        const std::string parent = entry.substr(0, entry.size() - last.size());
        return placeOfEntry(platform, folder, parent, folderKeyMade) == EntryPlace::Outside
                   ? EntryPlace::Outside
                   : EntryPlace::Nowhere;
    }
    if (folderKeyMade.empty()) {
        // Not made while the system cannot normalize the folder: asked again
        // at the next entry, as a walk without the key would.
        if (auto base = folderKey(platform, folder)) folderKeyMade.swap(*base);
    }
    const auto full = platform.fullPath(folder + entry);
    if (folderKeyMade.empty() || !full) return EntryPlace::Outside;
    const std::string inside = platform.lowerCase(*full);
    if (addTrailingDelimiter(inside, platform) == folderKeyMade) return EntryPlace::Nowhere;
    return liesBelow(inside, folderKeyMade) ? EntryPlace::Inside : EntryPlace::Outside;
}

bool staysInside(PlatformServices& platform, const std::string& folder, const std::string& entry) {
    return placeOfEntry(platform, folder, entry) == EntryPlace::Inside;
}

}  // namespace setup
