// MemoryPlatform: the in-memory PlatformServices.
//
// The rules follow what the real functions were measured to do under Wine 8
// (code pages 1252 and 932) where Windows and Wine agree, and Windows where
// Wine differs only because the tests run as root (read-only files refuse
// writes here). Notes on the quirks stand next to the code that copies them.
#include "platform/memory_platform.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace setup {

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------
namespace {

bool japaneseLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The characters of the text: one byte, or a lead byte and its trail byte. A
// lead byte at the very end stands alone.
std::vector<std::string> characters(const std::string& text, bool japanese) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        if (japanese && japaneseLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            length = 2;
        }
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// CharLowerBuffA as measured under Wine: in 932 A-Z and the double-byte
// full-width Latin, Greek and Cyrillic capitals; in 1252 A-Z, the Latin-1
// capitals 0xC0-0xDE but 0xD7, and 0x8A, 0x8C, 0x8E, 0x9F (S, OE, Z with
// caron, Y with diaeresis).
std::string lowerBytes(const std::string& text, bool japanese) {
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(out[i]);
        if (japanese && japaneseLead(byte) && i + 1 < out.size()) {
            unsigned char trail = static_cast<unsigned char>(out[i + 1]);
            if (byte == 0x82 && trail >= 0x60 && trail <= 0x79) {
                trail = static_cast<unsigned char>(trail + 0x21);
            } else if (byte == 0x83 && trail >= 0x9F && trail <= 0xB6) {
                trail = static_cast<unsigned char>(trail + 0x20);
            } else if (byte == 0x84 && trail >= 0x40 && trail <= 0x60) {
                // The small letters skip 0x7F, which is no trail byte.
                unsigned index = trail - 0x40u;
                trail = static_cast<unsigned char>(index < 15 ? 0x70 + index : 0x71 + index);
            }
            out[i + 1] = static_cast<char>(trail);
            ++i;
            continue;
        }
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<unsigned char>(byte + 32);
        } else if (!japanese) {
            if (byte == 0x8A || byte == 0x8C || byte == 0x8E) {
                byte = static_cast<unsigned char>(byte + 0x10);
            } else if (byte == 0x9F) {
                byte = 0xFF;
            } else if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) {
                byte = static_cast<unsigned char>(byte + 32);
            }
        }
        out[i] = static_cast<char>(byte);
    }
    return out;
}

std::string asciiLower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// Splits at real backslashes (not trail bytes); keeps empty parts.
std::vector<std::string> splitAtBackslashes(const std::string& text, bool japanese) {
    std::vector<std::string> parts(1);
    for (const std::string& ch : characters(text, japanese)) {
        if (ch == "\\") {
            parts.emplace_back();
        } else {
            parts.back() += ch;
        }
    }
    return parts;
}

bool endsWithBackslash(const std::string& text, bool japanese) {
    std::vector<std::string> chars = characters(text, japanese);
    return !chars.empty() && chars.back() == "\\";
}

bool hasWildcard(const std::string& text) {
    // '*' and '?' are below 0x40 and so never trail bytes.
    return text.find_first_of("*?") != std::string::npos;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// FindFirstFile's matching of one name part: * any run, ? one character,
// "*.*" everything. Both sides are already lower case.
bool wildcardMatch(const std::vector<std::string>& pattern, std::size_t p,
                   const std::vector<std::string>& name, std::size_t n) {
    // Greedy with one step back to the last star: linear in the pattern and
    // name for each star, however many stars the pattern holds.
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == "*") {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == "*") ++p;
    return p == pattern.size();
}

std::uint16_t dosDateOf(const FileTime& t) {
    return static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}
std::uint16_t dosTimeOf(const FileTime& t) {
    return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

// ---------------------------------------------------------------------------
// Profile files, as Wine 8 reads and writes them (measured):
// - Lines end at CR, LF or any run of them; a UTF-8 byte-order mark is skipped.
// - Each line loses its blanks: 0x09, 0x0B, 0x0C, 0x1A and 0x20 (not 0xA0).
//   Empty lines are dropped.
// - "[" ... last "]" is a section header; the name between is trimmed. A line
//   with "[" but no later "]" is an ordinary line, kept as a key.
// - Other lines are keys: the name up to the first "=", trimmed, and the
//   trimmed rest as value; a line without "=" is a key without value (reads
//   empty). Comment lines are keys too and survive a rewrite.
// - Lines before the first header belong to a nameless section, which is what
//   section "" finds. "[]" makes another nameless section nothing can reach.
// - Reads trim the names asked for, compare A-Z without case (no other
//   letters), and search only the FIRST section of a name and, in it, the
//   first key of a name.
// - A value of two or more characters starting and ending with the same quote
//   (" or ') loses both; the cut to capacity - 1 then has Wine's quirk: when
//   the capacity reaches the value's length less one, the closing quote is cut
//   and one more character with it ("ab" in quotes reads as "a" with capacity
//   2 and 3). In code page 932 a double-byte character that does not fit
//   whole is dropped (Wine leaves an undefined byte there).
// - A write strips leading blanks of the section, key and value (trailing ones
//   stay in the file), replaces the first matching key of the first matching
//   section, adds a key at the end of that section, or adds the section at the
//   end of the file. Writing the value already there leaves the file alone;
//   otherwise the whole file is rewritten with CRLF ends and no empty lines.
// - A deletion compares the names as given (untrimmed), searches every
//   section of the name and removes the first match; a missing key or file is
//   success without any write.
// ---------------------------------------------------------------------------

bool profileBlank(char c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x1A || c == 0x20; }

std::string trimStart(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && profileBlank(text[begin])) ++begin;
    return text.substr(begin);
}

std::string profileTrim(const std::string& text) {
    std::string out = trimStart(text);
    while (!out.empty() && profileBlank(out.back())) out.pop_back();
    return out;
}

std::vector<ProfileSection> parseProfile(const std::string& bytes, bool japanese) {
    std::vector<ProfileSection> sections(1);  // the nameless one before any header
    std::size_t pos = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    unsigned lineNumber = 1;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = profileTrim(bytes.substr(pos, end - pos));
        const unsigned thisLine = lineNumber;
        pos = end;
        while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n')) {
            // A run of line ends is one to the reader; for the numbering a CR
            // before an LF is part of that line end.
            if (bytes[pos] == '\n' || pos + 1 == bytes.size() || bytes[pos + 1] != '\n') {
                ++lineNumber;
            }
            ++pos;
        }
        if (line.empty()) continue;

        if (line[0] == '[') {
            std::vector<std::string> chars = characters(line, japanese);
            std::size_t close = chars.size();
            for (std::size_t i = chars.size(); i-- > 1;) {
                if (chars[i] == "]") {
                    close = i;
                    break;
                }
            }
            if (close < chars.size()) {
                std::string name;
                for (std::size_t i = 1; i < close; ++i) name += chars[i];
                sections.push_back({profileTrim(name), thisLine, {}});
                continue;
            }
        }
        // '=' is below 0x40 and so never a trail byte.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            sections.back().keys.push_back({line, std::nullopt, thisLine});
        } else {
            sections.back().keys.push_back({profileTrim(line.substr(0, equals)),
                                            profileTrim(line.substr(equals + 1)), thisLine});
        }
    }
    return sections;
}

std::string serializeProfile(const std::vector<ProfileSection>& sections) {
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Wine writes no header for a nameless section.
        if (!sections[i].name.empty()) out += "[" + sections[i].name + "]\r\n";
        for (const ProfileKey& key : sections[i].keys) {
            out += key.name;
            if (key.value) out += "=" + *key.value;
            out += "\r\n";
        }
    }
    return out;
}

bool sameProfileName(const std::string& a, const std::string& b) {
    return asciiLower(a) == asciiLower(b);
}

// What GetPrivateProfileStringA leaves in a buffer of the capacity (none: no limit).
std::string profileResult(const std::string& value, std::optional<std::size_t> capacity,
                          bool japanese) {
    if (capacity && *capacity == 0) return "";
    std::vector<std::string> chars = characters(value, japanese);
    bool quoted = false;
    if (chars.size() >= 2 && (chars[0] == "\"" || chars[0] == "'") && chars.back() == chars[0]) {
        quoted = true;
        chars.erase(chars.begin());
    }
    std::size_t limit = capacity ? *capacity - 1 : chars.size();
    std::vector<std::string> kept(
        chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(std::min(limit, chars.size())));
    if (quoted && (!capacity || *capacity >= chars.size()) && !kept.empty()) kept.pop_back();
    std::string out;
    for (const std::string& ch : kept) {
        if (capacity && out.size() + ch.size() > *capacity - 1) break;
        out += ch;
    }
    return out;
}

// A registry key path as its parts; nothing for a path with a leading
// backslash (ERROR_BAD_PATHNAME). Empty parts (doubled or trailing
// backslashes) are skipped, as Wine does.
std::optional<std::vector<std::string>> registryParts(const std::string& key, bool japanese) {
    if (!key.empty() && key[0] == '\\') return std::nullopt;
    std::vector<std::string> parts;
    for (std::string& part : splitAtBackslashes(key, japanese)) {
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

// The device a last path part names (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// any case, with any extension or trailing blanks), as written; else nothing.
std::optional<std::string> deviceName(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::string lowered = asciiLower(base);
    const bool plain = lowered == "con" || lowered == "prn" || lowered == "aux" || lowered == "nul";
    const bool numbered =
        lowered.size() == 4 &&
        (lowered.compare(0, 3, "com") == 0 || lowered.compare(0, 3, "lpt") == 0) &&
        lowered[3] >= '1' && lowered[3] <= '9';
    if (!plain && !numbered) return std::nullopt;
    return base;
}

std::string withoutTrailingZeros(std::string bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
}

std::size_t rootIndex(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? 0 : 1; }

std::string rootName(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
}

}  // namespace

std::vector<ProfileSection> parseProfile(const std::string& bytes, CodePage codePage) {
    return parseProfile(bytes, codePage == CodePage::Japanese);
}

const ProfileSection* findProfileSection(const std::vector<ProfileSection>& sections,
                                         const std::string& section) {
    const std::string wanted = profileTrim(section);
    for (const ProfileSection& candidate : sections) {
        if (sameProfileName(candidate.name, wanted)) return &candidate;
    }
    return nullptr;
}

const ProfileKey* findProfileKey(const std::vector<ProfileSection>& sections,
                                 const std::string& section, const std::string& key) {
    const ProfileSection* found = findProfileSection(sections, section);
    if (!found) return nullptr;
    const std::string wanted = profileTrim(key);
    for (const ProfileKey& entry : found->keys) {
        if (sameProfileName(entry.name, wanted)) return &entry;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Operations: counting, recording, injection and the budget
// ---------------------------------------------------------------------------

MemoryPlatform::Outcome MemoryPlatform::begin(Operation operation,
                                              std::vector<std::string> arguments) {
    ++totalCalls_;
    std::size_t count = ++counts_[static_cast<std::size_t>(operation)];
    lastCallRecorded_ = false;
    if (callBudget_ && totalCalls_ > *callBudget_) {
        callBudgetSpent_ = true;
        return Outcome::AfterEnd;
    }
    calls_.push_back({operation, std::move(arguments), std::nullopt});
    lastCallRecorded_ = true;
    if (exitCode_) {
        callsAfterEnd_.push_back(operation);
        return Outcome::AfterEnd;
    }
    if (!canFail(operation)) return Outcome::Run;
    for (const FailRule& rule : failRules_) {
        if (!rule.overall && rule.operation != operation) continue;
        std::size_t number = rule.overall ? totalCalls_ : count;
        bool hit = rule.mode == FailMode::Once ? number == rule.nth : number >= rule.nth;
        if (hit) {
            injected_.push_back({operation, count, totalCalls_});
            return Outcome::Fail;
        }
    }
    return Outcome::Run;
}

template <typename Result>
Result MemoryPlatform::keep(Result result) {
    if (lastCallRecorded_) calls_.back().result = result;
    return result;
}

// ---------------------------------------------------------------------------
// Construction and the run context
// ---------------------------------------------------------------------------

MemoryPlatform::MemoryPlatform(CodePage codePage) : codePage_(codePage) {
    addDrive("C:");
    currentFolder_ = "C:\\Work\\";
    windowsFolder_ = "C:\\Windows\\";
    ownPath_ = "C:\\Work\\setup.exe";
    commandLine_ = "\"C:\\Work\\setup.exe\"";
}

bool MemoryPlatform::japanese() const { return codePage_ == CodePage::Japanese; }

void MemoryPlatform::setLanguage(const std::string& abbreviation) { language_ = abbreviation; }
void MemoryPlatform::setOwnPath(const std::string& path) { ownPath_ = path; }
void MemoryPlatform::setCommandLine(const std::string& commandLine) { commandLine_ = commandLine; }
void MemoryPlatform::setDesktopFolder(std::optional<std::string> folder) {
    desktopFolder_ = std::move(folder);
}
void MemoryPlatform::setCurrentFolder(const std::string& folder) {
    std::optional<std::string> full = normalize(folder);
    if (!full) return;
    if (!endsWithBackslash(*full, japanese())) *full += "\\";
    currentFolder_ = *full;
}
void MemoryPlatform::setWindowsFolder(const std::string& folder) {
    std::optional<std::string> full = normalize(folder);
    if (!full) return;
    if (!endsWithBackslash(*full, japanese())) *full += "\\";
    windowsFolder_ = *full;
}
void MemoryPlatform::setClock(FileTime now) { clock_ = now; }

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// GetFullPathNameA as measured under Wine: see the header for the rules.
// "C:" alone is the current folder with its final backslash when the current
// folder is on C:, another drive's root otherwise; "." is the current folder
// without one. Only the last part loses trailing dots and blanks ("a\...\b"
// keeps its "..."); a last part made only of them leaves a final backslash.
std::optional<std::string> MemoryPlatform::normalize(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    const bool dbcs = japanese();
    std::string text = path;
    std::replace(text.begin(), text.end(), '/', '\\');  // 0x2F is never a trail byte

    std::string root;                // "C:\" or "\\"
    std::vector<std::string> parts;  // below the root
    std::size_t minimum = 0;         // parts ".." cannot pop (UNC server and share)
    std::string rest;
    bool endsWithSeparator = false;

    auto useCurrentFolder = [&] {
        root = currentFolder_.substr(0, 3);
        for (std::string& part : splitAtBackslashes(currentFolder_.substr(3), dbcs)) {
            if (!part.empty()) parts.push_back(std::move(part));
        }
    };

    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        root = "\\\\";
        rest = text.substr(2);
        minimum = 2;
    } else if (text.size() >= 2 && isDriveLetter(text[0]) && text[1] == ':') {
        if (text.size() >= 3 && text[2] == '\\') {
            root = text.substr(0, 2) + "\\";
            rest = text.substr(3);
        } else {
            rest = text.substr(2);
            if (asciiLower(text.substr(0, 2)) == asciiLower(currentFolder_.substr(0, 2))) {
                useCurrentFolder();
                endsWithSeparator = rest.empty();
            } else {
                root = text.substr(0, 2) + "\\";
            }
        }
    } else if (text[0] == '\\') {
        root = currentFolder_.substr(0, 3);
        rest = text.substr(1);
    } else {
        useCurrentFolder();
        rest = text;
    }

    if (!rest.empty()) {
        std::vector<std::string> pieces = splitAtBackslashes(rest, dbcs);
        endsWithSeparator = pieces.back().empty();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::string piece = pieces[i];
            if (piece == ".") continue;
            if (piece == "..") {
                if (parts.size() > minimum) parts.pop_back();
                continue;
            }
            if (i + 1 == pieces.size()) {
                while (!piece.empty() && (piece.back() == '.' || piece.back() == ' '))
                    piece.pop_back();
                if (piece.empty()) {
                    endsWithSeparator = true;
                    continue;
                }
            } else if (!piece.empty() && piece.back() == '.' &&
                       piece.find_first_not_of('.') != std::string::npos) {
                // An inner part loses one trailing dot; a part of dots only
                // stays a name (Windows; Wine drops a dot of it too).
                piece.pop_back();
            }
            if (!piece.empty()) parts.push_back(piece);
        }
    }

    if (!endsWithSeparator && !parts.empty()) {
        std::optional<std::string> device = deviceName(parts.back());
        if (device) return "\\\\.\\" + *device;
    }
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += "\\";
        out += parts[i];
    }
    if (endsWithSeparator && !parts.empty()) out += "\\";
    return out;
}

std::optional<MemoryPlatform::Place> MemoryPlatform::place(const std::string& path) const {
    if (hasWildcard(path)) return std::nullopt;
    std::optional<std::string> full = normalize(path);
    if (!full) return std::nullopt;
    Place result;
    result.trailing = endsWithBackslash(*full, japanese());
    result.full = *full;
    if (result.trailing) result.full.pop_back();
    result.root = result.full.size() == 2 && result.full[1] == ':';
    result.key = lowerBytes(result.full, japanese());
    return result;
}

std::string MemoryPlatform::parentKey(const std::string& key) const {
    std::vector<std::string> parts = splitAtBackslashes(key, japanese());
    if (parts.size() <= 1) return "";
    std::string out = parts[0];
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) out += "\\" + parts[i];
    return out;
}

std::string MemoryPlatform::lastPart(const std::string& key) const {
    return splitAtBackslashes(key, japanese()).back();
}

MemoryPlatform::Node* MemoryPlatform::node(const std::string& key) {
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : &it->second;
}

const MemoryPlatform::Node* MemoryPlatform::node(const std::string& key) const {
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : &it->second;
}

// A node at the place as a file operation sees it: a trailing backslash
// finds folders only.
const MemoryPlatform::Node* MemoryPlatform::nodeAt(const Place& where) const {
    const Node* found = node(where.key);
    if (found && where.trailing && !found->isFolder) return nullptr;
    return found;
}

bool MemoryPlatform::hasChildren(const std::string& key) const {
    for (const auto& [childKey, child] : nodes_) {
        if (childKey != key && parentKey(childKey) == key) return true;
    }
    return false;
}

bool MemoryPlatform::writable(const Node& target) {
    return !target.heldOpen && !target.immutable && !(target.attributes & kAttributeReadOnly);
}

void MemoryPlatform::record(ChangeKind kind, const std::string& path) {
    changes_.push_back({kind, path, RegistryRoot::LocalMachine, ""});
}

// ---------------------------------------------------------------------------
// Files and folders, the platform side
// ---------------------------------------------------------------------------

std::optional<std::uint32_t> MemoryPlatform::attributes(const std::string& path) {
    if (begin(Operation::Attributes, {path}) != Outcome::Run) return std::nullopt;
    const std::optional<std::uint32_t> bits = attributesOf(path);
    if (bits) keep(std::optional<std::string>(std::to_string(*bits)));
    return bits;
}

bool MemoryPlatform::setAttributes(const std::string& path, std::uint32_t attributes) {
    if (begin(Operation::SetAttributes, {path}) != Outcome::Run) return false;
    std::optional<Place> where = place(path);
    if (!where || where->root) return false;
    Node* target = node(where->key);
    if (!target || (where->trailing && !target->isFolder) || target->immutable) return false;
    // The bits SetFileAttributes accepts; directory and normal are no stored bits.
    target->attributes = attributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                       kAttributeArchive | 0x100u | 0x1000u | 0x2000u);
    record(ChangeKind::AttributesSet, target->path);
    return true;
}

std::vector<std::pair<std::string, const MemoryPlatform::Node*>> MemoryPlatform::matching(
    const std::string& path) const {
    std::vector<std::pair<std::string, const Node*>> candidates;
    if (path.empty() || endsWithBackslash(path, japanese())) return candidates;

    if (hasWildcard(path)) {
        // Wildcards only in the last part: match the folder's entries.
        std::vector<std::string> pieces = splitAtBackslashes(path, japanese());
        std::string pattern = pieces.back();
        std::string folderText = path.substr(0, path.size() - pattern.size());
        if (folderText.empty() && pattern.size() >= 2 && isDriveLetter(pattern[0]) &&
            pattern[1] == ':') {
            folderText = pattern.substr(0, 2);  // "C:*.txt": the drive's current folder
            pattern = pattern.substr(2);
        }
        if (hasWildcard(folderText)) return candidates;
        if (folderText.empty()) folderText = ".";
        std::optional<Place> folder = place(folderText);
        if (!folder) return candidates;
        const Node* folderNode = node(folder->key);
        if (!folderNode || !folderNode->isFolder) return candidates;
        pattern = lowerBytes(pattern, japanese());
        if (pattern == "*.*") pattern = "*";
        std::vector<std::string> patternChars = characters(pattern, japanese());
        // Wine lists "." and ".." first in every folder but a root.
        if (!folder->root) {
            for (const char* dots : {".", ".."}) {
                if (wildcardMatch(patternChars, 0, characters(dots, false), 0)) {
                    const Node* dotsNode =
                        std::string(dots) == "." ? folderNode : node(parentKey(folder->key));
                    candidates.emplace_back(dots, dotsNode ? dotsNode : folderNode);
                }
            }
        }
        for (const auto& [key, entry] : nodes_) {
            if (key == folder->key || parentKey(key) != folder->key) continue;
            if (wildcardMatch(patternChars, 0, characters(lastPart(key), japanese()), 0)) {
                candidates.emplace_back(lastPart(entry.path), &entry);
            }
        }
    } else {
        std::optional<Place> where = place(path);
        if (!where || where->trailing || where->root) return candidates;
        if (const Node* found = node(where->key)) {
            candidates.emplace_back(lastPart(found->path), found);
        }
    }
    return candidates;
}

std::optional<FoundEntry> MemoryPlatform::findFile(const std::string& path) {
    if (begin(Operation::FindFile, {path}) != Outcome::Run) return std::nullopt;
    const auto candidates = matching(path);
    if (candidates.empty()) return std::nullopt;

    const Node& found = *candidates.front().second;
    FoundEntry entry;
    entry.isDirectory = found.isFolder;
    entry.hasDosTime = found.time.year >= 1980 && found.time.year <= 2107;
    if (entry.hasDosTime) {
        entry.dosDate = dosDateOf(found.time);
        entry.dosTime = dosTimeOf(found.time);
    }
    return entry;
}

std::vector<std::string> MemoryPlatform::findNames(const std::string& pattern) {
    std::vector<std::string> names;
    if (begin(Operation::FindNames, {pattern}) != Outcome::Run) return names;
    for (const auto& [name, found] : matching(pattern)) names.push_back(name);
    return names;
}

std::optional<std::string> MemoryPlatform::fullPath(const std::string& path) {
    if (begin(Operation::FullPath, {path}) != Outcome::Run)
        return keep(std::optional<std::string>());
    return keep(normalize(path));
}

bool MemoryPlatform::copyFile(const std::string& from, const std::string& to) {
    if (begin(Operation::CopyFile, {from, to}) != Outcome::Run) return false;
    std::optional<Place> source = place(from);
    std::optional<Place> destination = place(to);
    if (!source || !destination || source->trailing || destination->trailing) return false;
    const Node* sourceNode = node(source->key);
    if (!sourceNode || sourceNode->isFolder) return false;
    if (source->key == destination->key || destination->root) return false;
    const Node* parent = node(parentKey(destination->key));
    if (!parent || !parent->isFolder) return false;
    Node* existing = node(destination->key);
    if (existing && (existing->isFolder || !writable(*existing))) return false;
    // CopyFileA opens the destination with CREATE_ALWAYS and the source's
    // attributes, which Windows refuses over a hidden or system file unless
    // they hold the same bits.
    const std::uint32_t guarded =
        existing ? existing->attributes & (kAttributeHidden | kAttributeSystem) : 0;
    if ((sourceNode->attributes & guarded) != guarded) return false;

    Node copy = *sourceNode;
    copy.path = existing ? existing->path : destination->full;
    copy.attributes = sourceNode->attributes | kAttributeArchive;
    copy.heldOpen = false;
    copy.immutable = false;
    nodes_[destination->key] = copy;
    record(ChangeKind::FileWritten, copy.path);
    return true;
}

bool MemoryPlatform::deleteFile(const std::string& path) {
    if (begin(Operation::DeleteFile, {path}) != Outcome::Run) return false;
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root) return false;
    const Node* target = node(where->key);
    if (!target || target->isFolder || !writable(*target)) return false;
    std::string stored = target->path;
    nodes_.erase(where->key);
    record(ChangeKind::FileDeleted, stored);
    return true;
}

bool MemoryPlatform::createFolder(const std::string& path) {
    if (begin(Operation::CreateFolder, {path}) != Outcome::Run) return false;
    std::optional<Place> where = place(path);
    if (!where || where->root || node(where->key)) return false;
    const Node* parent = node(parentKey(where->key));
    if (!parent || !parent->isFolder) return false;
    Node folder;
    folder.path = where->full;
    folder.isFolder = true;
    folder.time = clock_;
    nodes_[where->key] = folder;
    record(ChangeKind::FolderCreated, folder.path);
    return true;
}

void MemoryPlatform::removeFolder(const std::string& path) {
    if (begin(Operation::RemoveFolder, {path}) != Outcome::Run) return;
    std::optional<Place> where = place(path);
    if (!where || where->root) return;
    const Node* target = node(where->key);
    if (!target || !target->isFolder || !writable(*target) || hasChildren(where->key)) return;
    // Windows refuses to remove the process's current folder.
    std::string current = lowerBytes(currentFolder_, japanese());
    current.pop_back();
    if (current == where->key) return;
    std::string stored = target->path;
    nodes_.erase(where->key);
    record(ChangeKind::FolderRemoved, stored);
}

// ---------------------------------------------------------------------------
// Files and folders, the test side
// ---------------------------------------------------------------------------

void MemoryPlatform::addDrive(const std::string& drive) {
    if (drive.size() < 2 || !isDriveLetter(drive[0]) || drive[1] != ':') return;
    std::string key = asciiLower(drive.substr(0, 2));
    if (nodes_.count(key)) return;
    Node root;
    root.path = drive.substr(0, 2);
    root.isFolder = true;
    root.time = clock_;
    nodes_[key] = root;
}

void MemoryPlatform::addFolder(const std::string& path) {
    std::optional<Place> where = place(path);
    if (!where || where->full.size() < 2 || where->full[1] != ':') return;
    addDrive(where->full);
    std::vector<std::string> parts = splitAtBackslashes(where->full, japanese());
    std::string full = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        full += "\\" + parts[i];
        std::string key = lowerBytes(full, japanese());
        Node* existing = node(key);
        if (existing) {
            if (!existing->isFolder) return;  // a file stands in the way
            continue;
        }
        Node folder;
        folder.path = full;
        folder.isFolder = true;
        folder.time = clock_;
        nodes_[key] = folder;
    }
}

void MemoryPlatform::addFile(const std::string& path, const std::string& contents, FileTime time) {
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root || where->full.size() < 2 ||
        where->full[1] != ':') {
        return;
    }
    std::string parent = where->full.substr(0, where->full.size() - lastPart(where->full).size());
    addFolder(parent);
    const Node* parentNode = node(parentKey(where->key));
    if (!parentNode || !parentNode->isFolder) return;
    Node* existing = node(where->key);
    if (existing && existing->isFolder) return;
    Node file;
    file.path = existing ? existing->path : where->full;
    file.contents = contents;
    file.attributes = kAttributeArchive;
    file.time = time;
    nodes_[where->key] = file;
}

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
    return true;
}

bool MemoryPlatform::setImmutable(const std::string& path, bool immutable) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->immutable = immutable;
    return true;
}

bool MemoryPlatform::setFileTime(const std::string& path, FileTime time) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->time = time;
    return true;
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
    return found->contents;
}

std::optional<std::uint32_t> MemoryPlatform::attributesOf(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found) return std::nullopt;
    if (found->isFolder) return found->attributes | kAttributeDirectory;
    return found->attributes == 0 ? kAttributeNormal : found->attributes;
}

std::optional<FileTime> MemoryPlatform::fileTime(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found) return std::nullopt;
    return found->time;
}

std::vector<std::string> MemoryPlatform::entries() const {
    std::vector<std::string> out;
    for (const auto& [key, entry] : nodes_) {
        out.push_back(entry.isFolder ? entry.path + "\\" : entry.path);
    }
    return out;
}

bool MemoryPlatform::samePath(const std::string& a, const std::string& b) const {
    std::optional<Place> first = place(a);
    std::optional<Place> second = place(b);
    return first && second && first->key == second->key;
}

bool MemoryPlatform::isInside(const std::string& path, const std::string& folder) const {
    std::optional<Place> inner = place(path);
    std::optional<Place> outer = place(folder);
    if (!inner || !outer) return false;
    for (std::string key = inner->key; !key.empty(); key = parentKey(key)) {
        if (key == outer->key) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Profile files
// ---------------------------------------------------------------------------

// GetPrivateProfileString's rule: a relative name without any separator lies
// in the Windows folder; everything else is made full.
std::optional<MemoryPlatform::Place> MemoryPlatform::profilePlace(const std::string& path) const {
    bool driveRelative = path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
    if (!driveRelative && path.find_first_of("\\/") == std::string::npos) {
        return place(windowsFolder_ + path);
    }
    return place(path);
}

std::string MemoryPlatform::readProfileString(const std::string& section, const std::string& key,
                                              std::size_t capacity, const std::string& path) {
    if (begin(Operation::ReadProfileString, {section, key, path}) != Outcome::Run)
        return keep(std::string());
    return keep(readProfile(section, key, capacity, path));
}

std::string MemoryPlatform::readProfile(const std::string& section, const std::string& key,
                                        std::size_t capacity, const std::string& path) const {
    std::optional<Place> where = profilePlace(path);
    const Node* file = where ? nodeAt(*where) : nullptr;
    if (!file || file->isFolder) return "";
    const std::vector<ProfileSection> sections = parseProfile(file->contents, japanese());
    const ProfileKey* found = findProfileKey(sections, section, key);
    if (!found || !found->value) return "";
    return profileResult(*found->value, capacity, japanese());
}

std::optional<std::string> MemoryPlatform::profileValue(const std::string& path,
                                                        const std::string& section,
                                                        const std::string& key) const {
    std::optional<Place> where = profilePlace(path);
    const Node* file = where ? nodeAt(*where) : nullptr;
    if (!file || file->isFolder) return std::nullopt;
    const std::vector<ProfileSection> sections = parseProfile(file->contents, japanese());
    const ProfileKey* found = findProfileKey(sections, section, key);
    if (!found) return std::nullopt;
    return profileResult(found->value.value_or(""), std::nullopt, japanese());
}

// Opens the profile for writing as WritePrivateProfileString does: an
// existing file must be writable; a missing one needs an existing folder.
// Gives the file's current bytes (empty for a missing file).
std::optional<std::string> MemoryPlatform::openProfileForWrite(const Place& where) const {
    if (where.trailing || where.root) return std::nullopt;
    if (const Node* file = node(where.key)) {
        if (file->isFolder || !writable(*file)) return std::nullopt;
        return file->contents;
    }
    const Node* parent = node(parentKey(where.key));
    if (!parent || !parent->isFolder) return std::nullopt;
    return std::string();
}

void MemoryPlatform::storeProfile(const Place& where, const std::string& bytes) {
    Node* existing = node(where.key);
    Node file = existing ? *existing : Node{};
    if (!existing) {
        file.path = where.full;
        file.attributes = kAttributeArchive;
    }
    file.contents = bytes;
    file.time = clock_;
    nodes_[where.key] = file;
    record(ChangeKind::FileWritten, file.path);
}

bool MemoryPlatform::writeProfileString(const std::string& section, const std::string& key,
                                        const std::string& value, const std::string& path) {
    if (begin(Operation::WriteProfileString, {section, key, value, path}) != Outcome::Run)
        return false;
    std::optional<Place> where = profilePlace(path);
    if (!where) return false;
    std::optional<std::string> bytes = openProfileForWrite(*where);
    if (!bytes) return false;

    std::vector<ProfileSection> sections = parseProfile(*bytes, japanese());
    const std::string wantedSection = profileTrim(section);
    const std::string wantedKey = profileTrim(key);
    const std::string newValue = trimStart(value);
    ProfileSection* target = nullptr;
    for (ProfileSection& candidate : sections) {
        if (sameProfileName(candidate.name, wantedSection)) {
            target = &candidate;
            break;
        }
    }
    if (!target) {
        sections.push_back({trimStart(section), 0, {{trimStart(key), newValue}}});
    } else {
        auto entry =
            std::find_if(target->keys.begin(), target->keys.end(),
                         [&](const ProfileKey& k) { return sameProfileName(k.name, wantedKey); });
        if (entry == target->keys.end()) {
            target->keys.push_back({trimStart(key), newValue});
        } else if (entry->value && *entry->value == newValue) {
            return true;  // Wine leaves the file alone when nothing changes
        } else {
            entry->value = newValue;
        }
    }
    storeProfile(*where, serializeProfile(sections));
    return true;
}

bool MemoryPlatform::deleteProfileKey(const std::string& section, const std::string& key,
                                      const std::string& path) {
    if (begin(Operation::DeleteProfileKey, {section, key, path}) != Outcome::Run) return false;
    std::optional<Place> where = profilePlace(path);
    if (!where) return false;
    std::optional<std::string> bytes = openProfileForWrite(*where);
    if (!bytes) return false;
    if (!node(where->key)) return true;  // nothing to delete, no file made

    std::vector<ProfileSection> sections = parseProfile(*bytes, japanese());
    for (ProfileSection& candidate : sections) {
        if (!sameProfileName(candidate.name, section)) continue;
        auto entry =
            std::find_if(candidate.keys.begin(), candidate.keys.end(),
                         [&](const ProfileKey& k) { return sameProfileName(k.name, key); });
        if (entry != candidate.keys.end()) {
            candidate.keys.erase(entry);
            storeProfile(*where, serializeProfile(sections));
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

void MemoryPlatform::setWindowsBits(WindowsBits bits) { windowsBits_ = bits; }

// The key's parts as stored (the 64-bit view's names). In the default view of
// 64-bit Windows, HKLM\Software\X is Software\WOW6432Node\X; redirectedAt
// then tells the index of the inserted part (else npos). A path naming
// WOW6432Node itself is taken as it is, as Windows does.
std::optional<std::vector<std::string>> MemoryPlatform::storedParts(
    RegistryRoot root, const std::string& key, RegistryView view, std::size_t* redirectedAt) const {
    *redirectedAt = std::string::npos;
    std::optional<std::vector<std::string>> parts = registryParts(key, japanese());
    if (!parts || parts->empty()) return parts;
    const bool redirected =
        windowsBits_ == WindowsBits::Bits64 && view == RegistryView::Default &&
        root == RegistryRoot::LocalMachine && lowerBytes((*parts)[0], japanese()) == "software" &&
        (parts->size() < 2 || lowerBytes((*parts)[1], japanese()) != "wow6432node");
    if (redirected) {
        parts->insert(parts->begin() + 1, "WOW6432Node");
        *redirectedAt = 1;
    }
    return parts;
}

MemoryPlatform::RegistryKey* MemoryPlatform::registryKey(RegistryRoot root, const std::string& key,
                                                         RegistryView view,
                                                         std::vector<std::string>* created) {
    std::size_t redirectedAt = 0;
    std::optional<std::vector<std::string>> parts = storedParts(root, key, view, &redirectedAt);
    if (!parts) return nullptr;
    RegistryKey* current = &registry_[rootIndex(root)];
    // Created keys are reported as the program named them; the system's own
    // WOW6432Node is made silently.
    std::string path;
    for (std::size_t index = 0; index < parts->size(); ++index) {
        const std::string& part = (*parts)[index];
        const bool systemPart = index == redirectedAt;
        if (!systemPart) path += (path.empty() ? "" : "\\") + part;
        std::string lowered = lowerBytes(part, japanese());
        auto it = current->subkeys.find(lowered);
        if (it == current->subkeys.end()) {
            if (!created) return nullptr;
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
    return const_cast<MemoryPlatform*>(this)->registryKey(root, key, view, nullptr);
}

std::optional<std::string> MemoryPlatform::readRegistryText(RegistryRoot root,
                                                            const std::string& key,
                                                            const std::string& valueName,
                                                            RegistryView view) {
    if (begin(Operation::ReadRegistryText,
              {rootName(root), key, valueName,
               view == RegistryView::Bits64 ? "64-bit view" : "default view"}) != Outcome::Run)
        return keep(std::optional<std::string>());
    return keep(readRegistry(root, key, valueName, view));
}

std::optional<std::string> MemoryPlatform::readRegistry(RegistryRoot root, const std::string& key,
                                                        const std::string& valueName,
                                                        RegistryView view) const {
    const RegistryKey* opened = registryKey(root, key, view);
    if (!opened) return std::nullopt;
    auto value = opened->values.find(lowerBytes(valueName, japanese()));
    if (value == opened->values.end()) return std::nullopt;
    // RegQueryValueExA gives the stored bytes as they are: 256 fit the
    // buffer (unterminated when no zero was stored), more give ERROR_MORE_DATA.
    const RegistryValue& stored = value->second;
    if (stored.type != kRegistryText && stored.type != kRegistryExpandText) return std::nullopt;
    if (stored.bytes.size() > 256) return std::nullopt;
    return withoutTrailingZeros(stored.bytes);
}

void MemoryPlatform::writeRegistryTexts(
    RegistryRoot root, const std::string& key,
    const std::vector<std::pair<std::string, std::string>>& values) {
    if (begin(Operation::WriteRegistryTexts, {rootName(root), key}) != Outcome::Run) return;
    if (!registryWritable_[rootIndex(root)]) return;
    std::vector<std::string> created;
    RegistryKey* target = registryKey(root, key, RegistryView::Default, &created);
    if (!target) return;
    for (const std::string& path : created) {
        changes_.push_back({ChangeKind::RegistryKeyCreated, path, root, ""});
    }
    for (const auto& [name, text] : values) {
        // RegSetValueExA stores the zero after the text though the length
        // leaves it out (on NT as under Wine).
        target->values[lowerBytes(name, japanese())] = RegistryValue{text + '\0', kRegistryText};
        changes_.push_back({ChangeKind::RegistryValueWritten, key, root, name});
    }
}

void MemoryPlatform::deleteRegistryKey(RegistryRoot root, const std::string& key) {
    if (begin(Operation::DeleteRegistryKey, {rootName(root), key}) != Outcome::Run) return;
    if (!registryWritable_[rootIndex(root)]) return;
    std::size_t redirectedAt = 0;
    std::optional<std::vector<std::string>> parts =
        storedParts(root, key, RegistryView::Default, &redirectedAt);
    if (!parts || parts->empty()) return;
    std::vector<std::string> parentParts(parts->begin(), parts->end() - 1);
    RegistryKey* parent = &registry_[rootIndex(root)];
    for (const std::string& part : parentParts) {
        auto it = parent->subkeys.find(lowerBytes(part, japanese()));
        if (it == parent->subkeys.end()) return;
        parent = &it->second;
    }
    auto target = parent->subkeys.find(lowerBytes(parts->back(), japanese()));
    if (target == parent->subkeys.end() || !target->second.subkeys.empty()) return;
    parent->subkeys.erase(target);
    changes_.push_back({ChangeKind::RegistryKeyDeleted, key, root, ""});
}

void MemoryPlatform::setRegistryText(RegistryRoot root, const std::string& key,
                                     const std::string& valueName, const std::string& value,
                                     bool withTerminatingZero, RegistryView view) {
    setRegistryBytes(root, key, valueName, kRegistryText,
                     withTerminatingZero ? value + '\0' : value, view);
}

void MemoryPlatform::setRegistryBytes(RegistryRoot root, const std::string& key,
                                      const std::string& valueName, std::uint32_t type,
                                      const std::string& bytes, RegistryView view) {
    std::vector<std::string> created;
    RegistryKey* target = registryKey(root, key, view, &created);
    if (!target) return;
    target->values[lowerBytes(valueName, japanese())] = RegistryValue{bytes, type};
}

void MemoryPlatform::addRegistryKey(RegistryRoot root, const std::string& key, RegistryView view) {
    std::vector<std::string> created;
    registryKey(root, key, view, &created);
}

std::optional<std::string> MemoryPlatform::registryText(RegistryRoot root, const std::string& key,
                                                        const std::string& valueName,
                                                        RegistryView view) const {
    const RegistryKey* found = registryKey(root, key, view);
    if (!found) return std::nullopt;
    auto value = found->values.find(lowerBytes(valueName, japanese()));
    if (value == found->values.end()) return std::nullopt;
    return withoutTrailingZeros(value->second.bytes);
}

bool MemoryPlatform::registryKeyExists(RegistryRoot root, const std::string& key,
                                       RegistryView view) const {
    return registryKey(root, key, view) != nullptr;
}

void MemoryPlatform::setRegistryWritable(RegistryRoot root, bool writable) {
    registryWritable_[rootIndex(root)] = writable;
}

// ---------------------------------------------------------------------------
// Shell, windows, message boxes
// ---------------------------------------------------------------------------

std::optional<std::string> MemoryPlatform::desktopFolder() {
    if (begin(Operation::DesktopFolder, {}) != Outcome::Run)
        return keep(std::optional<std::string>());
    return keep(desktopFolder_);
}

OpenWay MemoryPlatform::shellOpen(const std::string& path) {
    Outcome outcome = begin(Operation::ShellOpen, {path});
    if (outcome == Outcome::AfterEnd) return OpenWay::NotOpened;
    Event event;
    event.kind = EventKind::ShellOpen;
    event.path = path;
    event.failed = outcome == Outcome::Fail;
    if (!event.failed) event.way = desktopShell_ ? OpenWay::DesktopShell : OpenWay::Direct;
    events_.push_back(event);
    return event.way;
}

void MemoryPlatform::setDesktopShell(bool running) { desktopShell_ = running; }

std::optional<WindowHandle> MemoryPlatform::findWindow(const std::string& className) {
    if (begin(Operation::FindWindow, {className}) != Outcome::Run) return std::nullopt;
    std::optional<WindowHandle> found;
    for (Window& window : windows_) {
        if (!window.open || asciiLower(window.className) != asciiLower(className)) continue;
        if (window.closeRequested && window.behaviour == WindowBehaviour::ClosesAfterPolls) {
            if (window.pollsLeft == 0) {
                window.open = false;
                continue;
            }
            --window.pollsLeft;
        }
        if (!found) found = window.handle;
    }
    return found;
}

void MemoryPlatform::askWindowToClose(WindowHandle window) {
    Outcome outcome = begin(Operation::AskWindowToClose, {});
    if (outcome == Outcome::AfterEnd) return;
    Event event;
    event.kind = EventKind::CloseRequest;
    event.window = window;
    event.failed = outcome == Outcome::Fail;
    events_.push_back(event);
    if (event.failed) return;
    for (Window& target : windows_) {
        if (target.handle != window || !target.open || target.closeRequested) continue;
        target.closeRequested = true;
        if (target.behaviour == WindowBehaviour::ClosesAtOnce) target.open = false;
    }
}

Button MemoryPlatform::messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                                  DialogKind kind) {
    std::string joined;
    for (const TextPiece& piece : text) joined += piece.bytes;
    Outcome outcome = begin(Operation::MessageBox, {joined, caption});
    if (outcome == Outcome::AfterEnd) return Button::None;
    MessageBoxRecord box;
    box.caption = caption;
    box.pieces = text;
    box.text = joined;
    box.kind = kind;
    if (outcome == Outcome::Fail) {
        box.failed = true;
    } else if (answerer_) {
        const std::optional<Button> answer = answerer_(box.text, caption, kind);
        box.answer = answer.value_or(Button::None);
        box.unexpected = !answer;
    } else if (nextAnswer_ < answers_.size()) {
        box.answer = answers_[nextAnswer_++];
    } else {
        box.unexpected = true;
    }
    boxes_.push_back(box);
    Event event;
    event.kind = EventKind::MessageBox;
    event.boxIndex = boxes_.size() - 1;
    event.failed = box.failed;
    events_.push_back(event);
    return box.answer;
}

WindowHandle MemoryPlatform::addWindow(const std::string& className, WindowBehaviour behaviour,
                                       unsigned polls) {
    Window window;
    window.handle = nextWindow_;
    nextWindow_ += 0x10;
    window.className = className;
    window.behaviour = behaviour;
    window.pollsLeft = polls;
    windows_.push_back(window);
    return window.handle;
}

void MemoryPlatform::closeWindow(WindowHandle window) {
    for (Window& target : windows_) {
        if (target.handle == window) target.open = false;
    }
}

bool MemoryPlatform::windowOpen(WindowHandle window) const {
    for (const Window& target : windows_) {
        if (target.handle == window) return target.open;
    }
    return false;
}

std::vector<WindowHandle> MemoryPlatform::closeRequests() const {
    std::vector<WindowHandle> out;
    for (const Event& event : events_) {
        if (event.kind == EventKind::CloseRequest && !event.failed) out.push_back(event.window);
    }
    return out;
}

void MemoryPlatform::queueAnswer(Button answer) { answers_.push_back(answer); }
void MemoryPlatform::queueAnswers(std::initializer_list<Button> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}
std::size_t MemoryPlatform::answersLeft() const { return answers_.size() - nextAnswer_; }
void MemoryPlatform::setAnswerer(BoxAnswerer answerer) { answerer_ = std::move(answerer); }
const std::vector<MessageBoxRecord>& MemoryPlatform::messageBoxes() const { return boxes_; }
bool MemoryPlatform::hadUnexpectedMessageBox() const {
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [](const MessageBoxRecord& b) { return b.unexpected; });
}

// ---------------------------------------------------------------------------
// Locale, process
// ---------------------------------------------------------------------------

bool isLeadByteIn(CodePage codePage, unsigned char byte) {
    return codePage == CodePage::Japanese && japaneseLead(byte);
}

bool MemoryPlatform::isLeadByte(unsigned char byte) const { return isLeadByteIn(codePage_, byte); }

std::string MemoryPlatform::userLanguage() {
    if (begin(Operation::UserLanguage, {}) != Outcome::Run) return "";
    return language_;
}

std::string MemoryPlatform::lowerCase(const std::string& text) {
    begin(Operation::LowerCase, {text});
    return lowerBytes(text, japanese());
}

std::string MemoryPlatform::ownPath() {
    begin(Operation::OwnPath, {});
    return ownPath_;
}

std::string MemoryPlatform::commandLine() {
    begin(Operation::CommandLine, {});
    return commandLine_;
}

void MemoryPlatform::pause(unsigned milliseconds) {
    if (begin(Operation::Pause, {std::to_string(milliseconds)}) == Outcome::AfterEnd) return;
    Event event;
    event.kind = EventKind::Pause;
    event.number = milliseconds;
    events_.push_back(event);
}

void MemoryPlatform::endProcess(unsigned exitCode) {
    if (begin(Operation::EndProcess, {std::to_string(exitCode)}) == Outcome::AfterEnd) return;
    exitCode_ = exitCode;
    Event event;
    event.kind = EventKind::EndProcess;
    event.number = exitCode;
    events_.push_back(event);
}

// ---------------------------------------------------------------------------
// Observations and injection, the test side
// ---------------------------------------------------------------------------

const std::vector<Event>& MemoryPlatform::events() const { return events_; }

std::vector<unsigned> MemoryPlatform::pauses() const {
    std::vector<unsigned> out;
    for (const Event& event : events_) {
        if (event.kind == EventKind::Pause) out.push_back(event.number);
    }
    return out;
}

unsigned long long MemoryPlatform::totalPause() const {
    unsigned long long sum = 0;
    for (unsigned milliseconds : pauses()) sum += milliseconds;
    return sum;
}

std::vector<std::string> MemoryPlatform::shellOpens() const {
    std::vector<std::string> out;
    for (const Event& event : events_) {
        if (event.kind == EventKind::ShellOpen) out.push_back(event.path);
    }
    return out;
}

bool MemoryPlatform::ended() const { return exitCode_.has_value(); }
std::optional<unsigned> MemoryPlatform::exitCode() const { return exitCode_; }
const std::vector<Operation>& MemoryPlatform::callsAfterEnd() const { return callsAfterEnd_; }
const std::vector<Change>& MemoryPlatform::changes() const { return changes_; }
const std::vector<PlatformCall>& MemoryPlatform::calls() const { return calls_; }
void MemoryPlatform::clearCalls() { calls_.clear(); }

std::size_t MemoryPlatform::callCount(Operation operation) const {
    return counts_[static_cast<std::size_t>(operation)];
}
std::size_t MemoryPlatform::totalCalls() const { return totalCalls_; }

void MemoryPlatform::failCall(Operation operation, std::size_t nth, FailMode mode) {
    failRules_.push_back({false, operation, nth, mode});
}
void MemoryPlatform::failOverallCall(std::size_t nth, FailMode mode) {
    failRules_.push_back({true, Operation::ReadProfileString, nth, mode});
}
void MemoryPlatform::clearFailures() { failRules_.clear(); }
const std::vector<InjectedFailure>& MemoryPlatform::injectedFailures() const { return injected_; }

void MemoryPlatform::setCallBudget(std::size_t calls) { callBudget_ = calls; }
bool MemoryPlatform::callBudgetSpent() const { return callBudgetSpent_; }

}  // namespace setup
