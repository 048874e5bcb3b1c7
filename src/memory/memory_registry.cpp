// MemoryPlatform's registry: the roots, the views and the values.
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
// Registry
// ---------------------------------------------------------------------------

void MemoryPlatform::setWindowsBits(WindowsBits bits) {
    windowsBits_ = bits;
    // What a 32-bit program finds in its environment on each Windows.
    environment_.clear();
    // The table was emptied just above, so a change from 64 to 32 bits leaves no ProgramW6432
    // behind. Variables set by hand before this call are lost as well, so choose the bits first.
    setEnvironmentVariable("SystemDrive", "C:");
    setEnvironmentVariable("SystemRoot", "C:\\Windows");
    if (bits == WindowsBits::Bits64) {
        // A 32-bit program on 64-bit Windows gets the x86 folder from ProgramFiles itself;
        // ProgramW6432 is its way to the 64-bit one.
        setEnvironmentVariable("ProgramFiles", "C:\\Program Files (x86)");
        setEnvironmentVariable("ProgramFiles(x86)", "C:\\Program Files (x86)");
        setEnvironmentVariable("ProgramW6432", "C:\\Program Files");
    } else {
        setEnvironmentVariable("ProgramFiles", "C:\\Program Files");
    }
}

// Names are kept in ASCII lower case, and expandEnvironment lowers the name it looks up in the
// same way; the two must stay alike. No value removes the variable, while an empty text defines it
// as empty, so that %NAME% then expands to nothing.
void MemoryPlatform::setEnvironmentVariable(const std::string& name,
                                            std::optional<std::string> value) {
    const std::string key = lowerAsciiLetters(name);
    if (value) {
        environment_[key] = *value;
    } else {
        environment_.erase(key);
    }
}

// The key's parts as stored (the 64-bit view's names). In the default view of
// 64-bit Windows, HKLM\Software\X is Software\WOW6432Node\X; redirectedAt
// then tells the index of the inserted part (else npos). A path naming
// WOW6432Node itself is taken as it is, as Windows does.
std::optional<std::vector<std::string>> MemoryPlatform::storedParts(
    RegistryRoot root, const std::string& key, RegistryView view, std::size_t* redirectedAt) const {
    *redirectedAt = std::string::npos;
    std::optional<std::vector<std::string>> parts = registryParts(key, codePage_);
    // No parts at all means the root itself. It is returned as it is, so (*parts)[0] below has a
    // part to look at.
    if (!parts || parts->empty()) return parts;
    // The size test must come before the look at part 1. It also makes a bare "Software"
    // redirected: its parts become Software, WOW6432Node.
    const bool redirected =
        windowsBits_ == WindowsBits::Bits64 && view == RegistryView::Default &&
        root == RegistryRoot::LocalMachine && ansiLowerCase((*parts)[0], codePage_) == "software" &&
        (parts->size() < 2 || ansiLowerCase((*parts)[1], codePage_) != "wow6432node");
    if (redirected) {
        parts->insert(parts->begin() + 1, "WOW6432Node");
        *redirectedAt = 1;
    }
    return parts;
}

// Walks down from the root one part at a time, comparing lower-case names. Without a created list
// a missing part ends the walk with nullptr and nothing changes; with one, each missing key is
// made and its path appended, outermost first.
MemoryPlatform::RegistryKey* MemoryPlatform::registryKey(RegistryRoot root, const std::string& key,
                                                         RegistryView view,
                                                         std::vector<std::string>* created) {
    std::size_t redirectedAt = 0;
    std::optional<std::vector<std::string>> parts = storedParts(root, key, view, &redirectedAt);
    // A leading backslash fails here even when keys may be created, so callers that create must
    // test for nullptr too.
    if (!parts) return nullptr;
    // HKEY_USERS\<the process's SID> is the hive HKEY_CURRENT_USER names.
    if (root == RegistryRoot::Users && !parts->empty() &&
        ansiLowerCase(parts->front(), codePage_) ==
            ansiLowerCase(desktopOwner_.accountSid, codePage_)) {
        root = RegistryRoot::CurrentUser;
        // Dropping the first part moves the others down by one. redirectedAt needs no correction,
        // since storedParts sets an index only for LocalMachine and it is npos here.
        parts->erase(parts->begin());
    }
    // With no parts left the loop below does not run, and the root's own key is the result.
    RegistryKey* current = &registry_[rootIndex(root)];
    // Created keys are reported as the program named them; the system's own
    // WOW6432Node is made silently.
    std::string path;
    for (std::size_t index = 0; index < parts->size(); ++index) {
        const std::string& part = (*parts)[index];
        // npos equals no index, so without redirection no part counts as the system's. With it,
        // creating Software\Acme below an existing Software makes WOW6432Node and Acme but reports
        // only "Software\Acme".
        const bool systemPart = index == redirectedAt;
        if (!systemPart) path += (path.empty() ? "" : "\\") + part;
        std::string lowered = ansiLowerCase(part, codePage_);
        auto it = current->subkeys.find(lowered);
        if (it == current->subkeys.end()) {
            if (!created) return nullptr;
            // The lowered name is the map's key; the spelling of whoever made the key first stays
            // inside it, and later paths in another case find the same entry.
            it = current->subkeys.emplace(lowered, RegistryKey{part, {}, {}}).first;
            if (!systemPart) created->push_back(path);
        }
        current = &it->second;
    }
    return current;
}

const MemoryPlatform::RegistryKey* MemoryPlatform::registryKey(RegistryRoot root,
                                                               const std::string& key,
                                                               RegistryView view) const {
    // The cast holds only because the created list is null: the walk then adds nothing. Passing a
    // list here would let a const read make keys.
    return const_cast<MemoryPlatform*>(this)->registryKey(root, key, view, nullptr);
}

std::optional<RegistryText> MemoryPlatform::readRegistryValue(RegistryRoot root,
                                                              const std::string& key,
                                                              const std::string& valueName,
                                                              RegistryView view,
                                                              std::size_t capacity) {
    std::optional<RegistryText> value = readRegistry(root, key, valueName, view, capacity);
    return value;
}

// ExpandEnvironmentStringsA as Wine does it: a %NAME% of no defined variable,
// and a % without a closing one, stay as they are.
std::optional<std::string> MemoryPlatform::expandEnvironment(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // The search runs only from a '%'. Any other byte leaves close at npos too, so the branch
        // below copies both plain text and a '%' without a partner. '%' is below 0x40 and so never
        // a trail byte.
        const std::size_t close = text[at] == '%' ? text.find('%', at + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += text[at++];
            continue;
        }
        // In "a%TEMP%b" at is 1 and close is 6, so the name is the 4 bytes from 2, and the scan
        // goes on at 7. The closing '%' is used up even when the name is undefined: it cannot open
        // the next name.
        auto found = environment_.find(lowerAsciiLetters(text.substr(at + 1, close - at - 1)));
        out += found != environment_.end() ? found->second : text.substr(at, close - at + 1);
        at = close + 1;
    }
    // The result and its zero fill 2048 bytes at most.
    if (out.size() >= 2048) return std::optional<std::string>();
    // The longest result that gets here has 2047 bytes; one of 2048 would need 2049 with its zero.
    return std::optional<std::string>(out);
}

std::optional<RegistryText> MemoryPlatform::readRegistry(RegistryRoot root, const std::string& key,
                                                         const std::string& valueName,
                                                         RegistryView view,
                                                         std::size_t capacity) const {
    const RegistryKey* opened = registryKey(root, key, view);
    if (!opened) return std::nullopt;
    auto value = opened->values.find(ansiLowerCase(valueName, codePage_));
    if (value == opened->values.end()) return std::nullopt;
    // The stored bytes, zeros included, as many as the capacity (256 fill
    // the default buffer, unterminated when no zero was stored); the text
    // ends at the first zero.
    const RegistryValue& stored = value->second;
    // A value of another type, a number for instance, reads just like a missing one.
    if (stored.type != kRegistryText && stored.type != kRegistryExpandText) return std::nullopt;
    // The capacity is held against all stored bytes. With 256, a text of 255 bytes and its zero
    // passes, one of 256 and its zero does not.
    if (stored.bytes.size() > capacity) return std::nullopt;
    // Without a zero find gives npos and substr takes everything. An expandable text is returned
    // unexpanded, with the flag set to tell the caller.
    return RegistryText{stored.bytes.substr(0, stored.bytes.find('\0')),
                        stored.type == kRegistryExpandText};
}

void MemoryPlatform::writeRegistryTexts(RegistryRoot root, const std::string& key,
                                        std::span<const RegistryData> values) {
    // For a root that is not writable the whole batch is dropped: no key is made and no change
    // recorded.
    if (!registryWritable_[rootIndex(root)]) return;
    std::vector<std::string> created;
    // The key is made even when the batch is empty or holds only removals.
    RegistryKey* target = registryKey(root, key, RegistryView::Default, &created);
    if (!target) return;
    // Key creations go on record before the values written into them.
    for (const std::string& path : created) {
        record({ChangeKind::RegistryKeyCreated, root, path, ""});
    }
    for (const RegistryData& value : values) {
        const std::string name = ansiLowerCase(value.name, codePage_);
        if (value.removed) {
            // Removing a value that is not there records nothing.
            if (target->values.erase(name) != 0)
                record({ChangeKind::RegistryValueDeleted, root, key, std::string(value.name)});
            continue;
        }
        // An existing value is overwritten in place. If a batch names a value twice the later one
        // stands, and both writes are recorded.
        RegistryValue& stored = target->values[name];
        if (value.number) {
            stored.type = kRegistryNumber;
            // The old bytes must go first, as the loop appends. It adds the lowest byte first,
            // always four: 0x01020304 is stored as 04 03 02 01.
            stored.bytes.clear();
            for (unsigned shift = 0; shift < 32; shift += 8)
                stored.bytes += static_cast<char>((*value.number >> shift) & 0xFF);
        } else {
            // RegSetValueExA stores the zero after the text though the length
            // leaves it out (on NT as under Wine), but an empty text as no
            // bytes at all (Wine).
            stored = RegistryValue{
                value.text.empty() ? std::string() : std::string(value.text) + '\0', kRegistryText};
        }
        record({ChangeKind::RegistryValueWritten, root, key, std::string(value.name)});
    }
}

// Does its own walk instead of calling registryKey, because erasing needs the parent's map. A
// missing key, or one that still has subkeys, is left without a record.
void MemoryPlatform::deleteRegistryKey(RegistryRoot root, const std::string& key) {
    if (!registryWritable_[rootIndex(root)]) return;
    std::size_t redirectedAt = 0;
    std::optional<std::vector<std::string>> parts =
        storedParts(root, key, RegistryView::Default, &redirectedAt);
    // The root itself cannot be deleted.
    if (!parts || parts->empty()) return;
    // These are stored parts, so in the redirected case the parent lies below WOW6432Node. For a
    // single part the list is empty and the parent is the root.
    std::vector<std::string> parentParts(parts->begin(), parts->end() - 1);
    RegistryKey* parent = &registry_[rootIndex(root)];
    for (const std::string& part : parentParts) {
        auto it = parent->subkeys.find(ansiLowerCase(part, codePage_));
        if (it == parent->subkeys.end()) return;
        parent = &it->second;
    }
    auto target = parent->subkeys.find(ansiLowerCase(parts->back(), codePage_));
    // As with RegDeleteKey on NT, only subkeys keep a key from being deleted; its values go with
    // it.
    if (target == parent->subkeys.end() || !target->second.subkeys.empty()) return;
    parent->subkeys.erase(target);
    record({ChangeKind::RegistryKeyDeleted, root, key, ""});
}

std::optional<bool> MemoryPlatform::probeRegistryKey(RegistryRoot root, const std::string& key) {
    return registryKey(root, key, RegistryView::Default) != nullptr;
}

std::optional<RegistryKeyContents> MemoryPlatform::registryKeyContents(RegistryRoot root,
                                                                       const std::string& key) {
    const RegistryKey* opened = registryKey(root, key, RegistryView::Default);
    if (!opened) return std::nullopt;
    // Direct children only. The default view applies: for "Software" in LocalMachine on 64-bit
    // Windows these are the counts of WOW6432Node.
    const RegistryKeyContents contents{static_cast<std::uint32_t>(opened->subkeys.size()),
                                       static_cast<std::uint32_t>(opened->values.size())};
    return contents;
}

void MemoryPlatform::setRegistryText(RegistryRoot root, const std::string& key,
                                     const std::string& valueName, const std::u16string& value,
                                     RegistryView view) {
    setRegistryText(
        root, key, valueName,
        wideToCodePageWithoutBestFit(value, japanese() ? kCodePageJapanese : kCodePageWestern),
        true, view);
}

void MemoryPlatform::setRegistryText(RegistryRoot root, const std::string& key,
                                     const std::string& valueName, const std::string& value,
                                     bool withTerminatingZero, RegistryView view) {
    // An empty text with its zero is stored as one byte here, whereas writeRegistryTexts stores
    // none. Leaving the zero out gives the unterminated value that readRegistry also has to cope
    // with.
    setRegistryBytes(root, key, valueName, kRegistryText,
                     withTerminatingZero ? value + '\0' : value, view);
}

// Sets up contents directly: it ignores registryWritable_ and records no change, unlike
// writeRegistryTexts. The created list is passed only so that registryKey makes missing keys, and
// is then dropped.
void MemoryPlatform::setRegistryBytes(RegistryRoot root, const std::string& key,
                                      const std::string& valueName, std::uint32_t type,
                                      const std::string& bytes, RegistryView view) {
    std::vector<std::string> created;
    RegistryKey* target = registryKey(root, key, view, &created);
    if (!target) return;
    target->values[ansiLowerCase(valueName, codePage_)] = RegistryValue{bytes, type};
}

void MemoryPlatform::addRegistryKey(RegistryRoot root, const std::string& key, RegistryView view) {
    std::vector<std::string> created;
    // The list only turns creation on; its paths are not recorded.
    registryKey(root, key, view, &created);
}

std::optional<std::string> MemoryPlatform::registryText(RegistryRoot root, const std::string& key,
                                                        const std::string& valueName,
                                                        RegistryView view) const {
    const auto value = registryValue(root, key, valueName, view);
    if (!value) return std::nullopt;
    // Drops every zero at the end but keeps those inside, where readRegistry would cut at the
    // first. The type is not checked, so a number's bytes come through here too.
    return withoutTrailingZeros(value->bytes);
}

// Gives type and bytes as stored, with neither the type filter nor the capacity limit of
// readRegistry.
std::optional<RegistryEntry> MemoryPlatform::registryValue(RegistryRoot root,
                                                           const std::string& key,
                                                           const std::string& valueName,
                                                           RegistryView view) const {
    const RegistryKey* found = registryKey(root, key, view);
    if (!found) return std::nullopt;
    auto value = found->values.find(ansiLowerCase(valueName, codePage_));
    if (value == found->values.end()) return std::nullopt;
    return RegistryEntry{value->second.type, value->second.bytes};
}

bool MemoryPlatform::registryKeyExists(RegistryRoot root, const std::string& key,
                                       RegistryView view) const {
    return registryKey(root, key, view) != nullptr;
}

// Governs writeRegistryTexts and deleteRegistryKey only; setRegistryBytes and addRegistryKey still
// work on a root closed here.
void MemoryPlatform::setRegistryWritable(RegistryRoot root, bool writable) {
    registryWritable_[rootIndex(root)] = writable;
}

}  // namespace setup
