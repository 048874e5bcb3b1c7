// The shared text and path rules, as tables, in a single-byte and in the
// Japanese code page.
#include "common/text_rules.h"

#include <gtest/gtest.h>

#include "support/code_pages.h"
#include "support/shown_bytes.h"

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
        EXPECT_EQ(shown(addTrailingDelimiter(row.text, kJapaneseCodePage)),
                  shown(row.addedJapanese));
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
        {"JPN", "jpn"},
        {"jPn", "jpn"},
        {"[JPX]@", "[jpx]@"},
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

TEST(TextRules, JoinedKeepsEveryByteOfEveryPieceInOrder) {
    const std::string withZero("a\0b", 3);
    struct Row {
        std::initializer_list<std::string_view> pieces;
        std::string expected;
    };
    const Row rows[] = {
        {{}, ""},
        {{"", ""}, ""},
        {{"C:\\"}, "C:\\"},
        {{"C:\\Tavik\\", "", "setup.exe"}, "C:\\Tavik\\setup.exe"},
        {{"C:\\a\\", "\\", "\\b"}, "C:\\a\\\\\\b"},
        {{"\"", kHyo, "\" u"}, "\"" + kHyo + "\" u"},
        {{withZero, withZero}, withZero + withZero},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.expected));
        EXPECT_EQ(shown(joined(row.pieces)), shown(row.expected));
    }
}

TEST(TextRules, WildcardsAreStarAndQuestionMark) {
    const std::pair<std::string, bool> rows[] = {
        {"", false},
        {"a.dll", false},
        {"*.dll", true},
        {"a.dl?", true},
        {"sub\\*\\a", true},
        {"C:\\x\\a.dll", false},
        {"\x83\x5C", false},
        // 0x3F and 0x2A are never trail bytes: a question mark after a lead byte is one.
        {"\x83?", true},
    };
    for (const auto& [text, wildcard] : rows) {
        SCOPED_TRACE("text " + shown(text));
        EXPECT_EQ(hasWildcard(text), wildcard);
    }
}

TEST(TextRules, BackslashesOfTheirOwnOnly) {
    struct Row {
        std::string text;
        bool western;
        bool japanese;
    };
    const Row rows[] = {
        {"", false, false},
        {"Key", false, false},
        {"a\\b", true, true},
        {"\\", true, true},
        {"key\\", true, true},
        {"a/b", false, false},
        // 表 is 0x95 0x5C: one character in code page 932, two in 1252.
        {"\x95\x5C", true, false},
        {"\x95\x5C\\", true, true},
        // A lead byte at the very end stands alone.
        {"a\x95", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("text " + shown(row.text));
        EXPECT_EQ(hasBackslash(row.text, kWesternCodePage), row.western);
        EXPECT_EQ(hasBackslash(row.text, kJapaneseCodePage), row.japanese);
    }
}

TEST(TextRules, DeviceNamesInAnyCaseAndWithAnExtension) {
    const std::pair<std::string, bool> rows[] = {
        {"CON", true},      {"con", true},     {"Nul", true},        {"AUX", true},
        {"PRN", true},      {"COM1", true},    {"com9", true},       {"LPT1", true},
        {"lpt9", true},     {"con.txt", true}, {"NUL.tar.gz", true}, {"CON ", true},
        {"con .txt", true}, {"con:", true},    {"", false},          {"CONX", false},
        {"XCON", false},    {"COM0", false},   {"COM10", false},     {"LPT", false},
        {"a.con", false},   {".con", false},   {"C0N", false},       {"con\x83", false},
    };
    for (const auto& [name, device] : rows) {
        SCOPED_TRACE("name " + shown(name));
        EXPECT_EQ(isDeviceName(name), device);
    }
}

TEST(TextRules, AbsolutePathsHaveADriveAndARootOrAreUncNames) {
    struct Row {
        std::string path;
        bool japanese;
        bool western;
    };
    const Row rows[] = {
        {"C:\\", true, true},
        {"C:\\Tavik\\", true, true},
        {"c:/Tavik/", true, true},
        {"Z:\\x", true, true},
        {"\\\\server\\share\\", true, true},
        {"\\\\server\\share", true, true},
        {"//server/share/x", true, true},
        {"", false, false},
        {"\\", false, false},
        {"\\Tavik\\", false, false},
        {"/Tavik/", false, false},
        {"C:", false, false},
        {"D:TavikData", false, false},
        {"Tavik\\", false, false},
        {"..\\Tavik\\", false, false},
        {"1:\\x", false, false},
        {" C:\\x", false, false},
        {"\"C:\\", false, false},
        {"\\\\", false, false},
        {"\\\\server", false, false},
        {"\\\\server\\", false, false},
        {"\\\\\\share\\", false, false},
        // A server named 表 (0x95 0x5C): in code page 932 the first has no share
        // and the second has the share "x"; in 1252 the 0x5C is a delimiter.
        {"\\\\\x95\x5C"
         "x",
         false, true},
        {"\\\\\x95\x5C\\x", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("path " + shown(row.path));
        EXPECT_EQ(isAbsolutePath(row.path, kJapaneseCodePage), row.japanese);
        EXPECT_EQ(isAbsolutePath(row.path, kWesternCodePage), row.western);
    }
}

TEST(TextRules, InsideAPluginFolderMeansAFolderPartNamedPlugins) {
    struct Row {
        std::string path;  // normalized, in lower case
        bool japanese;
        bool western;
    };
    const Row rows[] = {
        {"c:\\tavik\\plugins\\a.dll", true, true},
        {"c:\\tavik\\plugins\\sub\\a.dll", true, true},
        {"c:\\plugins\\a.dll", true, true},
        {"d:\\data\\plugins\\plugins", true, true},
        {"\\\\server\\share\\plugins\\a.dll", true, true},
        {"c:\\tavik\\plugins", false, false},
        {"c:\\tavik\\plugins\\", false, false},
        {"c:\\tavik\\plugins\\sub\\", false, false},
        {"c:\\tavik\\tavik.exe", false, false},
        {"c:\\myplugins\\a.dll", false, false},
        {"c:\\plugins.old\\a.dll", false, false},
        {"c:\\plugins \\a.dll", false, false},
        {"c:\\tavik\\plugins\\..\\tavik.exe", false, false},
        {"c:\\tavik\\plugins\\.\\a.dll", false, false},
        {"plugins", false, false},
        {"", false, false},
        {"c:\\", false, false},
        // ソ is 0x83 0x5C: one character in code page 932, a delimiter in 1252.
        {"c:\\x\\\x83\x5Cplugins\\a.dll", false, true},
        {"c:\\plugins\\\x83\x5C", true, false},
        {"c:\\x\\plugins\\\x83\x5C"
         "a.dll",
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("path " + shown(row.path));
        EXPECT_EQ(liesInPluginFolder(row.path, kJapaneseCodePage), row.japanese);
        EXPECT_EQ(liesInPluginFolder(row.path, kWesternCodePage), row.western);
    }
}

TEST(TextRules, PluginFolderNameIsTheLastPart) {
    struct Row {
        std::string folder;  // in lower case
        bool japanese;
        bool western;
    };
    const Row rows[] = {
        {"c:\\tavik\\plugins\\", true, true},
        {"c:\\tavik\\plugins", true, true},
        {"plugins", true, true},
        {"c:\\tavik\\plugins\\sub\\", false, false},
        {"c:\\tavik\\", false, false},
        {"c:\\plugins\\\\", false, false},
        {"c:\\myplugins\\", false, false},
        {"", false, false},
        {"\\", false, false},
        {"c:\\\x83\x5Cplugins\\", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("folder " + shown(row.folder));
        EXPECT_EQ(isPluginFolderName(row.folder, kJapaneseCodePage), row.japanese);
        EXPECT_EQ(isPluginFolderName(row.folder, kWesternCodePage), row.western);
    }
}

}  // namespace
}  // namespace setup
