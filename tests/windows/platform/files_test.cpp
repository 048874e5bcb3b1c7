// The file and folder operations of the Win32 platform against the real file
// system, in a scratch folder: attributes, search and its DOS stamps, copy,
// delete, folders, full paths, the desktop folder, and the shared existence
// rules over the real platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text_rules.h"
#include "files/file_operations.h"
#include "scratch.h"

namespace setup::platform_tests {
namespace {

TEST(Files, CopyReplacesDeleteRemovesAndMissingPathsFail) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::string source = scratch / "source.dll";
    const std::string target = scratch / "target.dll";
    ASSERT_TRUE(writeBytes(source, "new bytes"));

    EXPECT_EQ(platform.attributes(target), std::nullopt);
    EXPECT_EQ(platform.findFile(target), std::nullopt);
    EXPECT_TRUE(platform.copyFile(source, target));
    EXPECT_EQ(readBytes(target), "new bytes");

    ASSERT_TRUE(writeBytes(target, "old bytes, longer than the new ones"));
    EXPECT_TRUE(platform.copyFile(source, target));
    EXPECT_EQ(readBytes(target), "new bytes");
    EXPECT_EQ(readBytes(source), "new bytes");

    EXPECT_FALSE(platform.copyFile(scratch / "absent.dll", target));
    EXPECT_FALSE(platform.copyFile(source, scratch / "no folder\\target.dll"));

    std::optional<std::uint32_t> found = platform.attributes(target);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found & kAttributeDirectory, 0u);

    EXPECT_TRUE(platform.deleteFile(target));
    EXPECT_EQ(platform.attributes(target), std::nullopt);
    EXPECT_FALSE(platform.deleteFile(target));
}

// A file another process holds open without sharing: the failures of the
// copy over it, its deletion and a profile write into it say "in use"; other
// failures do not.
TEST(Files, FailuresOverAFileHeldOpenSayInUse) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::string source = scratch / "source.dll";
    const std::string held = scratch / "held.inf";
    ASSERT_TRUE(writeBytes(source, "new bytes"));
    ASSERT_TRUE(writeBytes(held, "[General]\r\nName=P\r\n"));
    HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const FileResult copied = platform.copyFile(source, held);
    const FileResult deleted = platform.deleteFile(held);
    const FileResult written = platform.writeProfileString("DelFiles", "0", "x", held);
    CloseHandle(handle);
    EXPECT_FALSE(copied.done);
    EXPECT_TRUE(copied.inUse);
    EXPECT_FALSE(deleted.done);
    EXPECT_TRUE(deleted.inUse);
    EXPECT_FALSE(written.done);
    EXPECT_TRUE(written.inUse);
    EXPECT_EQ(readBytes(held), "[General]\r\nName=P\r\n");

    const FileResult missing = platform.copyFile(scratch / "absent.dll", scratch / "t.dll");
    EXPECT_FALSE(missing.done);
    EXPECT_FALSE(missing.inUse);
    const FileResult gone = platform.deleteFile(scratch / "absent.dll");
    EXPECT_FALSE(gone.done);
    EXPECT_FALSE(gone.inUse);
    EXPECT_TRUE(platform.deleteFile(held).done);
}

// Installed copies lose their Zone.Identifier stream. Wine and FAT volumes
// have no streams: there the deletion fails and leaves the file as it was.
TEST(Files, RemovingTheMarkOfTheWebKeepsTheFileWhereStreamsDoNotExist) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::string file = scratch / "marked.dll";
    ASSERT_TRUE(writeBytes(file, "MZ marked"));
    const std::string stream = file + ":Zone.Identifier";
    HANDLE mark = CreateFileA(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    const bool streams = mark != INVALID_HANDLE_VALUE;
    if (streams) {
        DWORD written = 0;
        WriteFile(mark, "[ZoneTransfer]\r\nZoneId=3\r\n", 26, &written, nullptr);
        CloseHandle(mark);
    }
    removeMarkOfTheWeb(platform, file);
    EXPECT_EQ(readBytes(file), "MZ marked");
    EXPECT_EQ(platform.findFile(stream), std::nullopt) << "the mark is gone where it was";
    // Nothing else appeared or went in the folder.
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((scratch / "*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
        if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..")
            names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::string>{"marked.dll"})
        << (streams ? "streams" : "no streams");
}

TEST(Files, CreatesOneFolderLevelAndRemovesOnlyEmptyFolders) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::string folder = scratch / "PlugIns";

    EXPECT_FALSE(platform.createFolder(scratch / "a\\b"));
    EXPECT_EQ(platform.attributes(scratch / "a"), std::nullopt);

    EXPECT_TRUE(platform.createFolder(folder));
    EXPECT_FALSE(platform.createFolder(folder));
    std::optional<std::uint32_t> found = platform.attributes(folder);
    ASSERT_TRUE(found.has_value());
    EXPECT_NE(*found & kAttributeDirectory, 0u);
    std::optional<FoundEntry> entry = platform.findFile(folder);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->isDirectory);
    EXPECT_TRUE(directoryExists(platform, folder));
    EXPECT_FALSE(fileExists(platform, folder));

    ASSERT_TRUE(writeBytes(folder + "\\inside.dll", "x"));
    platform.removeFolder(folder);
    EXPECT_TRUE(directoryExists(platform, folder));
    ASSERT_TRUE(platform.deleteFile(folder + "\\inside.dll"));
    platform.removeFolder(folder);
    EXPECT_FALSE(directoryExists(platform, folder));
}

TEST(Files, SetAttributesSetsAndClearsReadOnly) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::string file = scratch / "readme.txt";
    ASSERT_TRUE(writeBytes(file, "text"));

    EXPECT_TRUE(platform.setAttributes(file, kAttributeReadOnly));
    std::optional<std::uint32_t> found = platform.attributes(file);
    ASSERT_TRUE(found.has_value());
    EXPECT_NE(*found & kAttributeReadOnly, 0u);
    EXPECT_FALSE(platform.deleteFile(file));

    EXPECT_TRUE(platform.setAttributes(file, FILE_ATTRIBUTE_NORMAL));
    found = platform.attributes(file);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found & kAttributeReadOnly, 0u);
    EXPECT_TRUE(platform.deleteFile(file));
    EXPECT_FALSE(platform.setAttributes(file, FILE_ATTRIBUTE_NORMAL));
}

struct StampRow {
    SYSTEMTIME localTime;  // year, month, day of week, day, hour, minute, second, ms
    bool hasDosTime;
    std::uint16_t dosDate;
    std::uint16_t dosTime;
};

TEST(Files, SearchGivesTheLocalLastWriteTimeInDosFormOrNone) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::vector<StampRow> rows = {
        // DOS date: (year - 1980) << 9 | month << 5 | day.
        // DOS time: hour << 11 | minute << 5 | second / 2.
        {{2001, 2, 0, 3, 4, 5, 6, 0}, true, (21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3},
        {{1980, 1, 0, 1, 12, 0, 0, 0}, true, (0 << 9) | (1 << 5) | 1, 12 << 11},
        {{2107, 12, 0, 31, 23, 59, 58, 0},
         true,
         (127 << 9) | (12 << 5) | 31,
         (23 << 11) | (59 << 5) | 29},
        {{1975, 6, 0, 1, 12, 0, 0, 0}, false, 0, 0},
        {{1979, 12, 0, 31, 12, 0, 0, 0}, false, 0, 0},
        // Years after 2107 have no DOS form either, but Wine 8's
        // FileTimeToDosDateTime accepts them (the year wraps), so no row here.
    };
    for (const StampRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "local year " << row.localTime.wYear);
        const std::string file = scratch / "stamped.dll";
        ASSERT_TRUE(writeBytes(file, "x"));
        ASSERT_TRUE(stampLocalTime(file, row.localTime));

        std::optional<FoundEntry> entry = platform.findFile(file);
        ASSERT_TRUE(entry.has_value());
        EXPECT_FALSE(entry->isDirectory);
        EXPECT_EQ(entry->hasDosTime, row.hasDosTime);
        if (row.hasDosTime) {
            EXPECT_EQ(entry->dosDate, row.dosDate);
            EXPECT_EQ(entry->dosTime, row.dosTime);
        }
        // The shared rule: a file without a DOS time counts as missing.
        EXPECT_EQ(fileExists(platform, file), row.hasDosTime);
    }
    EXPECT_FALSE(fileExists(platform, scratch / "absent.dll"));
}

// A file of 4 GiB and more (sparse, so that it takes no room) is found
// with its whole size.
TEST(Files, SearchGivesSizesOfFourGibibytesAndMore) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    const std::string path = scratch / "large.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 9ll << 29;  // 4.5 GiB
    const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    ASSERT_TRUE(sized);
    const auto found = platform.findFile(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size, 9ull << 29);
}

TEST(Files, SearchTakesWildcardsAndGivesTheFirstMatch) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    ASSERT_TRUE(writeBytes(scratch / "only.dll", "x"));
    std::optional<FoundEntry> entry = platform.findFile(scratch / "*.dll");
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->isDirectory);
    EXPECT_EQ(platform.findFile(scratch / "*.exe"), std::nullopt);
}

TEST(Files, FullPathResolvesDotsAndForwardSlashes) {
    PlatformServices& platform = win32Platform();
    struct Row {
        std::string path;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"C:\\a\\PlugIns\\..\\evil.dll", "C:\\a\\evil.dll"},
        {"C:\\a\\PlugIns\\sub/../../y.dll", "C:\\a\\y.dll"},
        {"C:\\a\\PlugIns\\.\\x.dll", "C:\\a\\PlugIns\\x.dll"},
        {"C:\\a\\..\\..\\..\\z.dll", "C:\\z.dll"},
        {"C:/a/b\\c.dll", "C:\\a\\b\\c.dll"},
    };
    // Wine's GetFullPathNameA gives nothing for names or results longer than
    // MAX_PATH, so the second, larger call cannot be reached here.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(platform.fullPath(row.path), row.expected);
    }
}

TEST(Files, DesktopFolderIsAnExistingFolderNamedDesktop) {
    PlatformServices& platform = win32Platform();
    std::optional<std::string> desktop = platform.desktopFolder();
    ASSERT_TRUE(desktop.has_value());
    EXPECT_TRUE(directoryExists(platform, *desktop)) << *desktop;
    EXPECT_EQ(asciiLowerCase(fileNamePart(*desktop, platform)), "desktop") << *desktop;
}

}  // namespace
}  // namespace setup::platform_tests
