// The file operations over the in-memory system: where an entry lands once
// the system has normalized it, in a single-byte and in the Japanese code page.
#include "files/file_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "support/shown_bytes.h"

namespace setup {
namespace {

// Where an entry lands below C:\Tavik\PlugIns\ as the in-memory system
// normalizes it.
TEST(FileOperations, PlaceOfAnEntryBelowAFolder) {
    const std::string folder = "C:\\Tavik\\PlugIns\\";
    struct Row {
        std::string entry;
        EntryPlace place;
        CodePage codePage = CodePage::Western;
    };
    const Row rows[] = {
        {"a.dll", EntryPlace::Inside},
        {"sub\\b.dat", EntryPlace::Inside},
        {"a..b.dll", EntryPlace::Inside},
        {"sub/b.dat", EntryPlace::Inside},
        {"..\\PlugIns\\a.dll", EntryPlace::Inside},
        {"sub\\", EntryPlace::Inside},
        {"con\\a.dll", EntryPlace::Inside},
        {"\x95\x5C", EntryPlace::Inside, CodePage::Japanese},
        // A device name after a trail byte 0x5C is no part of its own; after
        // a backslash of the Western code page it is.
        {"\x95\x5C"
         "CON",
         EntryPlace::Inside, CodePage::Japanese},
        {"\x95\x5C"
         "CON",
         EntryPlace::Nowhere},
        {"sub\\\x95", EntryPlace::Inside, CodePage::Japanese},
        {"", EntryPlace::Nowhere},
        {".", EntryPlace::Nowhere},
        {"sub\\..", EntryPlace::Nowhere},
        {"sub\\..\\", EntryPlace::Nowhere},
        {"...", EntryPlace::Nowhere},
        {"CON", EntryPlace::Nowhere},
        {"nul.txt", EntryPlace::Nowhere},
        {"sub\\COM1", EntryPlace::Nowhere},
        {"sub/lpt1.log", EntryPlace::Nowhere},
        {"..\\evil.dll", EntryPlace::Outside},
        {"..", EntryPlace::Outside},
        {"sub\\..\\..\\x", EntryPlace::Outside},
        {"..\\CON", EntryPlace::Outside},
        {"C:\\evil.dll", EntryPlace::Outside},
        {"C:evil.dll", EntryPlace::Outside},
        {"\\evil.dll", EntryPlace::Outside},
        {"/evil.dll", EntryPlace::Outside},
        {"\\\\server\\share\\x", EntryPlace::Outside},
        {"*.dll", EntryPlace::Outside},
        {"sub\\a?.dll", EntryPlace::Outside},
        {"*", EntryPlace::Outside},
        // A colon names a stream, wherever the normalized path would land.
        {":..x\\y\\..\\..\\a.dll", EntryPlace::Outside},
        {"a.dll:Zone.Identifier", EntryPlace::Outside},
        {"sub\\a:b\\c.dll", EntryPlace::Outside},
        {"CON:", EntryPlace::Outside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("entry " + shown(row.entry));
        MemoryPlatform platform(row.codePage);
        EXPECT_EQ(static_cast<int>(placeOfEntry(platform, folder, row.entry)),
                  static_cast<int>(row.place));
        EXPECT_EQ(staysInside(platform, folder, row.entry), row.place == EntryPlace::Inside);
    }
    // A walk's form, the folder's key made at its first entry and kept: the
    // same place for every row, in one walk over each code page's rows.
    for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
        MemoryPlatform platform(codePage);
        std::string keyMade;
        for (const Row& row : rows) {
            if (row.codePage != codePage) continue;
            SCOPED_TRACE("walk, entry " + shown(row.entry));
            EXPECT_EQ(static_cast<int>(placeOfEntry(platform, folder, row.entry, keyMade)),
                      static_cast<int>(row.place));
        }
        EXPECT_EQ(keyMade, "c:\\tavik\\plugins\\");
    }
    // A folder or path the system cannot normalize: refused.
    MemoryPlatform platform;
    LoggedPlatform logged(platform);
    logged.log().failCall(Operation::FullPath, 2);
    EXPECT_EQ(static_cast<int>(placeOfEntry(logged, folder, "a.dll")),
              static_cast<int>(EntryPlace::Outside));
    EXPECT_EQ(logged.log().injected().size(), 1u);
    // In a walk, a folder not normalized at one entry is asked again at the
    // next, as without the key made: the first entry is refused, the second
    // placed.
    MemoryPlatform machine;
    LoggedPlatform walked(machine);
    walked.log().failCall(Operation::FullPath, 1);
    std::string keyMade;
    EXPECT_EQ(static_cast<int>(placeOfEntry(walked, folder, "a.dll", keyMade)),
              static_cast<int>(EntryPlace::Outside));
    EXPECT_EQ(keyMade, "");
    EXPECT_EQ(static_cast<int>(placeOfEntry(walked, folder, "b.dll", keyMade)),
              static_cast<int>(EntryPlace::Inside));
    EXPECT_EQ(keyMade, "c:\\tavik\\plugins\\");
    EXPECT_EQ(walked.log().injected().size(), 1u);
}

}  // namespace
}  // namespace setup
