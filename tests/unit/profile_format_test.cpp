// Profile, the parse kept across reads and writes, against the plain rule it
// stands for: every write and deletion is the edit of a fresh parse of the
// bytes, written back whole, and every read a fresh parse of the bytes. Over
// random files and edit sequences (line ends, blanks, quotes, brackets, "=",
// ";" and Shift_JIS lead bytes before "]" and "\"), in both code pages, the
// two must give the same bytes and the same reads after every step.
#include "memory/profile_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/shown_bytes.h"

namespace setup {
namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

std::string trimStart(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && std::string("\t\v\f\x1a ").find(text[begin]) != std::string::npos)
        ++begin;
    return text.substr(begin);
}

// The rule: parse, edit, rewrite the whole file. Gives whether it changed.
bool plainWrite(std::string& bytes, CodePage codePage, const std::string& section,
                const std::string& key, const std::string& value) {
    std::vector<ProfileSection> sections = parseProfile(bytes, codePage);
    const std::string newValue = trimStart(value);
    ProfileSection* target = nullptr;
    for (ProfileSection& candidate : sections) {
        if (lower(candidate.name) == lower(profileTrim(section))) {
            target = &candidate;
            break;
        }
    }
    if (!target) {
        sections.push_back({trimStart(section), 0, {}, nullptr});
        sections.back().addKey(trimStart(key), newValue);
    } else {
        auto entry = std::find_if(target->keys.begin(), target->keys.end(), [&](const auto& k) {
            return lower(std::string(k.name())) == lower(profileTrim(key));
        });
        if (entry == target->keys.end()) {
            target->addKey(trimStart(key), newValue);
        } else if (entry->value() && *entry->value() == newValue) {
            return false;
        } else {
            target->setValue(*entry, newValue);
        }
    }
    bytes = serializeProfile(sections);
    return true;
}

bool plainRemove(std::string& bytes, CodePage codePage, const std::string& section,
                 const std::string& key) {
    std::vector<ProfileSection> sections = parseProfile(bytes, codePage);
    for (ProfileSection& candidate : sections) {
        if (lower(candidate.name) != lower(section)) continue;
        auto entry = std::find_if(candidate.keys.begin(), candidate.keys.end(), [&](const auto& k) {
            return lower(std::string(k.name())) == lower(key);
        });
        if (entry != candidate.keys.end()) {
            candidate.keys.erase(entry);
            bytes = serializeProfile(sections);
            return true;
        }
    }
    return false;
}

// Pieces the random texts are made of: the bytes the format treats apart.
const std::vector<std::string> kPieces = {
    "a",
    "B",
    "k",
    "Files",
    "0",
    "1",
    " ",
    "\t",
    "\x1a",
    "=",
    "[",
    "]",
    "\"",
    "'",
    ";",
    "\r",
    "\n",
    "\r\n",
    "\x81",
    "\x81]",
    "\x95\\",
    "\x82\xa0",
    "\xEF\xBB\xBF",
    "",
};

std::string randomText(std::mt19937& random, std::size_t maxPieces) {
    std::string out;
    const std::size_t count = random() % (maxPieces + 1);
    for (std::size_t i = 0; i < count; ++i) out += kPieces[random() % kPieces.size()];
    return out;
}

std::string randomFile(std::mt19937& random) {
    std::string out;
    const std::size_t lines = random() % 8;
    for (std::size_t i = 0; i < lines; ++i) {
        switch (random() % 4) {
            case 0:
                out += "[" + randomText(random, 3) + "]";
                break;
            case 1:
                out += randomText(random, 3) + "=" + randomText(random, 3);
                break;
            default:
                out += randomText(random, 5);
        }
        out += random() % 2 ? "\r\n" : "\n";
    }
    return out;
}

// A short name, mostly one the file may hold, so that edits meet keys.
std::string randomName(std::mt19937& random) {
    static const std::vector<std::string> names = {"a", "A", " a",   "a ",  "k",     "K=", "[a]",
                                                   "",  "0", "\x81", "b\r", "Files", ";c"};
    return random() % 4 == 0 ? randomText(random, 2) : names[random() % names.size()];
}

TEST(ProfileFormat, KeptParseAgreesWithAFreshParseOfTheRewrittenBytes) {
    std::mt19937 random(20);
    for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
        for (int run = 0; run < 1500; ++run) {
            std::string bytes = randomFile(random);
            Profile profile(bytes, codePage);
            std::string history = shown(bytes);
            bool rewritten = false;  // before the first change the bytes are the caller's
            for (int step = 0; step < 12; ++step) {
                const std::string section = randomName(random);
                const std::string key = randomName(random);
                if (random() % 4 == 0) {
                    history += "\nremove " + shown(section) + " " + shown(key);
                    const bool plain = plainRemove(bytes, codePage, section, key);
                    ASSERT_EQ(profile.remove(section, key), plain) << history;
                    rewritten = rewritten || plain;
                } else {
                    const std::string value = randomText(random, 3);
                    history += "\nwrite " + shown(section) + " " + shown(key) + " " + shown(value);
                    const bool plain = plainWrite(bytes, codePage, section, key, value);
                    ASSERT_EQ(profile.write(section, key, value), plain) << history;
                    rewritten = rewritten || plain;
                }
                if (rewritten) {
                    ASSERT_EQ(shown(profile.bytes()), shown(bytes)) << history;
                }
                const std::vector<ProfileSection> fresh = parseProfile(bytes, codePage);
                // A parse over the bytes as held reads as the fresh parse does too.
                const Profile reader(std::make_shared<const std::string>(bytes), codePage);
                for (int read = 0; read < 4; ++read) {
                    const std::string s = randomName(random);
                    const std::string k = randomName(random);
                    const ProfileKey* kept = profile.findKey(s, k);
                    const ProfileKey* plain = findProfileKey(fresh, s, k);
                    ASSERT_EQ(kept != nullptr, plain != nullptr) << history << "\nread " << s;
                    const ProfileKey* indexed = reader.findKey(s, k);
                    ASSERT_EQ(indexed != nullptr, plain != nullptr) << history << "\nread " << s;
                    if (kept) {
                        ASSERT_EQ(kept->name(), plain->name()) << history;
                        ASSERT_EQ(kept->value(), plain->value()) << history;
                        ASSERT_EQ(indexed->value(), plain->value()) << history << "\nread " << s;
                    }
                }
            }
        }
    }
}

// Large files: many sections of one name (in any case) among others, and
// sections of many keys whose names differ only in case, so that the kept
// parse's lookups grow well beyond a small file's. Reads and deletions in
// the file's order must still find what the plain rule finds.
TEST(ProfileFormat, KeptParseAgreesOnFilesOfManySectionsAndKeys) {
    std::mt19937 random(2020);
    for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
        std::string bytes;
        for (int section = 0; section < 300; ++section) {
            const int kind = static_cast<int>(random() % 3);
            bytes += kind == 0   ? (section % 2 ? "[Files]\r\n" : "[fILES]\r\n")
                     : kind == 1 ? "[S" + std::to_string(section % 40) + "]\r\n"
                                 : "[\x95\\" + std::to_string(section % 7) + "]\r\n";
            for (int key = 0; key < 20; ++key) {
                const int name = static_cast<int>(random() % 60);
                // The Files sections are numbered lists, some numbers written
                // twice ("7" and "07").
                bytes += (kind == 0  ? (name % 3 == 0 ? "0" : "")
                          : name % 2 ? "K"
                                     : "k") +
                         std::to_string(name / 2) + "=" + std::to_string(section) + "\r\n";
            }
        }
        Profile profile(bytes, codePage);
        {
            const std::vector<ProfileSection> fresh = parseProfile(bytes, codePage);
            const Profile reader(std::make_shared<const std::string>(bytes), codePage);
            for (int read = 0; read < 400; ++read) {
                const std::string section =
                    random() % 2 ? "files" : "s" + std::to_string(random() % 45);
                const std::string key = (read % 3 == 0 ? "0"
                                         : read % 2    ? "K"
                                                       : "k") +
                                        std::to_string(random() % 32);
                const ProfileKey* plain = findProfileKey(fresh, section, key);
                const ProfileKey* indexed = reader.findKey(section, key);
                ASSERT_EQ(indexed != nullptr, plain != nullptr) << section << " " << key;
                if (plain) {
                    ASSERT_EQ(indexed->value(), plain->value()) << section << " " << key;
                }
            }
        }
        std::string history;
        for (int step = 0; step < 600; ++step) {
            const std::string section =
                random() % 2 ? "files" : "s" + std::to_string(random() % 40);
            const std::string key = (random() % 2   ? "K"
                                     : random() % 2 ? "0"
                                                    : "") +
                                    std::to_string(random() % 30);
            if (random() % 3 == 0) {
                history += " remove " + section + " " + key;
                ASSERT_EQ(profile.remove(section, key), plainRemove(bytes, codePage, section, key))
                    << history;
            } else if (random() % 8 == 0) {
                history += " write " + section + " " + key;
                const std::string value = std::to_string(step);
                ASSERT_EQ(profile.write(section, key, value),
                          plainWrite(bytes, codePage, section, key, value))
                    << history;
            }
            const ProfileKey* kept = profile.findKey(section, key);
            const std::vector<ProfileSection> fresh = parseProfile(bytes, codePage);
            const ProfileKey* plain = findProfileKey(fresh, section, key);
            ASSERT_EQ(kept != nullptr, plain != nullptr) << history;
            if (kept) {
                ASSERT_EQ(kept->value(), plain->value()) << history;
            }
        }
        ASSERT_EQ(shown(profile.bytes()), shown(bytes));
    }
}

// The read result, walked by character, against the rule written out as
// character lists: quotes, capacities around the value's length, lead bytes.
TEST(ProfileFormat, ReadResultCutsByWholeCharacters) {
    struct Row {
        std::string value;
        std::size_t capacity;
        CodePage codePage;
        std::string expected;
    };
    const Row rows[] = {
        {"", 10, CodePage::Western, ""},
        {"abc", 0, CodePage::Western, ""},
        {"abc", 1, CodePage::Western, ""},
        {"abc", 3, CodePage::Western, "ab"},
        {"\"ab\"", 2, CodePage::Western, "a"},
        {"\"ab\"", 3, CodePage::Western, "a"},
        {"\"ab\"", 4, CodePage::Western, "ab"},
        {"\"ab'", 10, CodePage::Western, "\"ab'"},
        {"\"", 10, CodePage::Western, "\""},
        {"\"\"", 10, CodePage::Western, ""},
        {"\x82\xa0\x82\xa2", 4, CodePage::Japanese, "\x82\xa0"},
        {"\x82\xa0\x82\xa2", 3, CodePage::Japanese, "\x82\xa0"},
        {"\x82\xa0\x82\xa2", 2, CodePage::Japanese, ""},
        {"\x82\xa0\x82\xa2", 2, CodePage::Western, "\x82"},
        // A lead byte before the closing quote takes it: no pair of quotes.
        {"\"a\x81\"", 10, CodePage::Japanese, "\"a\x81\""},
        {"\"a\x81\"", 10, CodePage::Western, "a\x81"},
        {"a\x95\\", 10, CodePage::Japanese, "a\x95\\"},
        // ASCII in 932 cuts as in 1252.
        {"abc", 3, CodePage::Japanese, "ab"},
        {"\"ab\"", 3, CodePage::Japanese, "a"},
        {"'ab'", 10, CodePage::Japanese, "ab"},
        {"\"a\x81", 10, CodePage::Japanese, "\"a\x81"},  // a lead byte alone at the end
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shown(profileReadResult(row.value, row.capacity, row.codePage)),
                  shown(row.expected))
            << shown(row.value) << " capacity " << row.capacity;
    }
}

// A key views its name and value in one text: each line's parts come
// apart where the "=" stood, a new value replaces only the value, whatever
// its length, and the rewrite gives the line back. Literal rows, since the
// oracle above runs both sides over the same key.
TEST(ProfileFormat, KeyNameAndValueStayApartThroughEdits) {
    struct Row {
        std::string line;
        std::string name;
        std::optional<std::string> value;
        std::string newValue;
        std::string rewritten;  // the line after the key takes newValue
    };
    const std::string longText(40, 'v');
    const Row rows[] = {
        {"k=v", "k", "v", "longer value", "k=longer value\r\n"},
        {"name=" + longText, "name", longText, "s", "name=s\r\n"},
        {"k=", "k", "", "v", "k=v\r\n"},
        {"=v", "", "v", "", "=\r\n"},
        {"bare", "bare", std::nullopt, "", "bare=\r\n"},
        {"a == b", "a", "= b", "=", "a==\r\n"},
        {longText, longText, std::nullopt, "x", longText + "=x\r\n"},
        {"\x95\\=\x95\\", "\x95\\", "\x95\\", "C:\\", "\x95\\=C:\\\r\n"},
    };
    for (const Row& row : rows) {
        std::vector<ProfileSection> sections = parseProfile(row.line + "\r\n", CodePage::Japanese);
        ASSERT_EQ(sections.size(), 1u) << shown(row.line);
        ASSERT_EQ(sections[0].keys.size(), 1u) << shown(row.line);
        ProfileKey& key = sections[0].keys[0];
        EXPECT_EQ(shown(std::string(key.name())), shown(row.name)) << shown(row.line);
        EXPECT_EQ(key.value(),
                  row.value ? std::optional<std::string_view>(*row.value) : std::nullopt)
            << shown(row.line);
        EXPECT_EQ(key.line(), 1u);
        sections[0].setValue(key, row.newValue);
        EXPECT_EQ(shown(std::string(key.name())), shown(row.name)) << shown(row.line);
        EXPECT_EQ(key.value(), std::optional<std::string_view>(row.newValue)) << shown(row.line);
        EXPECT_EQ(shown(serializeProfile(sections)), shown(row.rewritten)) << shown(row.line);
    }
}

// Copies of a parse share the text their keys view, and each edits on its
// own: alternate writes to two copies, of values short and long (beyond a
// block of the text's store), read back as the plain rule gives each.
TEST(ProfileFormat, CopiesOfAParseEditApart) {
    std::string original = "[G]\r\nk=v\r\n";
    Profile first(original, CodePage::Western);
    std::string firstBytes = original;
    original.assign(original.size(), 'x');  // the parse keeps no view of the caller's bytes
    Profile second = first;
    std::string secondBytes = firstBytes;
    for (int i = 0; i < 600; ++i) {
        const std::string key = i % 3 == 0 ? "k" : "n" + std::to_string(i % 50);
        const std::string value(i % 100 == 7 ? 70000 : i % 40, static_cast<char>('a' + i % 26));
        const std::string section = i % 5 == 0 ? "H" : "G";
        if (i % 2 == 0) {
            ASSERT_EQ(first.write(section, key, value),
                      plainWrite(firstBytes, CodePage::Western, section, key, value))
                << i;
        } else {
            ASSERT_EQ(second.write(section, key, value + "2"),
                      plainWrite(secondBytes, CodePage::Western, section, key, value + "2"))
                << i;
        }
    }
    EXPECT_EQ(first.bytes(), firstBytes);
    EXPECT_EQ(second.bytes(), secondBytes);
    EXPECT_NE(firstBytes, secondBytes);
}

}  // namespace
}  // namespace setup
