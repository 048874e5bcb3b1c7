// MemoryPlatform's profile files: reads, writes and their parses.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "memory/full_path.h"
#include "memory/memory_platform.h"
#include "memory/memory_platform_internal.h"
#include "platform/code_page_conversion.h"

namespace setup {

using namespace memory_internal;

// ---------------------------------------------------------------------------
// Profile files
// ---------------------------------------------------------------------------

// GetPrivateProfileString's rule: a relative name without any separator lies
// in the Windows folder; everything else is made full.
std::optional<MemoryPlatform::Place> MemoryPlatform::profilePlace(const std::string& path) const {
    bool driveRelative = path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
    if (!driveRelative && path.find('\\') == std::string::npos &&
        path.find('/') == std::string::npos) {
        return place(windowsFolder_ + path);
    }
    return place(path);
}

std::string MemoryPlatform::readProfileString(const std::string& section, const std::string& key,
                                              std::size_t capacity, const std::string& path) {
    // A file held against reading reads as empty, as a missing one does.
    std::optional<Place> where = anyReadHold_ ? profilePlace(path) : std::nullopt;
    Node* file = where ? node(where->key) : nullptr;
    if (file && refusesReading(*file)) return std::string();
    return readProfile(section, key, capacity, path);
}

std::string MemoryPlatform::readProfile(const std::string& section, const std::string& key,
                                        std::size_t capacity, const std::string& path) const {
    std::optional<Place> where = profilePlace(path);
    const Node* file = where ? nodeAt(*where) : nullptr;
    if (!file || file->isFolder) return "";
    const ProfileKey* found = profileKey(*file, section, key);
    if (!found || !found->value()) return "";
    return profileReadResult(*found->value(), capacity, codePage_);
}

std::optional<std::string> MemoryPlatform::profileValue(const std::string& path,
                                                        const std::string& section,
                                                        const std::string& key) const {
    std::optional<Place> where = profilePlace(path);
    const Node* file = where ? nodeAt(*where) : nullptr;
    if (!file || file->isFolder) return std::nullopt;
    const ProfileKey* found = profileKey(*file, section, key);
    if (!found) return std::nullopt;
    return profileReadResult(found->value().value_or(""), std::nullopt, codePage_);
}

const std::string& MemoryPlatform::bytesOf(const Node& file) const {
    if (!file.contentsCurrent) {
        file.contents = file.profile()->parse.bytes();
        file.contentsCurrent = true;
    }
    return file.contents.str();
}

// The profile functions read a UTF-16 file in the ANSI code page. Any
// other parse views the file's bytes as held, without a copy.
Profile MemoryPlatform::parsedProfile(const Node& file) const {
    const std::optional<std::u16string> wide = utf16ProfileText(bytesOf(file));
    if (!wide) return Profile(file.contents.shared(), codePage_);
    return Profile(wideToCodePage(*wide, japanese() ? kCodePageJapanese : kCodePageWestern),
                   codePage_);
}

// Parsed once per content: every read after it looks up the parse's index
// instead of the bytes. Until the file is edited the parse holds no copy of
// its names and values (a description file may be as large as memory allows).
const ProfileKey* MemoryPlatform::profileKey(const Node& file, const std::string& section,
                                             const std::string& key) const {
    if (!file.profile()) file.profileSlot() = std::make_shared<ProfileParse>(parsedProfile(file));
    return file.profile()->parse.findKey(section, key);
}

// Whether WritePrivateProfileString may write there: an existing file must
// be writable; a missing one needs an existing folder.
bool MemoryPlatform::openProfileForWrite(const Place& where) const {
    if (where.trailing || where.root) return false;
    if (const Node* file = node(where.key)) return !file->isFolder && writable(*file);
    const Node* parent = node(parentKey(where.key));
    return parent && parent->isFolder;
}

Profile& MemoryPlatform::profileToEdit(const Place& where) {
    Node* existing = node(where.key);
    if (!existing) {
        NodeState file;
        file.attributes = kAttributeArchive;
        file.profileSlot() = std::make_shared<ProfileParse>(Profile(codePage_));
        existing = &addNode(where.key, where.full, std::move(file));
    }
    if (!existing->profile()) {
        existing->profileSlot() = std::make_shared<ProfileParse>(parsedProfile(*existing));
    } else if (existing->profile().use_count() > 1) {
        // A copy of the file shares the parse until one of them changes.
        existing->profileSlot() = std::make_shared<ProfileParse>(*existing->profile());
    }
    return existing->profile()->parse;
}

void MemoryPlatform::storeProfile(const Place& where) {
    Node& file = *node(where.key);
    file.contents = SharedBytes();
    file.contentsCurrent = false;
    file.setTime(clock_);
    record(ChangeKind::FileWritten, file);
}

FileResult MemoryPlatform::writeProfileString(const std::string& section, const std::string& key,
                                              const std::string& value, const std::string& path) {
    std::optional<Place> where = profilePlace(path);
    if (!where) return {};
    if (!openProfileForWrite(*where)) return refusal(node(where->key));
    const bool existed = node(where->key) != nullptr;
    if (profileToEdit(*where).write(section, key, value) || !existed) storeProfile(*where);
    return {true, false};
}

FileResult MemoryPlatform::deleteProfileKey(const std::string& section, const std::string& key,
                                            const std::string& path) {
    std::optional<Place> where = profilePlace(path);
    if (!where) return {};
    if (!openProfileForWrite(*where)) return refusal(node(where->key));
    if (!node(where->key)) return {true, false};  // nothing to delete, no file made
    if (profileToEdit(*where).remove(section, key)) storeProfile(*where);
    return {true, false};
}

}  // namespace setup
