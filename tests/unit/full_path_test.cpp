// GetFullPathNameA's rules (platform/full_path), each row checked twice: the
// rule alone and MemoryPlatform::fullPath, which must agree. The expected
// values are what Wine 8 gave for the same calls.
#include "memory/full_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "memory/memory_platform.h"
#include "support/shown_bytes.h"

namespace setup {
namespace {

// 表 is 0x95 0x5C in Shift_JIS: its second byte is a backslash.
const std::string kHyo = "\x95\x5C";

const CodePage W = CodePage::Western;
const CodePage J = CodePage::Japanese;

struct PathRow {
    CodePage codePage;
    std::string path;
    std::optional<std::string> full;
};

TEST(FullPath, FullPathNormalizesLikeGetFullPathName) {
    const PathRow rows[] = {
        {W, "", std::nullopt},
        {W, "C:\\", "C:\\"},
        {W, "C:", "C:\\Work\\"},
        {W, "C:a.txt", "C:\\Work\\a.txt"},
        {W, "c:a.txt", "C:\\Work\\a.txt"},
        {W, "D:", "D:\\"},
        {W, "D:x", "D:\\x"},
        {W, "\\a", "C:\\a"},
        {W, "\\", "C:\\"},
        {W, "a/b", "C:\\Work\\a\\b"},
        {W, ".", "C:\\Work"},
        {W, "..", "C:\\"},
        {W, "..\\..\\x", "C:\\x"},
        {W, "C:..", "C:\\"},
        {W, "a\\.\\b", "C:\\Work\\a\\b"},
        {W, "C:\\a\\\\b", "C:\\a\\b"},
        {W, "C:\\\\", "C:\\"},
        {W, "C:/a//b/", "C:\\a\\b\\"},
        {W, "C:\\a\\", "C:\\a\\"},
        {W, "C:\\a\\..\\..\\b", "C:\\b"},
        {W, "C:\\a\\.", "C:\\a"},
        {W, "C:\\a\\.\\", "C:\\a\\"},
        {W, "C:\\a.", "C:\\a"},
        {W, "C:\\a. ", "C:\\a"},
        {W, "C:\\a .", "C:\\a"},
        {W, "C:\\a\\...", "C:\\a\\"},
        {W, "C:\\a\\...\\b", "C:\\a\\...\\b"},
        {W, "C:\\a b \\c", "C:\\a b \\c"},
        {W, " C:\\a", "C:\\Work\\ C:\\a"},
        {W, "x:\\y", "x:\\y"},
        {W, "\\\\", "\\\\"},
        {W, "\\\\server\\share\\..\\x", "\\\\server\\share\\x"},
        // Device names in any case, with an extension or blanks; near misses stay names.
        {W, "C:\\a\\cOn", "\\\\.\\cOn"},
        {W, "C:\\a\\LpT9.x", "\\\\.\\LpT9"},
        {W, "C:\\a\\Aux  .txt", "\\\\.\\Aux"},
        {W, "C:\\a\\com0", "C:\\a\\com0"},
        {W, "C:\\a\\nulx", "C:\\a\\nulx"},
        {W, "C:\\a\\prn9", "C:\\a\\prn9"},
        {W, "C:\\a\\con\\b", "C:\\a\\con\\b"},
        // 0x5C after 0x95 is a separator in 1252, a trail byte in 932.
        {W, "C:\\" + kHyo + "\\d", "C:\\\x95\\d"},
        {J, "C:\\" + kHyo + "\\d", "C:\\" + kHyo + "\\d"},
        {J, "C:\\" + kHyo, "C:\\" + kHyo},
        {J, "C:\\a\\" + kHyo + "\\.", "C:\\a\\" + kHyo},
        {J, "C:\\" + kHyo + "\\..\\x", "C:\\x"},
        {J, "C:/" + kHyo + "/y", "C:\\" + kHyo + "\\y"},
        // The pair's 0x5C after a long run of ASCII, at and past eight bytes in.
        {J, "C:\\abcdefgh" + kHyo + "\\.", "C:\\abcdefgh" + kHyo},
        {J, "C:\\abcdefgh\\ijklmnop" + kHyo + "\\..\\x", "C:\\abcdefgh\\x"},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE((row.codePage == J ? "932 " : "1252 ") + shown(row.path));
        MemoryPlatform platform(row.codePage);
        EXPECT_EQ(shown(platform.fullPath(row.path)), shown(row.full));
        EXPECT_EQ(shown(fullPathOf(row.path, PathStyle{"C:\\Work\\", row.codePage})),
                  shown(row.full))
            << "the rule alone, with the platform's current folder";
    }
}

TEST(FullPath, CurrentFolderOnAnotherDrive) {
    const PathRow rows[] = {
        {W, "x", "D:\\Other\\x"}, {W, "\\x", "D:\\x"},      {W, "C:x", "C:\\x"},
        {W, "C:", "C:\\"},        {W, "d:", "D:\\Other\\"},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE(shown(row.path));
        MemoryPlatform platform;
        platform.setCurrentFolder("D:/Other");
        EXPECT_EQ(shown(platform.fullPath(row.path)), shown(row.full));
        EXPECT_EQ(shown(fullPathOf(row.path, PathStyle{"D:\\Other\\", W})), shown(row.full));
    }
}

// MAX_PATH: at most 260 characters in and 259 out, a double-byte character
// counting once; the normalization alone knows no limit.
TEST(FullPath, LongPathsFailByCharactersNotBytes) {
    std::string dots;
    for (int i = 0; i < 128; ++i) dots += ".\\";
    std::string hyos;
    for (int i = 0; i < 256; ++i) hyos += kHyo;
    const PathRow rows[] = {
        {W, "C:\\" + std::string(256, 'a'), "C:\\" + std::string(256, 'a')},
        {W, "C:\\" + std::string(257, 'a'), std::nullopt},                // 260 out
        {W, "C:\\b\\" + dots.substr(2), "C:\\b\\"},                       // 259 in
        {W, "C:\\b\\" + dots, std::nullopt},                              // 261 in, 5 out
        {J, "C:\\" + hyos, "C:\\" + hyos},                                // 259 characters
        {J, "C:\\" + hyos + kHyo, std::nullopt},                          // 260 characters
        {W, "C:\\" + hyos.substr(0, 258), std::nullopt},                  // 261 characters in 1252
        {J, "C:\\" + hyos.substr(0, 258), "C:\\" + hyos.substr(0, 258)},  // 132 in 932
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE((row.codePage == J ? "932, " : "1252, ") + std::to_string(row.path.size()) +
                     " bytes");
        const PathStyle style{"C:\\Work\\", row.codePage};
        EXPECT_EQ(shown(fullPathOf(row.path, style)), shown(row.full));
        EXPECT_EQ(shown(MemoryPlatform(row.codePage).fullPath(row.path)), shown(row.full));
        EXPECT_TRUE(normalizedPath(row.path, style)) << "no limit before the length check";
    }
}

}  // namespace
}  // namespace setup
