// MemoryPlatform's files and folders: the operations and the test side.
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
// Files and folders, the platform side
// ---------------------------------------------------------------------------

std::optional<std::uint32_t> MemoryPlatform::attributes(const std::string& path) {
    // The test side's attributesOf does the lookup, so both sides report the same bits for a path.
    const std::optional<std::uint32_t> bits = attributesOf(path);
    return bits;
}

// Refuses a drive root, a missing entry, a file named with a final backslash and an immutable
// entry; nothing is changed or recorded then. Only the accepted bits are stored: asking for
// kAttributeNormal alone stores 0, which attributesOf turns back into kAttributeNormal for a file.
bool MemoryPlatform::setAttributes(const std::string& path, std::uint32_t attributes) {
    std::optional<Place> where = place(path);
    if (!where || where->root) return false;
    Node* target = node(where->key);
    if (!target || (where->trailing && !target->isFolder) || target->immutable) return false;
    // The bits SetFileAttributes accepts; directory and normal are no stored bits.
    target->attributes = attributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                       kAttributeArchive | 0x100u | 0x1000u | 0x2000u);
    record(ChangeKind::AttributesSet, *target);
    return true;
}

// A size declared through setFileSize wins over the length of the contents, so a test can have a
// huge file without its bytes.
std::uint64_t MemoryPlatform::sizeOf(const Node& file) const {
    return file.sizeDeclared ? file.declaredSize() : bytesOf(file).size();
}

namespace {

FoundEntry foundEntryOf(bool isFolder, const FileTime& time, std::uint64_t size) {
    FoundEntry entry;
    entry.isDirectory = isFolder;
    entry.size = size;
    // A DOS date keeps the year as seven bits counted from 1980, so 1980 + 127 = 2107 is the last
    // one it can hold. Outside that range the entry says it has no DOS time, and dosDate and
    // dosTime keep their defaults.
    entry.hasDosTime = time.year >= 1980 && time.year <= 2107;
    if (entry.hasDosTime) {
        entry.dosDate = dosDateOf(time);
        entry.dosTime = dosTimeOf(time);
    }
    return entry;
}

}  // namespace

// The entries a search for the path finds, with the names it gives them, in
// the order FindFirstFileA and FindNextFileA give them; the first one only
// unless all are asked for.
const MemoryPlatform::Node* MemoryPlatform::namedEntry(const std::string& path) const {
    if (path.empty() || endsWithBackslash(path, codePage_)) return nullptr;
    std::optional<Place> where = place(path);
    // The text check above sees only a backslash that is written. "C:/a/" gets its final backslash
    // when the path is normalized, so the placed path is checked too.
    if (!where || where->trailing || where->root) return nullptr;
    return node(where->key);
}

// Without wildcards the result is at most one entry, under its stored name and not the spelling
// asked for. With all false the search stops at the first match, in the same order as a full
// search.
std::vector<MemoryPlatform::Match> MemoryPlatform::search(const std::string& path, bool all) const {
    std::vector<Match> found;
    if (!hasWildcard(path)) {
        if (const Node* entry = namedEntry(path))
            found.push_back({std::string(entry->lastPath()), entry});
        return found;
    }
    if (endsWithBackslash(path, codePage_)) return found;
    // Wildcards only in the last part: match the folder's entries.
    std::vector<std::string> pieces = splitAtBackslashes(path, codePage_);
    std::string pattern = pieces.back();
    // The folder text keeps its final backslash: "C:\Work\*.txt" splits into "C:\Work\" and
    // "*.txt".
    std::string folderText = path.substr(0, path.size() - pattern.size());
    if (folderText.empty() && pattern.size() >= 2 && isDriveLetter(pattern[0]) &&
        pattern[1] == ':') {
        folderText = pattern.substr(0, 2);  // "C:*.txt": the drive's current folder
        pattern = pattern.substr(2);
    }
    if (hasWildcard(folderText)) return found;
    // A bare pattern such as "*.txt" searches the current folder. It has to be written as "."
    // because an empty path has no full path.
    if (folderText.empty()) folderText = ".";
    std::optional<Place> folder = place(folderText);
    if (!folder) return found;
    const Node* folderNode = node(folder->key);
    if (!folderNode || !folderNode->isFolder) return found;
    // Keys are lower case, and the children are matched by key, so the pattern must be lowered the
    // same way or capitals in it would match nothing.
    pattern = ansiLowerCase(pattern, codePage_);
    // "*.*" stands for all names, also those without a dot, which a literal match of the dot would
    // leave out.
    if (pattern == "*.*") pattern = "*";
    // Matching goes by characters, not bytes, so a double-byte character counts as one and its
    // trail byte is not taken for a character of its own.
    std::vector<std::string> patternChars = charactersOf(pattern, codePage_);
    // Wine lists "." and ".." first in every folder but a root.
    if (!folder->root) {
        for (const char* dots : {".", ".."}) {
            if (wildcardMatch(patternChars, 0, charactersOf(dots, CodePage::Western), 0)) {
                // "." stands for the folder itself and ".." for its parent; should no parent node
                // be found, the folder stands in, so a match has a node in either case.
                const Node* dotsNode =
                    std::string(dots) == "." ? folderNode : node(parentKey(folder->key));
                found.push_back({dots, dotsNode ? dotsNode : folderNode});
                // Asked for the first match only, a pattern like "C:\Work\*" ends here with ".",
                // so findFile then describes the folder C:\Work and not its first file.
                if (!all) return found;
            }
        }
    }
    // The children in key order, as a search gives them.
    std::vector<const Node*> children;
    // The child list is a pointer that may be null, so it is tested before use.
    if (folderNode->children) {
        for (const Node* child : *folderNode->children) {
            if (wildcardMatch(patternChars, 0,
                              charactersOf(std::string(child->lastKey()), codePage_), 0))
                children.push_back(child);
        }
    }
    // The child list is not relied on to be in order. All children share one parent, so comparing
    // the last part of the key is enough.
    const auto byKey = [](const Node* a, const Node* b) { return a->lastKey() < b->lastKey(); };
    // The smallest key is the entry a sorted list would begin with, found in one pass without
    // sorting.
    if (!all) {
        if (!children.empty()) {
            const Node* first = *std::min_element(children.begin(), children.end(), byKey);
            found.push_back({std::string(first->lastPath()), first});
        }
        return found;
    }
    std::sort(children.begin(), children.end(), byKey);
    for (const Node* child : children) found.push_back({std::string(child->lastPath()), child});
    return found;
}

std::optional<FoundEntry> MemoryPlatform::findFile(const std::string& path) {
    // A path without wildcards names one entry: search's first rule, without
    // the list and the name it would make.
    const Node* first = nullptr;
    if (!hasWildcard(path)) {
        first = namedEntry(path);
    } else {
        const std::vector<Match> found = search(path, false);
        if (!found.empty()) first = found.front().node;
    }
    if (!first) return std::nullopt;
    const Node& entry = *first;
    // A folder gets size 0 without asking sizeOf: the contents of a link node hold its target's
    // path, which is not file data.
    return foundEntryOf(entry.isFolder, entry.time(), entry.isFolder ? 0 : sizeOf(entry));
}

// The names include "." and ".." where the pattern matches them, as with "*" in a folder that is
// not a root; a caller that walks down folders must skip them.
std::vector<std::string> MemoryPlatform::findNames(const std::string& pattern) {
    std::vector<std::string> names;
    for (const Match& match : search(pattern, true)) names.push_back(match.name);
    return names;
}

std::optional<std::string> MemoryPlatform::fullPath(const std::string& path) {
    // This is the form with the length limit, unlike normalize. PathStyle only views
    // currentFolder_, which is fine for the length of this call.
    return fullPathOf(path, PathStyle{currentFolder_, codePage_});
}

std::optional<FileIdentity> MemoryPlatform::fileIdentity(const std::string& path) {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    // Opened by its name, a link leads on to its target.
    if (found && found->isLink()) {
        where = place(path + "\\");
        // The final backslash makes the path lead through the link. Both where and found are
        // replaced, so the volume and the index below describe the same entry; a link that leads
        // nowhere gives no identity.
        found = where ? nodeAt(*where) : nullptr;
    }
    if (!found) return std::nullopt;
    // The volume number comes from the drive letter of the key, which is lower case: 'c' is 0x63,
    // giving 0x5EED0063. Paths on one drive thus share a volume however their letter was written.
    const auto volume =
        static_cast<std::uint32_t>(0x5EED0000u + static_cast<unsigned char>(where->key[0]));
    // Adding 1 keeps the first node, index 0, from having the identity 0. The index is widened to
    // 64 bits before the addition, so a narrower type cannot wrap.
    return FileIdentity{volume, std::uint64_t{found->index} + 1};
}

FileResult MemoryPlatform::openForReading(const std::string& path) {
    std::optional<Place> where = place(path);
    Node* file = where && !where->trailing ? node(where->key) : nullptr;
    // A missing file, a folder and a final backslash give the default result. Only a file that
    // refuses reading sets the second flag, so a caller can tell the two cases apart.
    if (!file || file->isFolder) return {};
    if (refusesReading(*file)) return {false, true};
    return {true, false};
}

// All checks come before the first change, so a refused copy leaves the destination as it was and
// records nothing. The source's refusal to be read is tested before anything about the destination
// except that its path is usable.
FileResult MemoryPlatform::copyFile(const std::string& from, const std::string& to) {
    std::optional<Place> source = place(from);
    std::optional<Place> destination = place(to);
    if (!source || !destination || source->trailing || destination->trailing) return {};
    Node* sourceNode = node(source->key);
    if (!sourceNode || sourceNode->isFolder) return {};
    if (refusesReading(*sourceNode)) return {false, true};
    // Equal keys mean the same file even when the two paths are spelled differently; a copy onto
    // itself is refused.
    if (source->key == destination->key || destination->root) return {};
    const Node* parent = node(parentKey(destination->key));
    if (!parent || !parent->isFolder) return {};
    Node* existing = node(destination->key);
    if (existing && (existing->isFolder || !writable(*existing))) return refusal(existing);
    // CopyFileA opens the destination with CREATE_ALWAYS and the source's
    // attributes, which Windows refuses over a hidden or system file unless
    // they hold the same bits.
    const std::uint32_t guarded =
        existing ? existing->attributes & (kAttributeHidden | kAttributeSystem) : 0;
    // Each guarded bit must be in the source too: over a hidden file a plain source fails, while a
    // source that is hidden and system passes. With no existing file guarded is 0 and the test
    // cannot fail.
    if ((sourceNode->attributes & guarded) != guarded) return {};

    // Only the NodeState part of the node is copied: contents, time, attributes and marks, but not
    // its place in the tree. Holds and immutability belong to the source file itself and are reset
    // below; a read-only bit does carry over to the copy.
    NodeState copy = *sourceNode;
    copy.attributes = sourceNode->attributes | kAttributeArchive;
    copy.heldOpen = false;
    copy.setRefusalsLeft(0);
    copy.setReadRefusalsLeft(0);
    copy.immutable = false;
    if (existing) {
        // Replaced in place, the file keeps its stored name.
        record(ChangeKind::FileWritten, *existing);
        // Assigning through the NodeState base leaves the node's key, path and parent alone.
        // Assigning a whole node would break its place in the tree.
        static_cast<NodeState&>(*existing) = std::move(copy);
    } else {
        record(ChangeKind::FileWritten, destination->full);
        nodes_.insert(destination->key, destination->full, std::move(copy),
                      const_cast<Node*>(parent));
    }
    return {true, false};
}

FileResult MemoryPlatform::deleteFile(const std::string& path) {
    // "FILE:STREAM" names a stream of the file; only Zone.Identifier is
    // modelled. Windows normalizes the whole path first and takes the stream
    // off its last part: the colon of "x\:..y\..\a.dll" stands in a part
    // that ".." removes.
    const std::optional<std::string> full = normalize(path);
    const std::size_t last = full ? lastBackslashOf(*full, codePage_) : std::string::npos;
    // The search starts behind the last backslash, or at 2 to pass the drive's colon. In
    // "C:\dl\a.exe:Zone.Identifier" the last backslash is at 5, the search starts at 6 and finds
    // the colon at 11, so the file is "C:\dl\a.exe".
    const std::size_t colon =
        full ? full->find(':', last == std::string::npos ? 2 : last + 1) : std::string::npos;
    if (colon != std::string::npos) {
        std::optional<Place> file = place(full->substr(0, colon));
        Node* target = file && !file->trailing && !file->root ? node(file->key) : nullptr;
        if (!target || target->isFolder || !target->zoneIdentifier ||
            ansiLowerCase(full->substr(colon + 1), codePage_) != "zone.identifier")
            return {};
        // The stream is guarded like the file: what keeps the file from being written also keeps
        // its mark from being removed. Success clears only the mark, and no change is recorded.
        if (!writable(*target)) return refusal(target);
        target->zoneIdentifier = false;
        return {true, false};
    }
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root) return {};
    Node* target = node(where->key);
    if (!target || target->isFolder) return {};
    if (!writable(*target)) return refusal(target);
    // The path is copied first, because the node is gone after erase and record still needs the
    // text.
    std::string stored = target->path();
    nodes_.erase(target);
    record(ChangeKind::FileDeleted, stored);
    return {true, false};
}

// Makes one level only: the parent must exist already, unlike in addFolder. A file or folder of
// that name makes it fail.
bool MemoryPlatform::createFolder(const std::string& path) {
    std::optional<Place> where = place(path);
    if (!where || where->root || node(where->key)) return false;
    const Node* parent = node(parentKey(where->key));
    if (!parent || !parent->isFolder) return false;
    NodeState folder;
    folder.isFolder = true;
    folder.setTime(clock_);
    record(ChangeKind::FolderCreated,
           nodes_.insert(where->key, where->full, std::move(folder), const_cast<Node*>(parent))
               .path());
    return true;
}

void MemoryPlatform::removeFolder(const std::string& path) {
    std::optional<Place> where = place(path);
    if (!where || where->root) return;
    Node* target = node(where->key);
    // Refusals are silent, as the operation has no result. A folder with anything in it stays, so
    // no node is left without its parent.
    if (!target || !target->isFolder || !writable(*target) ||
        (target->children && !target->children->empty()))
        return;
    // Windows refuses to remove the process's current folder.
    std::string current = ansiLowerCase(currentFolder_, codePage_);
    // currentFolder_ ends in a backslash and keys do not: "C:\Work\" becomes "c:\work" before the
    // comparison.
    current.pop_back();
    if (current == where->key) return;
    std::string stored = target->path();
    nodes_.erase(target);
    record(ChangeKind::FolderRemoved, stored);
}

// ---------------------------------------------------------------------------
// Files and folders, the test side
// ---------------------------------------------------------------------------

void MemoryPlatform::addDrive(const std::string& drive) {
    // Only the first two characters count, so addFolder can pass a whole path. A drive that exists
    // is left as it is, with its folders and time.
    if (drive.size() < 2 || !isDriveLetter(drive[0]) || drive[1] != ':') return;
    std::string key = lowerAsciiLetters(drive.substr(0, 2));
    if (nodes_.find(key)) return;
    NodeState root;
    root.isFolder = true;
    root.setTime(clock_);
    nodes_.insert(key, drive.substr(0, 2), std::move(root), nullptr);
}

void MemoryPlatform::addFolder(const std::string& path) {
    std::optional<Place> where = place(path);
    // Only paths on a drive can be added; a UNC path has a backslash, not a colon, as its second
    // character.
    if (!where || where->full.size() < 2 || where->full[1] != ':') return;
    addDrive(where->full);
    // Walks down from the drive and makes what is missing: "C:\a\b" gives the parts "C:", "a" and
    // "b" and the keys "c:\a" and "c:\a\b". addDrive has run before, so the first parent exists.
    std::vector<std::string> parts = splitAtBackslashes(where->full, codePage_);
    std::string full = parts[0];
    Node* parent = node(lowerAsciiLetters(full));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        full += "\\" + parts[i];
        std::string key = ansiLowerCase(full, codePage_);
        Node* existing = node(key);
        if (existing) {
            if (!existing->isFolder) return;  // a file stands in the way
            parent = existing;
            continue;
        }
        NodeState folder;
        folder.isFolder = true;
        folder.setTime(clock_);
        parent = &nodes_.insert(key, full, std::move(folder), parent);
    }
}

void MemoryPlatform::addFile(const std::string& path, SharedBytes contents, FileTime time) {
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root || where->full.size() < 2 ||
        where->full[1] != ':') {
        return;
    }
    // A view into where->key, so where must stay unchanged until the last use of it.
    const std::string_view parentOfFile = parentKey(where->key);
    const Node* parentNode = node(parentOfFile);
    if (!parentNode) {
        // Cuts off the file's name: "C:\a\b.txt" leaves "C:\a\". addFolder reports nothing and
        // stops at a file in the way, so the parent is looked up again afterwards.
        addFolder(where->full.substr(0, where->full.size() - lastPart(where->full).size()));
        parentNode = node(parentOfFile);
    }
    if (!parentNode || !parentNode->isFolder) return;
    Node* existing = node(where->key);
    if (existing && existing->isFolder) return;
    NodeState file;
    file.contents = std::move(contents);
    file.attributes = kAttributeArchive;
    file.setTime(time);
    if (existing) {
        // The whole state is replaced, not just the contents: earlier attributes give way to the
        // archive bit alone, and the time is the one given.
        static_cast<NodeState&>(*existing) = std::move(file);  // keeps its stored name
    } else {
        nodes_.insert(where->key, where->full, std::move(file), const_cast<Node*>(parentNode));
    }
}

// A test's own change: unlike setAttributes it also works on a root or an immutable entry, and it
// records nothing.
bool MemoryPlatform::setReadOnly(const std::string& path, bool readOnly) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    if (readOnly) {
        target->attributes |= kAttributeReadOnly;
    } else {
        target->attributes &= ~kAttributeReadOnly;
    }
    return true;
}

bool MemoryPlatform::setHeldOpen(const std::string& path, bool heldOpen) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->heldOpen = heldOpen;
    // Drops a count left by an earlier holdOpenFor, so it does not carry over into the new state.
    target->setRefusalsLeft(0);
    return true;
}

bool MemoryPlatform::holdOpenFor(const std::string& path, unsigned refusals) {
    if (refusals == 0) return setHeldOpen(path, false);
    if (!setHeldOpen(path)) return false;
    // The count must be set after setHeldOpen, which resets it to 0. That call has just found the
    // entry, so the path and its node can be used here without another check.
    node(place(path)->key)->setRefusalsLeft(refusals);
    return true;
}

bool MemoryPlatform::holdAgainstReading(const std::string& path, unsigned refusals) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target || target->isFolder) return false;
    target->setReadRefusalsLeft(refusals);
    // The flag is only raised here. A count of 0 ends the hold on this file but leaves the flag,
    // since other files may still be held.
    anyReadHold_ |= refusals != 0;
    return true;
}

bool MemoryPlatform::setZoneIdentifier(const std::string& path, bool marked) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target || target->isFolder) return false;
    target->zoneIdentifier = marked;
    return true;
}

bool MemoryPlatform::hasZoneIdentifier(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* target = where ? node(where->key) : nullptr;
    return target && target->zoneIdentifier;
}

bool MemoryPlatform::setImmutable(const std::string& path, bool immutable) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->immutable = immutable;
    return true;
}

bool MemoryPlatform::setFileSize(const std::string& path, std::uint64_t size) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target || target->isFolder) return false;
    // Only the reported size changes. A file of 3 bytes declared as 5000000000 is found with that
    // size, while fileContents still gives its real bytes.
    target->setDeclaredSize(size);
    target->sizeDeclared = true;
    return true;
}

bool MemoryPlatform::setFileTime(const std::string& path, FileTime time) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->setTime(time);
    return true;
}

bool MemoryPlatform::addLink(const std::string& path, const std::string& target) {
    std::optional<Place> where = place(path);
    std::optional<Place> to = place(target);
    // The target must exist as a folder when the link is made, and the link's own path must be
    // free with its parent in place; no folders are made on the way.
    if (!where || !to || where->root || node(where->key)) return false;
    const Node* targetNode = node(to->key);
    const Node* parent = node(parentKey(where->key));
    if (!targetNode || !targetNode->isFolder || !parent || !parent->isFolder) return false;
    NodeState link;
    link.isFolder = true;
    link.setTime(clock_);
    link.contents = targetNode->path();  // the link's target
    nodes_.insert(where->key, where->full, std::move(link), const_cast<Node*>(parent));
    anyLink_ = true;
    return true;
}

bool MemoryPlatform::mapDrive(const std::string& drive, const std::string& target) {
    if (drive.size() < 2 || !isDriveLetter(drive[0]) || drive[1] != ':') return false;
    const std::string key = lowerAsciiLetters(drive.substr(0, 2));
    std::optional<Place> to = place(target);
    const Node* targetNode = to ? node(to->key) : nullptr;
    // A letter already in use is refused, so a mapping cannot hide a drive and its files.
    if (nodes_.find(key) || !targetNode || !targetNode->isFolder) return false;
    NodeState mapping;
    mapping.isFolder = true;
    mapping.setTime(clock_);
    mapping.contents = targetNode->path();  // a link at the root of the drive
    nodes_.insert(key, drive.substr(0, 2), std::move(mapping), nullptr);
    anyLink_ = true;
    return true;
}

// Moves a folder with all below it to the target and leaves a link at the old path, so old paths
// still lead to the files. The target must not exist yet, but its parent must; a folder that is a
// link itself is refused.
bool MemoryPlatform::moveBehindLink(const std::string& path, const std::string& target) {
    std::optional<Place> from = place(path);
    std::optional<Place> to = place(target);
    if (!from || !to || from->root || to->root || node(to->key)) return false;
    const Node* folder = node(from->key);
    const Node* parent = node(parentKey(to->key));
    if (!folder || !folder->isFolder || folder->isLink() || !parent || !parent->isFolder) {
        return false;
    }
    // The folder and all below it, by their keys there: a parent comes
    // before its children, and goes after them.
    std::map<std::string, std::pair<std::string, NodeState>> moved;  // by key: path and state
    std::vector<Node*> below{const_cast<Node*>(folder)};
    // The list grows while it is walked, so the loop goes by index; iterators would not survive
    // the insert. The reference to the entry does, as it refers to the node and not to the list's
    // element.
    for (std::size_t i = 0; i < below.size(); ++i) {
        const Node& entry = *below[i];
        // The old prefix is swapped for the new one: moving c:\app to d:\data turns
        // c:\app\bin\x.dll into d:\data plus \bin\x.dll. The state is copied, since the nodes are
        // erased before the new ones are added.
        moved[to->key + entry.key().substr(from->key.size())] = {
            to->full + entry.path().substr(from->full.size()), entry};
        if (entry.children)
            below.insert(below.end(), entry.children->begin(), entry.children->end());
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it) nodes_.erase(*it);
    for (auto& [key, entry] : moved) {
        if (!nodes_.find(key)) addNode(key, entry.first, std::move(entry.second));
    }
    // This has to come last: addLink refuses a path that is still taken and a target that does not
    // exist yet.
    return addLink(path, target);
}

bool MemoryPlatform::fileExists(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    return found && !found->isFolder;
}

bool MemoryPlatform::folderExists(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    return found && found->isFolder;
}

std::optional<std::string> MemoryPlatform::fileContents(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found || found->isFolder) return std::nullopt;
    return bytesOf(*found);
}

std::optional<std::uint32_t> MemoryPlatform::attributesOf(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found) return std::nullopt;
    // The directory and link bits are worked out from the node and not stored, so they are added
    // here. A file without any bits reports kAttributeNormal; a folder does not need it, as it has
    // the directory bit.
    if (found->isFolder) {
        const std::uint32_t link = found->isLink() ? kAttributeReparsePoint : 0;
        return found->attributes | kAttributeDirectory | link;
    }
    return found->attributes == 0 ? kAttributeNormal : found->attributes;
}

std::optional<FileTime> MemoryPlatform::fileTime(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found) return std::nullopt;
    return found->time();
}

std::vector<std::string> MemoryPlatform::entries() const {
    std::vector<std::pair<std::string, const Node*>> byKey;
    nodes_.forEach([&](const Node& entry) { byKey.emplace_back(entry.key(), &entry); });
    // Sorted by the whole key, so the result does not depend on how the nodes are stored. The
    // order is that of bytes: "c:\a-b" comes between "c:\a" and "c:\a\x", because '-' sorts before
    // the backslash.
    std::sort(byKey.begin(), byKey.end());
    std::vector<std::string> out;
    out.reserve(byKey.size());
    for (const auto& [key, entry] : byKey) {
        out.push_back(entry->isFolder ? entry->path() + "\\" : entry->path());
    }
    return out;
}

// Compares where the paths lead, whatever their case or form, and does not ask whether anything
// exists there. A path that cannot be placed equals nothing, not even itself.
bool MemoryPlatform::samePath(const std::string& a, const std::string& b) const {
    std::optional<Place> first = place(a);
    std::optional<Place> second = place(b);
    return first && second && first->key == second->key;
}

bool MemoryPlatform::isInside(const std::string& path, const std::string& folder) const {
    std::optional<Place> inner = place(path);
    std::optional<Place> outer = place(folder);
    if (!inner || !outer) return false;
    // Climbs one whole part at a time, so c:\work2 is not inside c:\work, as a comparison of
    // prefixes would claim. The path's own key is tested first: a folder counts as inside itself.
    for (std::string_view key = inner->key; !key.empty(); key = parentKey(key)) {
        if (key == outer->key) return true;
    }
    return false;
}

}  // namespace setup
