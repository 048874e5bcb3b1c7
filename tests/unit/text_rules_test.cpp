// The shared text and path rules, as tables, in a single-byte and in the
// Japanese code page.
#include "common/text_rules.h"

#include <gtest/gtest.h>

#include "support/shown_bytes.h"

#include "support/code_pages.h"

namespace setup {
namespace {

// 表 is 0x95 0x5C in Shift_JIS; ソ is 0x83 0x5C.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

struct PathRow {
    std::string path;
    std::string folderJapanese;
    std::string fileJapanese;
    std::string folderWestern;
    std::string fileWestern;
};

TEST(TextRules, FolderAndFileNamePartsInBothCodePages) {
    const PathRow rows[] = {
        {"", "", "", "", ""},
        {"C:\\", "C:\\", "", "C:\\", ""},
        {"C:", "C:", "", "C:", ""},
        {"C:a.txt", "C:", "a.txt", "C:", "a.txt"},
        {"plain.inf", "", "plain.inf", "", "plain.inf"},
        {"C:\\Tavik\\setup.exe", "C:\\Tavik\\", "setup.exe", "C:\\Tavik\\", "setup.exe"},
        {"C:\\Tavik\\", "C:\\Tavik\\", "", "C:\\Tavik\\", ""},
        {"C:\\a\\\\b.dll", "C:\\a\\\\", "b.dll", "C:\\a\\\\", "b.dll"},
        {"\\\\server\\share\\x", "\\\\server\\share\\", "x", "\\\\server\\share\\", "x"},
        // A folder named 表: its 0x5C is a trail byte in code page 932 only.
        {"C:\\" + kHyo + "\\a.txt", "C:\\" + kHyo + "\\", "a.txt", "C:\\" + kHyo + "\\", "a.txt"},
        {"C:\\" + kHyo + "a.txt", "C:\\", kHyo + "a.txt", "C:\\\x95\\", "a.txt"},
        {"C:\\d\\" + kSo, "C:\\d\\", kSo, "C:\\d\\\x83\\", ""},
        // A lone lead byte at the very end is a character of its own.
        {"C:\\x\x83", "C:\\", "x\x83", "C:\\", "x\x83"},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE("path " + shown(row.path));
        EXPECT_EQ(shown(folderPart(row.path, kJapaneseCodePage)), shown(row.folderJapanese));
        EXPECT_EQ(shown(fileNamePart(row.path, kJapaneseCodePage)), shown(row.fileJapanese));
        EXPECT_EQ(shown(folderPart(row.path, kWesternCodePage)), shown(row.folderWestern));
        EXPECT_EQ(shown(fileNamePart(row.path, kWesternCodePage)), shown(row.fileWestern));
    }
}

struct DelimiterRow {
    std::string text;
    std::string addedJapanese;
    std::string removedJapanese;
    std::string addedWestern;
    std::string removedWestern;
};

TEST(TextRules, TrailingDelimiterInBothCodePages) {
    const DelimiterRow rows[] = {
        {"", "\\", "", "\\", ""},
        {"\\", "\\", "", "\\", ""},
        {"C:\\", "C:\\", "C:", "C:\\", "C:"},
        {"D:\\TavikData", "D:\\TavikData\\", "D:\\TavikData", "D:\\TavikData\\", "D:\\TavikData"},
        {"D:\\Data\\\\", "D:\\Data\\\\", "D:\\Data\\", "D:\\Data\\\\", "D:\\Data\\"},
        {"D:\\" + kHyo, "D:\\" + kHyo + "\\", "D:\\" + kHyo, "D:\\" + kHyo, "D:\\\x95"},
        {"D:\\" + kHyo + "\\", "D:\\" + kHyo + "\\", "D:\\" + kHyo, "D:\\" + kHyo + "\\",
         "D:\\" + kHyo},
    };
    for (const DelimiterRow& row : rows) {
        SCOPED_TRACE("text " + shown(row.text));
        EXPECT_EQ(shown(addTrailingDelimiter(row.text, kJapaneseCodePage)), shown(row.addedJapanese));
        EXPECT_EQ(shown(removeTrailingDelimiter(row.text, kJapaneseCodePage)),
                  shown(row.removedJapanese));
        EXPECT_EQ(shown(addTrailingDelimiter(row.text, kWesternCodePage)), shown(row.addedWestern));
        EXPECT_EQ(shown(removeTrailingDelimiter(row.text, kWesternCodePage)),
                  shown(row.removedWestern));
    }
}

TEST(TextRules, TrimRemovesBytesUpToBlankComparedUnsigned) {
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"   ", ""},
        {" \t a b \r\n", "a b"},
        {std::string("\0x\0", 3), "x"},
        {"\x01\x1F\x20z\x7F", "z\x7F"},
        // Bytes above 127 are no blanks, even where a signed char is negative.
        {"\x83\x5C ", "\x83\x5C"},
        {" \xA0\x81\x40", "\xA0\x81\x40"},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE("text " + shown(text));
        EXPECT_EQ(shown(trim(text)), shown(expected));
    }
}

TEST(TextRules, AsciiLowerCaseChangesOnlyAToZ) {
    const std::pair<std::string, std::string> rows[] = {
        {"JPN", "jpn"},     {"jPn", "jpn"},   {"[JPX]@", "[jpx]@"},
        {"\xC4\xD6", "\xC4\xD6"},  // Ä and Ö in code page 1252 stay
        {"\x83\x41", "\x83\x61"},  // byte-wise: the rule knows no characters
        {"", ""},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE("text " + shown(text));
        EXPECT_EQ(shown(asciiLowerCase(text)), shown(expected));
    }
}

TEST(TextRules, DecimalKeysHaveNoLeadingZeros) {
    EXPECT_EQ(decimalKey(0), "0");
    EXPECT_EQ(decimalKey(7), "7");
    EXPECT_EQ(decimalKey(10), "10");
    EXPECT_EQ(decimalKey(4294967295u), "4294967295");
}

}  // namespace
}  // namespace setup
