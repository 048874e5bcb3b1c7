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
#include "memory/profile_format.h"

#include <algorithm>
#include <utility>

namespace setup {

namespace {

bool profileBlank(char c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x1A || c == 0x20; }

// The same name to the profile functions: A-Z without case, nothing else.
bool sameAsciiName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAsciiLetter(a[i]) != lowerAsciiLetter(b[i])) return false;
    }
    return true;
}

std::string_view trimmedView(std::string_view text);

// The name of a header line ("[" ... last "]" as a character of its own),
// trimmed, as a view of the line; nothing when the line is no header.
std::optional<std::string_view> headerNameView(std::string_view line, bool japanese) {
    if (line.empty() || line[0] != '[') return std::nullopt;
    std::size_t close = std::string::npos;
    for (std::size_t i = 1; i < line.size();) {
        const std::size_t length =
            characterLengthAt(line, i, japanese ? CodePage::Japanese : CodePage::Western);
        if (length == 1 && line[i] == ']') close = i;
        i += length;
    }
    if (close == std::string::npos) return std::nullopt;
    return trimmedView(line.substr(1, close - 1));
}
std::optional<std::string> headerName(const std::string& line, bool japanese) {
    const std::optional<std::string_view> name = headerNameView(line, japanese);
    if (!name) return std::nullopt;
    return std::string(*name);
}

// Blanks dropped at both ends, over a view.
std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && profileBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && profileBlank(text.back())) text.remove_suffix(1);
    return text;
}
// The text as the profile functions see it: up to its first zero byte
// (Wine keeps the bytes after it in memory, but every read, comparison and
// rewrite takes the text as zero-ended).
std::string_view zeroEndedView(std::string_view text) { return text.substr(0, text.find('\0')); }
std::string_view trimStartView(std::string_view text) {
    while (!text.empty() && profileBlank(text.front())) text.remove_prefix(1);
    return text;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A line's end from pos on; one pass over the bytes (find_first_of would
// search the set once per byte, and a search for each end alone would scan
// to the file's end on every line of a file without the other).
std::size_t lineEndFrom(std::string_view text, std::size_t pos) {
    const auto end =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), isLineEnd);
    return static_cast<std::size_t>(end - text.begin());
}

// Two searches for one byte each, which run many bytes a step: a walk that
// tests each byte for both costs more over the keys of a whole file.
bool hasLineEnd(std::string_view text) {
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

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

const char* ProfileText::add(std::string_view first, std::string_view second) {
    const std::size_t size = first.size() + second.size();
    if (size == 0) return "";
    if (room_ - used_ < size) {
        // Blocks of doubling size up to 64 KiB, a larger text in one of its own.
        room_ = std::max(size, std::min<std::size_t>(std::max<std::size_t>(256, room_ * 2), 65536));
        blocks_.push_back(std::make_unique<char[]>(room_));
        used_ = 0;
    }
    char* const at = blocks_.back().get() + used_;
    std::copy(first.begin(), first.end(), at);
    std::copy(second.begin(), second.end(), at + first.size());
    used_ += size;
    return at;
}

ProfileKey::ProfileKey(std::string_view name, std::optional<std::string_view> value, unsigned line)
    : text_(name.data()),
      nameSize_(static_cast<std::uint32_t>(name.size())),
      valueAt_(value ? static_cast<std::uint32_t>(value->data() - name.data()) : 0),
      valueSize_(value ? static_cast<std::uint32_t>(value->size()) : kNoValue),
      line_(line) {}

ProfileKey& ProfileSection::addKey(std::string_view name, std::optional<std::string_view> value,
                                   unsigned line) {
    if (!text) text = std::make_shared<ProfileText>();
    const char* const at = text->add(name, value.value_or(std::string_view()));
    return keys.emplace_back(ProfileKey(
        std::string_view(at, name.size()),
        value ? std::optional<std::string_view>(std::string_view(at + name.size(), value->size()))
              : std::nullopt,
        line));
}

void ProfileSection::setValue(ProfileKey& key, std::string_view value) {
    if (!text) text = std::make_shared<ProfileText>();
    const std::string_view name = key.name();
    const char* const at = text->add(name, value);
    key = ProfileKey(std::string_view(at, name.size()),
                     std::string_view(at + name.size(), value.size()), key.line());
}

std::string profileTrim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && profileBlank(text[begin])) ++begin;
    while (end > begin && profileBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

namespace {

// Calls header(name, line) for each section header (its name trimmed, not
// cut at a zero) and key(line text, line) for each other line that is not
// empty, in file order; names and lines are views of the bytes.
template <typename Header, typename Key>
void forEachProfileLine(std::string_view bytes, bool japanese, Header header, Key key) {
    std::size_t pos = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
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
            if (const std::optional<std::string_view> name = headerNameView(line, japanese)) {
                header(*name, thisLine);
                continue;
            }
        }
        key(line, thisLine);
    }
}

// forEachProfileLine with each line taken apart as the parse keeps it:
// header(name, line) with the name cut at a zero, key(name, value, line)
// with the name and the value (none without "=") trimmed and cut at a zero.
// All views of the bytes.
template <typename Header, typename Key>
void forEachProfileEntry(std::string_view bytes, bool japanese, Header header, Key key) {
    forEachProfileLine(
        bytes, japanese,
        [&](std::string_view name, unsigned line) { header(zeroEndedView(name), line); },
        [&](std::string_view line, unsigned number) {
            // '=' is below 0x40 and so never a trail byte.
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos) {
                key(zeroEndedView(line), std::optional<std::string_view>(), number);
            } else {
                key(zeroEndedView(trimmedView(line.substr(0, equals))),
                    std::optional<std::string_view>(
                        zeroEndedView(trimmedView(line.substr(equals + 1)))),
                    number);
            }
        });
}

}  // namespace

// Two walks over the bytes: the first counts each section's keys, so that
// the second makes each list at its size (a file of many keys would
// otherwise hold a list of twice their size while it grows).
std::vector<ProfileSection> parseProfile(std::shared_ptr<const std::string> bytes,
                                         CodePage codePage) {
    const bool japanese = codePage == CodePage::Japanese;
    const std::string_view all = *bytes;
    std::vector<std::size_t> counts(1);
    forEachProfileLine(
        all, japanese, [&](std::string_view, unsigned) { counts.push_back(0); },
        [&](std::string_view, unsigned) { ++counts.back(); });
    const auto text = std::make_shared<ProfileText>(std::move(bytes));
    std::vector<ProfileSection> sections(1);  // the nameless one before any header
    // Room for the sections an edit adds (the records' own): a list of many
    // sections that grew by one would be made again at twice its size.
    sections.reserve(counts.size() + 2);
    sections.back().keys.reserve(counts.front());
    sections.back().text = text;
    forEachProfileEntry(
        all, japanese,
        [&](std::string_view name, unsigned line) {
            sections.push_back({std::string(name), line, {}, text});
            sections.back().keys.reserve(counts[sections.size() - 1]);
        },
        [&](std::string_view name, std::optional<std::string_view> value, unsigned number) {
            sections.back().keys.push_back(ProfileKey(name, value, number));
        });
    return sections;
}

std::vector<ProfileSection> parseProfile(std::string bytes, CodePage codePage) {
    return parseProfile(std::make_shared<const std::string>(std::move(bytes)), codePage);
}

std::string serializeProfile(const std::vector<ProfileSection>& sections) {
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Wine writes no header for a nameless section.
        if (!sections[i].name.empty()) out += "[" + sections[i].name + "]\r\n";
        for (const ProfileKey& key : sections[i].keys) {
            out += key.name();
            if (const std::optional<std::string_view> value = key.value()) {
                out += '=';
                out += *value;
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
        if (sameAsciiName(candidate.name, wanted)) return &candidate;
    }
    return nullptr;
}

const ProfileKey* findProfileKey(const std::vector<ProfileSection>& sections,
                                 const std::string& section, const std::string& key) {
    const ProfileSection* found = findProfileSection(sections, section);
    if (!found) return nullptr;
    const std::string wanted = profileTrim(key);
    for (const ProfileKey& entry : found->keys) {
        if (sameAsciiName(entry.name(), wanted)) return &entry;
    }
    return nullptr;
}

std::string profileReadResult(std::string_view value, std::optional<std::size_t> capacity,
                              CodePage codePage) {
    if (capacity && *capacity == 0) return "";
    const bool japanese = codePage == CodePage::Japanese;
    // Every byte a character of its own (no 932 lead byte is below 0x80):
    // the counts without a walk.
    const bool singleBytes = !japanese || asciiPrefixLength(value) == value.size();
    // Walked by character, never split into a copy per character: a value
    // may be a whole file's size.
    std::size_t count = singleBytes ? value.size() : 0;
    std::size_t lastStart = singleBytes && !value.empty() ? value.size() - 1 : 0;
    for (std::size_t i = 0; !singleBytes && i < value.size(); ++count) {
        lastStart = i;
        i += characterLengthAt(value, i, CodePage::Japanese);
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
    // keep is at most capacity - 1: single bytes all fit.
    std::size_t end = singleBytes ? begin + keep : begin;
    for (std::size_t taken = 0; !singleBytes && taken < keep; ++taken) {
        const std::size_t length =
            characterLengthAt(value, end, japanese ? CodePage::Japanese : CodePage::Western);
        if (capacity && end - begin + length > *capacity - 1) break;
        end += length;
    }
    return std::string(value.substr(begin, end - begin));
}

// ---------------------------------------------------------------------------
// Profile
// ---------------------------------------------------------------------------

namespace {

// FNV-1a over the A-Z lower-case bytes. A number as a numbered list writes
// it (no leading zero) hashes to twice its number instead: the keys of a
// list, read and written in order, then stand side by side in the table
// (a key a time would otherwise miss the cache), every other slot. Only one
// name stands for each number there: "01", "001", ... hashed to the same
// slot would run into one another's, and a file of them would take time
// with the square of its keys.
std::uint32_t nameHash(std::string_view name) {
    if (!name.empty() && name.size() <= 9 && (name.size() == 1 || name[0] != '0') &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::uint32_t number = 0;
        for (char c : name) number = number * 10 + static_cast<std::uint32_t>(c - '0');
        return number * 2;
    }
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(lowerAsciiLetter(c));
        hash *= 16777619u;
    }
    return hash;
}

// The names at the positions of an index, for its comparisons.
auto namesOfSections(const std::vector<ProfileSection>& sections) {
    return [&sections](std::uint32_t at) -> std::string_view { return sections[at].name; };
}
auto namesOfKeys(const std::vector<ProfileKey>& keys) {
    return [&keys](std::uint32_t at) -> std::string_view { return keys[at].name(); };
}

}  // namespace

template <typename NameOf>
void ProfileNameIndex::add(std::string_view name, std::uint32_t position, bool unique,
                           NameOf nameOf) {
    if (slots_.empty()) {
        if (unique) {
            for (std::uint32_t i = 0; i < used_; ++i) {
                if (sameAsciiName(nameOf(few_[i]), name)) return;
            }
        }
        if (used_ < kFew) {
            few_[used_++] = position;
            return;
        }
        // Past the few: into the table, in their order.
        grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t i = 0; i < used_; ++i) {
            const std::uint32_t hash = nameHash(nameOf(few_[i]));
            std::size_t at = hash & mask;
            while (slots_[at].position != 0) at = (at + 1) & mask;
            slots_[at] = Slot{hash, few_[i] + 1};
        }
    }
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const std::uint32_t hash = nameHash(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    for (; slots_[at].position != 0; at = (at + 1) & mask) {
        if (unique && slots_[at].hash == hash &&
            sameAsciiName(nameOf(slots_[at].position - 1), name))
            return;
    }
    slots_[at] = Slot{hash, position + 1};
    ++used_;
}

// Linear probing without removals keeps the positions of one name in the
// order they were added: a later one always lands further along.
template <typename NameOf, typename Found>
std::optional<std::uint32_t> ProfileNameIndex::find(std::string_view name, NameOf nameOf,
                                                    Found found) const {
    if (slots_.empty()) {
        for (std::uint32_t i = 0; i < used_; ++i) {
            if (sameAsciiName(nameOf(few_[i]), name) && found(few_[i])) return few_[i];
        }
        return std::nullopt;
    }
    const std::uint32_t hash = nameHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].position != 0; at = (at + 1) & mask) {
        const std::uint32_t position = slots_[at].position - 1;
        if (slots_[at].hash == hash && sameAsciiName(nameOf(position), name) && found(position))
            return position;
    }
    return std::nullopt;
}

void ProfileNameIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    // Re-added in slot order from a run's start keeps each name's order:
    // old slots of one hash chain are visited in their probe order.
    std::size_t start = 0;
    while (start < old.size() && old[start].position != 0) ++start;
    for (std::size_t n = 0; n < old.size(); ++n) {
        const Slot& slot = old[(start + n) % old.size()];
        if (slot.position == 0) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].position != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

void ProfileNameIndex::clear() {
    slots_.clear();
    used_ = 0;
}

Profile::Profile(CodePage codePage) : Profile(std::vector<ProfileSection>(1), codePage) {}

Profile::Profile(std::string bytes, CodePage codePage)
    : Profile(parseProfile(std::move(bytes), codePage), codePage) {}

Profile::Profile(std::shared_ptr<const std::string> bytes, CodePage codePage)
    : Profile(parseProfile(std::move(bytes), codePage), codePage) {}

Profile::Profile(std::vector<ProfileSection> sections, CodePage codePage)
    : codePage_(codePage), sections_(std::move(sections)) {
    index();
    canonical_ = canonical();
}

void Profile::index() {
    sectionIndex_.clear();
    keyIndex_.assign(sections_.size(), {});
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        sectionIndex_.add(sections_[i].name, static_cast<std::uint32_t>(i), false,
                          namesOfSections(sections_));
        indexKeys(i);
    }
}

void Profile::indexKeys(std::size_t section) {
    NameIndex& keys = keyIndex_[section];
    keys.clear();
    const std::vector<ProfileKey>& list = sections_[section].keys;
    for (std::size_t k = 0; k < list.size(); ++k)
        keys.add(list[k].name(), static_cast<std::uint32_t>(k), true, namesOfKeys(list));
}

// A key line the parse of the rewritten file gives back as it stands.
bool Profile::keepsOnReparse(std::string_view name, std::string_view value) const {
    if (hasLineEnd(name) || hasLineEnd(value) || name.find('=') != std::string::npos) return false;
    if (trimmedView(name).size() != name.size() || trimmedView(value).size() != value.size()) {
        return false;
    }
    // Only a line that starts with "[" can read as a header (no copy of a
    // value that may be a whole file's size otherwise).
    if (name.empty() || name[0] != '[') return true;
    std::string line(name);
    line += '=';
    line += value;
    return !headerNameView(line, codePage_ == CodePage::Japanese);
}

// The rewrite would start with a UTF-8 byte-order mark, which its parse skips.
bool Profile::leadsWithMark() const {
    const std::vector<ProfileKey>& first = sections_.front().keys;
    return !first.empty() && first.front().name().substr(0, 3) == "\xEF\xBB\xBF";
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
            const std::string_view name = key.name();
            if (const std::optional<std::string_view> value = key.value()) {
                if (!keepsOnReparse(name, *value)) return false;
            } else if (name.empty() || hasLineEnd(name) || name.find('=') != std::string::npos ||
                       trimmedView(name).size() != name.size() || headerNameView(name, japanese)) {
                return false;
            }
        }
    }
    return true;
}

void Profile::reparse() {
    written_ = std::make_shared<const std::string>(serializeProfile(sections_));
    sections_ = parseProfile(written_, codePage_);
    index();
    canonical_ = canonical();
}

namespace {
// The name a read asks for: up to its first zero, trimmed.
std::string_view wantedName(const std::string& name) { return trimmedView(zeroEndedView(name)); }
}  // namespace

const ProfileSection* Profile::findSection(const std::string& section) const {
    const std::optional<std::uint32_t> found = firstSection(wantedName(section));
    return found ? &sections_[*found] : nullptr;
}

const ProfileKey* Profile::findKey(const std::string& section, const std::string& key) const {
    const std::optional<std::uint32_t> found = firstSection(wantedName(section));
    if (!found) return nullptr;
    const std::optional<std::uint32_t> entry = keyAt(*found, wantedName(key));
    return entry ? &sections_[*found].keys[*entry] : nullptr;
}

const ProfileKey* Profile::keyIn(const ProfileSection& section, std::string_view name) const {
    const auto index = static_cast<std::size_t>(&section - sections_.data());
    if (index >= sections_.size()) return nullptr;
    const std::optional<std::uint32_t> entry = keyAt(index, name);
    return entry ? &section.keys[*entry] : nullptr;
}

std::optional<std::uint32_t> Profile::firstSection(std::string_view name) const {
    return sectionIndex_.find(name, namesOfSections(sections_), [](std::uint32_t) { return true; });
}

std::optional<std::uint32_t> Profile::keyAt(std::size_t section, std::string_view name) const {
    return keyIndex_[section].find(name, namesOfKeys(sections_[section].keys),
                                   [](std::uint32_t) { return true; });
}

bool Profile::write(const std::string& givenSection, const std::string& givenKey,
                    const std::string& givenValue) {
    const std::string_view section = zeroEndedView(givenSection);
    const std::string_view key = zeroEndedView(givenKey);
    const std::string_view newKey = trimStartView(key);
    const std::string_view newValue = trimStartView(zeroEndedView(givenValue));
    bool inPlace = canonical_ && keepsOnReparse(newKey, newValue);
    const std::optional<std::uint32_t> found = firstSection(trimmedView(section));
    if (!found) {
        const std::string name(trimStartView(section));
        inPlace = inPlace && !name.empty() && !hasLineEnd(name) && profileTrim(name) == name &&
                  headerName("[" + name + "]", codePage_ == CodePage::Japanese) == name;
        // The new section's text goes where the parse's stands.
        sections_.push_back({name, 0, {}, sections_.empty() ? nullptr : sections_.front().text});
        sections_.back().addKey(newKey, newValue);
        sectionIndex_.add(name, static_cast<std::uint32_t>(sections_.size() - 1), false,
                          namesOfSections(sections_));
        keyIndex_.emplace_back();
        indexKeys(sections_.size() - 1);
    } else {
        const std::size_t target = *found;
        std::vector<ProfileKey>& keys = sections_[target].keys;
        const std::optional<std::uint32_t> entry = keyAt(target, trimmedView(key));
        if (!entry) {
            sections_[target].addKey(newKey, newValue);
            keyIndex_[target].add(keys.back().name(), static_cast<std::uint32_t>(keys.size() - 1),
                                  true, namesOfKeys(keys));
        } else {
            ProfileKey& existing = keys[*entry];
            // Wine leaves the file alone when nothing changes.
            if (existing.value() == std::optional<std::string_view>(newValue)) return false;
            inPlace = canonical_ && keepsOnReparse(existing.name(), newValue);
            sections_[target].setValue(existing, newValue);
        }
    }
    written_.reset();
    if (!inPlace || leadsWithMark()) reparse();
    return true;
}

bool Profile::remove(const std::string& givenSection, const std::string& givenKey) {
    const std::string_view key = zeroEndedView(givenKey);
    std::optional<std::uint32_t> entry;
    const std::optional<std::uint32_t> target = sectionIndex_.find(
        zeroEndedView(givenSection), namesOfSections(sections_),
        [&](std::uint32_t section) { return (entry = keyAt(section, key)).has_value(); });
    if (!target) return false;
    std::vector<ProfileKey>& keys = sections_[*target].keys;
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(*entry));
    written_.reset();
    indexKeys(*target);
    if (!canonical_ || leadsWithMark()) reparse();
    return true;
}

}  // namespace setup
