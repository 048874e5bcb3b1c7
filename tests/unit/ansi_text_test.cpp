// The ANSI code pages' text rules (platform/ansi_text): CharLowerBuffA's
// lower case as Wine 8 gave it, lead bytes, and characters and path parts
// that never split a double-byte character.
#include "memory/ansi_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/memory_platform.h"
#include "support/shown_bytes.h"

namespace setup {
namespace {

// 表 is 0x95 0x5C in Shift_JIS: its second byte is a backslash.
const std::string kHyo = "\x95\x5C";

const CodePage W = CodePage::Western;
const CodePage J = CodePage::Japanese;

TEST(AnsiText, LowerCaseLikeCharLowerBuff) {
    struct Row {
        CodePage codePage;
        std::string text;
        std::string lower;
    };
    const Row rows[] = {
        {W, "", ""},
        {W, "ABC xyz 09[@]", "abc xyz 09[@]"},
        {W, "\xC0\xC9\xD6\xD7\xD8\xDE\xDF", "\xE0\xE9\xF6\xD7\xF8\xFE\xDF"},
        {W, "\x8A\x8C\x8E\x9F\x9A", "\x9A\x9C\x9E\xFF\x9A"},
        {W, kHyo + "A", "\x95\\a"},
        {J, "ABC", "abc"},
        {J, kHyo + "A", kHyo + "a"},
        {J,
         "\x81"
         "AA",
         "\x81"
         "Aa"},                                       // the first A is a trail byte
        {J, "A\x81", "a\x81"},                        // a lead byte at the end
        {J, "\x82\x60\x82\x79", "\x82\x81\x82\x9A"},  // full-width A and Z
        {J, "\x83\x9F", "\x83\xBF"},                  // Greek Alpha
        {J, "\x84\x40\x84\x4E\x84\x4F\x84\x60", "\x84\x70\x84\x7E\x84\x80\x84\x91"},  // Cyrillic
        {J, "\xC0\xDE", "\xC0\xDE"},  // half-width katakana
        // A pair after eight or more ASCII bytes, and one ending a long text.
        {J, "ABCDEFGH\x82\x60", "abcdefgh\x82\x81"},
        {J, "ABCDEFGHIJKLMNO\x82\x60", "abcdefghijklmno\x82\x81"},
        {J, "ABCDEFGH" + kHyo + "A", "abcdefgh" + kHyo + "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.codePage == J ? "932 " : "1252 ") + shown(row.text));
        MemoryPlatform platform(row.codePage);
        EXPECT_EQ(shown(platform.lowerCase(row.text)), shown(row.lower));
        EXPECT_EQ(shown(ansiLowerCase(row.text, row.codePage)), shown(row.lower));
    }
    // Long texts lower byte by byte alike: each byte, at each place among
    // the letters' neighbours (@ [ ` {), as it lowers alone.
    const std::string around = "@AZ[`az{@Z[`A{z@a";
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (std::size_t at = 0; at < around.size(); ++at) {
            std::string text = around;
            text[at] = static_cast<char>(byte);
            for (const CodePage codePage : {W, J}) {
                if (codePage == J && byte >= 0x80) continue;  // no single byte there
                std::string expected;
                for (char c : text) expected += ansiLowerCase(std::string(1, c), codePage);
                ASSERT_EQ(shown(ansiLowerCase(text, codePage)), shown(expected))
                    << byte << " " << at;
            }
        }
    }
    EXPECT_TRUE(MemoryPlatform(J).isLeadByte(0x95));
    EXPECT_TRUE(MemoryPlatform(J).isLeadByte(0xFC));
    EXPECT_FALSE(MemoryPlatform(J).isLeadByte(0xA0));
    EXPECT_FALSE(MemoryPlatform(J).isLeadByte(0x80));
    EXPECT_FALSE(MemoryPlatform(W).isLeadByte(0x95));
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(isLeadByteIn(J, b), MemoryPlatform(J).isLeadByte(b)) << byte;
        EXPECT_FALSE(isLeadByteIn(W, b)) << byte;
        EXPECT_EQ(CodePageLeadBytes(J).isLeadByte(b), isLeadByteIn(J, b)) << byte;
        EXPECT_FALSE(CodePageLeadBytes(W).isLeadByte(b)) << byte;
    }
}

TEST(AnsiText, CharactersAndPartsNeverSplitADoubleByteCharacter) {
    struct Row {
        CodePage codePage;
        std::string text;
        std::vector<std::string> parts;  // splitAtBackslashes
        bool endsWithBackslash;
        std::size_t characters;
    };
    const Row rows[] = {
        {W, "", {""}, false, 0},
        {W, "C:\\", {"C:", ""}, true, 3},
        {W, "a\\\\b\\", {"a", "", "b", ""}, true, 5},
        {W, "\\\\", {"", "", ""}, true, 2},
        {W, kHyo, {"\x95", ""}, true, 2},
        {J, kHyo, {kHyo}, false, 1},
        {J, "C:\\" + kHyo + "\\d", {"C:", kHyo, "d"}, false, 6},
        {J, kHyo + "\\", {kHyo, ""}, true, 2},
        {J, "a\x81", {"a\x81"}, false, 2},  // a lead byte at the end stands alone
        {J, "\x81\\\\", {"\x81\\", ""}, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.codePage == J ? "932 " : "1252 ") + shown(row.text));
        EXPECT_EQ(splitAtBackslashes(row.text, row.codePage), row.parts);
        EXPECT_EQ(endsWithBackslash(row.text, row.codePage), row.endsWithBackslash);
        // The last real backslash stands before the last part.
        EXPECT_EQ(lastBackslashOf(row.text, row.codePage),
                  row.parts.size() > 1 ? row.text.size() - row.parts.back().size() - 1
                                       : std::string::npos);
        EXPECT_EQ(characterCountOf(row.text, row.codePage), row.characters);
        const std::vector<std::string> characters = charactersOf(row.text, row.codePage);
        EXPECT_EQ(characters.size(), row.characters);
        std::string joined;
        for (const std::string& character : characters) joined += character;
        EXPECT_EQ(joined, row.text);
    }
}

}  // namespace
}  // namespace setup
