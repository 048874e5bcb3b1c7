// The profile file format, as Wine 8 reads and writes it (measured):
// - Lines end at CR, LF or any run of them; a UTF-8 byte-order mark is skipped.
// - Each line loses its blanks: 0x09, 0x0B, 0x0C, 0x1A and 0x20 (not 0xA0).
//   Empty lines are dropped.
// - "[" ... last "]" is a section header; the name between is trimmed. A line
//   with "[" but no later "]" is an ordinary line, kept as a key.
// - Other lines are keys: the name up to the first "=", trimmed, and the
//   trimmed rest as value; a line without "=" is a key without value (reads
//   empty). Comment lines are keys too and survive a rewrite.
// - A zero byte ends a section name, key name or value where it stands
//   (after the trimming: blanks before it stay).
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
#include "platform/profile_format.h"

#include <algorithm>

namespace setup {

namespace {

bool profileBlank(char c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x1A || c == 0x20; }

std::string trimStart(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && profileBlank(text[begin])) ++begin;
    return text.substr(begin);
}

bool sameProfileName(const std::string& a, const std::string& b) {
    return lowerAsciiLetters(a) == lowerAsciiLetters(b);
}

// The name of a header line ("[" ... last "]" as a character of its own), or
// nothing when the line is no header.
std::optional<std::string> headerName(const std::string& line, bool japanese) {
    if (line.empty() || line[0] != '[') return std::nullopt;
    std::size_t close = std::string::npos;
    for (std::size_t i = 1; i < line.size();) {
        const std::size_t length =
            characterLengthAt(line, i, japanese ? CodePage::Japanese : CodePage::Western);
        if (length == 1 && line[i] == ']') close = i;
        i += length;
    }
    if (close == std::string::npos) return std::nullopt;
    return profileTrim(line.substr(1, close - 1));
}

// The text as the profile functions see it: up to its first zero byte
// (Wine keeps the bytes after it in memory, but every read, comparison and
// rewrite takes the text as zero-ended).
std::string cutAtZero(std::string text) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

// profileTrim and cutAtZero over a view, copying only what they keep.
std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && profileBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && profileBlank(text.back())) text.remove_suffix(1);
    return text;
}
std::string zeroEnded(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A line's end from pos on; one pass over the bytes (find_first_of would
// search the set once per byte, and a search for each end alone would scan
// to the file's end on every line of a file without the other).
std::size_t lineEndFrom(const std::string& text, std::size_t pos) {
    const auto end =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), isLineEnd);
    return static_cast<std::size_t>(end - text.begin());
}

bool hasLineEnd(const std::string& text) { return lineEndFrom(text, 0) != text.size(); }

}  // namespace

std::optional<std::u16string> utf16ProfileText(const std::string& bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xFE) {
        return std::nullopt;
    }
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte is no whole unit and is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return units;
}

std::string profileTrim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && profileBlank(text[begin])) ++begin;
    while (end > begin && profileBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::vector<ProfileSection> parseProfile(const std::string& bytes, CodePage codePage) {
    const bool japanese = codePage == CodePage::Japanese;
    std::vector<ProfileSection> sections(1);  // the nameless one before any header
    std::size_t pos = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    unsigned lineNumber = 1;
    while (pos < bytes.size()) {
        const std::size_t end = lineEndFrom(bytes, pos);
        std::size_t first = pos;
        std::size_t last = end;
        while (first < last && profileBlank(bytes[first])) ++first;
        while (last > first && profileBlank(bytes[last - 1])) --last;
        // A view: only the names and values are copied, once each (a line may
        // be as long as the file).
        const std::string_view line(bytes.data() + first, last - first);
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
            if (std::optional<std::string> name = headerName(std::string(line), japanese)) {
                sections.push_back({cutAtZero(std::move(*name)), thisLine, {}});
                continue;
            }
        }
        // '=' is below 0x40 and so never a trail byte.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            sections.back().keys.push_back({zeroEnded(line), std::nullopt, thisLine});
        } else {
            sections.back().keys.push_back({zeroEnded(trimmedView(line.substr(0, equals))),
                                            zeroEnded(trimmedView(line.substr(equals + 1))),
                                            thisLine});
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
            if (key.value) {
                out += '=';
                out += *key.value;
            }
            out += "\r\n";
        }
    }
    return out;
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

std::string profileReadResult(const std::string& value, std::optional<std::size_t> capacity,
                              CodePage codePage) {
    if (capacity && *capacity == 0) return "";
    const bool japanese = codePage == CodePage::Japanese;
    // Walked by character, never split into a copy per character: a value
    // may be a whole file's size.
    std::size_t count = 0;
    std::size_t lastStart = 0;
    for (std::size_t i = 0; i < value.size(); ++count) {
        lastStart = i;
        i += characterLengthAt(value, i, japanese ? CodePage::Japanese : CodePage::Western);
    }
    std::size_t begin = 0;
    bool quoted = false;
    if (count >= 2 && (value[0] == '"' || value[0] == '\'') && lastStart == value.size() - 1 &&
        value.back() == value[0]) {
        quoted = true;
        begin = 1;
        --count;
    }
    const std::size_t limit = capacity ? *capacity - 1 : count;
    std::size_t keep = std::min(limit, count);
    if (quoted && (!capacity || *capacity >= count) && keep > 0) --keep;
    std::size_t end = begin;
    for (std::size_t taken = 0; taken < keep; ++taken) {
        const std::size_t length =
            characterLengthAt(value, end, japanese ? CodePage::Japanese : CodePage::Western);
        if (capacity && end - begin + length > *capacity - 1) break;
        end += length;
    }
    return value.substr(begin, end - begin);
}

// ---------------------------------------------------------------------------
// Profile
// ---------------------------------------------------------------------------

Profile::Profile(CodePage codePage) : Profile(std::vector<ProfileSection>(1), codePage) {}

Profile::Profile(const std::string& bytes, CodePage codePage)
    : Profile(parseProfile(bytes, codePage), codePage) {}

Profile::Profile(std::vector<ProfileSection> sections, CodePage codePage)
    : codePage_(codePage), sections_(std::move(sections)) {
    index();
    canonical_ = canonical();
}

void Profile::index() {
    sectionIndex_.clear();
    keyIndex_.assign(sections_.size(), {});
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        sectionIndex_[lowerAsciiLetters(sections_[i].name)].push_back(i);
        indexKeys(i);
    }
}

void Profile::indexKeys(std::size_t section) {
    auto& keys = keyIndex_[section];
    keys.clear();
    const std::vector<ProfileKey>& list = sections_[section].keys;
    for (std::size_t k = 0; k < list.size(); ++k) keys.emplace(lowerAsciiLetters(list[k].name), k);
}

// A key line the parse of the rewritten file gives back as it stands.
bool Profile::keepsOnReparse(const std::string& name, const std::string& value) const {
    if (hasLineEnd(name) || hasLineEnd(value) || name.find('=') != std::string::npos) return false;
    if (trimmedView(name).size() != name.size() || trimmedView(value).size() != value.size()) {
        return false;
    }
    // Only a line that starts with "[" can read as a header (no copy of a
    // value that may be a whole file's size otherwise).
    if (name.empty() || name[0] != '[') return true;
    return !headerName(name + "=" + value, codePage_ == CodePage::Japanese);
}

// The rewrite would start with a UTF-8 byte-order mark, which its parse skips.
bool Profile::leadsWithMark() const {
    const std::vector<ProfileKey>& first = sections_.front().keys;
    return !first.empty() && first.front().name.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

bool Profile::canonical() const {
    const bool japanese = codePage_ == CodePage::Japanese;
    if (leadsWithMark()) return false;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const ProfileSection& section = sections_[i];
        if (i > 0) {
            // A nameless section after the first loses its (unwritten) header.
            if (section.name.empty() || hasLineEnd(section.name)) return false;
            if (headerName("[" + section.name + "]", japanese) != section.name) return false;
        }
        for (const ProfileKey& key : section.keys) {
            if (key.value) {
                if (!keepsOnReparse(key.name, *key.value)) return false;
            } else if (key.name.empty() || hasLineEnd(key.name) ||
                       key.name.find('=') != std::string::npos ||
                       trimmedView(key.name).size() != key.name.size() ||
                       headerName(key.name, japanese)) {
                return false;
            }
        }
    }
    return true;
}

void Profile::reparse() {
    written_ = serializeProfile(sections_);
    sections_ = parseProfile(*written_, codePage_);
    index();
    canonical_ = canonical();
}

const ProfileSection* Profile::findSection(const std::string& section) const {
    const auto found = sectionIndex_.find(lowerAsciiLetters(profileTrim(cutAtZero(section))));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second.front()];
}

const ProfileKey* Profile::findKey(const std::string& section, const std::string& key) const {
    const ProfileSection* found = findSection(section);
    return found ? keyIn(*found, profileTrim(cutAtZero(key))) : nullptr;
}

const ProfileKey* Profile::keyIn(const ProfileSection& section, const std::string& name) const {
    const auto index = static_cast<std::size_t>(&section - sections_.data());
    if (index >= sections_.size()) return nullptr;
    const auto found = keyIndex_[index].find(lowerAsciiLetters(name));
    return found == keyIndex_[index].end() ? nullptr : &section.keys[found->second];
}

bool Profile::write(const std::string& givenSection, const std::string& givenKey,
                    const std::string& givenValue) {
    const std::string section = cutAtZero(givenSection);
    const std::string key = cutAtZero(givenKey);
    const std::string value = cutAtZero(givenValue);
    const std::string wantedKey = lowerAsciiLetters(profileTrim(key));
    const std::string newKey = trimStart(key);
    const std::string newValue = trimStart(value);
    bool inPlace = canonical_ && keepsOnReparse(newKey, newValue);
    const auto found = sectionIndex_.find(lowerAsciiLetters(profileTrim(section)));
    if (found == sectionIndex_.end()) {
        const std::string name = trimStart(section);
        inPlace = inPlace && !name.empty() && !hasLineEnd(name) && profileTrim(name) == name &&
                  headerName("[" + name + "]", codePage_ == CodePage::Japanese) == name;
        sections_.push_back({name, 0, {{newKey, newValue, 0}}});
        sectionIndex_[lowerAsciiLetters(name)].push_back(sections_.size() - 1);
        keyIndex_.emplace_back();
        indexKeys(sections_.size() - 1);
    } else {
        const std::size_t target = found->second.front();
        std::vector<ProfileKey>& keys = sections_[target].keys;
        const auto entry = keyIndex_[target].find(wantedKey);
        if (entry == keyIndex_[target].end()) {
            keys.push_back({newKey, newValue, 0});
            keyIndex_[target].emplace(lowerAsciiLetters(newKey), keys.size() - 1);
        } else {
            ProfileKey& existing = keys[entry->second];
            // Wine leaves the file alone when nothing changes.
            if (existing.value && *existing.value == newValue) return false;
            inPlace = canonical_ && keepsOnReparse(existing.name, newValue);
            existing.value = newValue;
        }
    }
    written_.reset();
    if (!inPlace || leadsWithMark()) reparse();
    return true;
}

bool Profile::remove(const std::string& givenSection, const std::string& givenKey) {
    const std::string section = cutAtZero(givenSection);
    const std::string key = cutAtZero(givenKey);
    const auto found = sectionIndex_.find(lowerAsciiLetters(section));
    if (found == sectionIndex_.end()) return false;
    for (const std::size_t target : found->second) {
        const auto entry = keyIndex_[target].find(lowerAsciiLetters(key));
        if (entry == keyIndex_[target].end()) continue;
        std::vector<ProfileKey>& keys = sections_[target].keys;
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(entry->second));
        written_.reset();
        indexKeys(target);
        if (!canonical_ || leadsWithMark()) reparse();
        return true;
    }
    return false;
}

}  // namespace setup
