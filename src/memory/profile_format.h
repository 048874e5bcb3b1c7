// The profile (.ini) file format as Wine's profile functions read and write
// it: the parse of a file's bytes into sections and keys, the bytes a
// rewrite gives, what a read of a section and key finds and returns, and a
// parsed file that answers reads and takes writes without parsing again.
//
// Pure functions over bytes and a code page's lead-byte rule: no files, no
// system, no state between calls. Where the file lies and who may write it
// is the caller's (the in-memory platform's) business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/ansi_text.h"

namespace setup {

// Where the names and values of a parse stand: the bytes parsed, which its
// keys view, and a store of what edits bring. Nothing in it moves or
// changes once there, so that a key can be a view and copies of a parse
// can share it (each addition takes new room; one thread at a time).
class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::shared_ptr<const std::string> parsed) : parsed_(std::move(parsed)) {}
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    // A copy of the two texts, one right after the other, kept as long as
    // the store is.
    const char* add(std::string_view first, std::string_view second);

private:
    std::shared_ptr<const std::string> parsed_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // of the last block
    std::size_t room_ = 0;  // the last block's size
};

struct ProfileSection;

// A profile file as the profile functions read it: its sections in file
// order, the first being the nameless one before any header, each with its
// key lines. Names and values are trimmed; a line without "=" is a key
// without value. Line numbers count from 1, CR, LF and CRLF each ending one
// line.
//
// A key is a view of its name and value in its section's text: a file of
// 100,000 keys is parsed whole while it is edited, and a copy of each name
// and value would hold the file twice over, in as many heap blocks.
// Sizes are of 32 bits, as the platform's files are.
class ProfileKey {
public:
    std::string_view name() const { return std::string_view(text_, nameSize_); }
    // None for a line without "=".
    std::optional<std::string_view> value() const {
        if (valueSize_ == kNoValue) return std::nullopt;
        return std::string_view(text_ + valueAt_, valueSize_);
    }
    unsigned line() const { return line_; }

private:
    friend struct ProfileSection;
    friend std::vector<ProfileSection> parseProfile(std::shared_ptr<const std::string> bytes,
                                                    CodePage codePage);
    static constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;
    // Over the name and the value (which follows it in the same text).
    ProfileKey(std::string_view name, std::optional<std::string_view> value, unsigned line);

    const char* text_ = "";
    std::uint32_t nameSize_ = 0;
    std::uint32_t valueAt_ = 0;  // from text_
    std::uint32_t valueSize_ = kNoValue;
    std::uint32_t line_ = 0;
};
struct ProfileSection {
    std::string name;
    unsigned line = 0;  // of the header; 0 for the nameless first section
    std::vector<ProfileKey> keys;
    // Shared by the sections of one parse and by copies; made by the first
    // addKey when there is none.
    std::shared_ptr<ProfileText> text;

    // A key of a copy of the name and value, added at the end.
    ProfileKey& addKey(std::string_view name, std::optional<std::string_view> value,
                       unsigned line = 0);
    // The key's (one of keys) value replaced, or given to a key that had
    // none; the name stays.
    void setValue(ProfileKey& key, std::string_view value);
};
// The parse of the bytes, which its keys view and keep; the form over a
// text keeps the text it is given (a copy, unless it is moved in).
std::vector<ProfileSection> parseProfile(std::shared_ptr<const std::string> bytes,
                                         CodePage codePage);
std::vector<ProfileSection> parseProfile(std::string bytes, CodePage codePage);

// The UTF-16 code units of a file that starts with the UTF-16 LE byte-order
// mark (FF FE), which the profile functions read as UTF-16 text and give in
// the ANSI code page; nothing for any other file (read as ANSI bytes).
std::optional<std::u16string> utf16ProfileText(const std::string& bytes);

// The bytes a rewrite of the file gives: CRLF line ends, no empty lines, no
// header for a nameless section.
std::string serializeProfile(const std::vector<ProfileSection>& sections);

// The profile functions' blanks (0x09, 0x0B, 0x0C, 0x1A, 0x20) dropped at both ends.
std::string profileTrim(const std::string& text);

// What a read of the section and key finds: the first section of the name
// and, in it, the first key of the name (names trimmed, A-Z without case);
// nothing when there is none. Linear; Profile below answers the same at once.
const ProfileSection* findProfileSection(const std::vector<ProfileSection>& sections,
                                         const std::string& section);
const ProfileKey* findProfileKey(const std::vector<ProfileSection>& sections,
                                 const std::string& section, const std::string& key);

// What GetPrivateProfileStringA leaves in a buffer of the capacity for a key
// of this value (no capacity: no limit): one pair of matching quotes
// dropped, cut to whole characters with Wine's quirk at the closing quote.
std::string profileReadResult(std::string_view value, std::optional<std::size_t> capacity,
                              CodePage codePage);

// Positions by A-Z lower-case name, in order of insertion: an open table of
// hashes and positions, compared against the names themselves through the
// caller's nameOf(position) (a lookup builds no lower-case copy, and the
// table holds no names). Profile below keeps its names in it.
class ProfileNameIndex {
public:
    // Adds the position under the name; with unique, only when no position
    // of the name is there yet.
    template <typename NameOf>
    void add(std::string_view name, std::uint32_t position, bool unique, NameOf nameOf);
    // Calls found(position) for each position of the name in insertion
    // order until it returns true; the position it stopped at, or none.
    template <typename NameOf, typename Found>
    std::optional<std::uint32_t> find(std::string_view name, NameOf nameOf, Found found) const;
    void clear();

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;  // plus one; 0 is an empty slot
    };
    void grow();
    // The first few positions stand in order beside the table, which is
    // made only past them: a file of many sections of a key or two would
    // otherwise hold a table for each.
    static constexpr std::size_t kFew = 3;
    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::uint32_t used_ = 0;
    std::uint32_t few_[kFew] = {};
};

// A parsed profile file that reads and writes give the same answers as the
// functions above over its bytes, each read and write without parsing or
// rewriting the whole file again (a write that the parse of its rewrite
// would not give back as written falls back to exactly that).
class Profile {
public:
    explicit Profile(CodePage codePage = CodePage::Western);
    Profile(std::string bytes, CodePage codePage);
    // Over the bytes as held, which it keeps (its keys view them).
    Profile(std::shared_ptr<const std::string> bytes, CodePage codePage);
    // Over sections as given (keys left out by the caller stay out).
    Profile(std::vector<ProfileSection> sections, CodePage codePage);

    const std::vector<ProfileSection>& sections() const { return sections_; }
    // findProfileSection and findProfileKey over sections().
    const ProfileSection* findSection(const std::string& section) const;
    const ProfileKey* findKey(const std::string& section, const std::string& key) const;
    // The first key in the section (one of sections()) whose name is this
    // one, A-Z without case and not trimmed.
    const ProfileKey* keyIn(const ProfileSection& section, std::string_view name) const;

    // WritePrivateProfileString's edit of the file; false when the file is
    // left as it is (the key already holds the value).
    bool write(const std::string& section, const std::string& key, const std::string& value);
    // WritePrivateProfileString's deletion of a key (names as given, every
    // section of the name searched); false when nothing was removed.
    bool remove(const std::string& section, const std::string& key);
    // The file's bytes after the edits (serializeProfile).
    std::string bytes() const { return written_ ? *written_ : serializeProfile(sections_); }

private:
    using NameIndex = ProfileNameIndex;

    void index();
    void indexKeys(std::size_t section);
    // The first section of the name, and the first key of the name in a
    // section (names as compared, already cut and trimmed as the caller wants).
    std::optional<std::uint32_t> firstSection(std::string_view name) const;
    std::optional<std::uint32_t> keyAt(std::size_t section, std::string_view name) const;
    bool canonical() const;
    bool leadsWithMark() const;
    bool keepsOnReparse(std::string_view name, std::string_view value) const;
    // Keeps the rewrite of the edited sections and reads its parse.
    void reparse();

    CodePage codePage_;
    std::vector<ProfileSection> sections_;
    // Every section of a name, in file order.
    NameIndex sectionIndex_;
    // Per section: the first key of each name.
    std::vector<NameIndex> keyIndex_;
    // The parse of bytes() gives sections_ back (lines aside), so that an
    // edit in place is the edit of the rewritten file.
    bool canonical_ = true;
    // The bytes of the last edit when sections_ is their parse and not the
    // edit itself (names or values the parse trims or splits).
    std::shared_ptr<const std::string> written_;
};

}  // namespace setup
