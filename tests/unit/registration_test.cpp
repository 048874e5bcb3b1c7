// The host-folder copies, the uninstall command and the uninstall entry.
#include "registration/registration.h"

#include <gtest/gtest.h>

#include "driver/command_line.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"

namespace setup {
namespace {

// The entry keeps views: the texts given must outlive it (literals do).
UninstallEntry entryOf(std::string_view key, std::string_view name, std::string_view command) {
    // Version, publisher and placedBytes stay at their defaults, so a test sets just what it
    // checks; an entry without a version or publisher gets no DisplayVersion or Publisher value.
    UninstallEntry entry;
    entry.key = key;
    entry.name = name;
    entry.command = command;
    // The program path comes back as DisplayIcon with ",0" appended, the plug-in folder as
    // InstallLocation with its closing backslash kept.
    entry.hostProgram = "C:\\T\\tavik.exe";
    entry.pluginFolder = "C:\\T\\PlugIns\\";
    return entry;
}

// The last part must equal the key name given to entryOf, which registerUninstallEntry puts below
// the Uninstall key.
constexpr char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyKey";

// Gives the four bytes of a REG_DWORD as the registry stores them, lowest byte first: 10241 is
// 0x2801 and becomes 01 28 00 00. The cast keeps the low eight bits, so no mask is needed.
std::string dword(std::uint32_t number) {
    std::string bytes;
    for (unsigned shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(number >> shift);
    return bytes;
}

// Every value of the entry with its type, as Apps & Features and winget read them.
TEST(Registration, EntryShowsVersionPublisherIconLocationSizeDateAndNoModify) {
    MemoryPlatform platform;
    // The clock is fixed because InstallDate is taken from it; month and day must be padded to two
    // digits, 0307.
    platform.setClock(FileTime{2026, 3, 7});
    UninstallEntry entry = entryOf("MyKey", "P", "cmd");
    entry.version = "1.2.0";
    entry.publisher = "Kestrava \x83\x76";
    // 5000 / 1024 is about 4.88, so EstimatedSize, counted in KiB, must be 5 after rounding up.
    entry.placedBytes = 5000;
    registerUninstallEntry(platform, entry);
    struct Value {
        const char* name;
        std::uint32_t type;
        std::string bytes;
    };
    // Type 1 is REG_SZ and type 4 is REG_DWORD. The terminating zero is part of the stored text.
    // It is appended as a char, because a "\0" inside a literal would be lost when the string is
    // built from a const char pointer.
    const Value expected[] = {
        {"DisplayName", 1, std::string("P") + '\0'},
        {"UninstallString", 1, std::string("cmd") + '\0'},
        {"DisplayVersion", 1, std::string("1.2.0") + '\0'},
        {"Publisher", 1, std::string("Kestrava \x83\x76") + '\0'},
        {"DisplayIcon", 1, std::string("C:\\T\\tavik.exe,0") + '\0'},
        {"InstallLocation", 1, std::string("C:\\T\\PlugIns\\") + '\0'},
        {"EstimatedSize", 4, dword(5)},
        {"InstallDate", 1, std::string("20260307") + '\0'},
        {"NoModify", 4, dword(1)},
        {"NoRepair", 4, dword(1)},
    };
    for (const Value& value : expected) {
        SCOPED_TRACE(value.name);
        const auto stored =
            platform.registryValue(RegistryRoot::LocalMachine, kEntryKey, value.name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, value.type);
        EXPECT_EQ(stored->bytes, value.bytes);
    }
}

TEST(Registration, BlankVersionAndPublisherAreNotWrittenAndSizeRoundsUp) {
    struct Row {
        std::uint64_t bytes;
        std::uint32_t kibibytes;
    };
    // Summed in 64 bits, at most the largest REG_DWORD.
    const Row rows[] = {{0, 0},
                        {1, 1},
                        {1024, 1},
                        {1025, 2},
                        {10u * 1024 * 1024 + 1, 10241},
                        {9ull << 29, 4718592},  // 4.5 GiB
                        {0xFFFFFFFFull * 1024, 0xFFFFFFFFu},
                        {0xFFFFFFFFull * 1024 + 1, 0xFFFFFFFFu},
                        {~0ull, 0xFFFFFFFFu}};
    // 1025 bytes already take a second KiB, and 4.5 GiB would come out as 524288 if the sum were
    // cut to 32 bits first. For ~0ull, adding 1023 before dividing would wrap to 1022 and give 0,
    // so the rounding must not rely on that sum.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        MemoryPlatform platform;
        UninstallEntry entry = entryOf("MyKey", "P", "cmd");
        entry.placedBytes = row.bytes;
        registerUninstallEntry(platform, entry);
        EXPECT_FALSE(
            platform.registryValue(RegistryRoot::LocalMachine, kEntryKey, "DisplayVersion"));
        EXPECT_FALSE(platform.registryValue(RegistryRoot::LocalMachine, kEntryKey, "Publisher"));
        const auto size =
            platform.registryValue(RegistryRoot::LocalMachine, kEntryKey, "EstimatedSize");
        ASSERT_TRUE(size);
        EXPECT_EQ(size->bytes, dword(row.kibibytes));
    }
}

// An update whose description file no longer gives Version or Publisher
// takes the earlier version's values away; the rest of the entry is written anew.
TEST(Registration, UpdateDeletesTheValuesTheNewVersionNoLongerGives) {
    MemoryPlatform platform;
    UninstallEntry first = entryOf("MyKey", "P", "cmd");
    first.version = "1.0";
    first.publisher = "Kestrava";
    registerUninstallEntry(platform, first);
    // Same key, but no version or publisher: writing just the values given would leave "1.0" and
    // "Kestrava" beside the new name P2.
    registerUninstallEntry(platform, entryOf("MyKey", "P2", "cmd"));
    EXPECT_FALSE(platform.registryValue(RegistryRoot::LocalMachine, kEntryKey, "DisplayVersion"));
    EXPECT_FALSE(platform.registryValue(RegistryRoot::LocalMachine, kEntryKey, "Publisher"));
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, kEntryKey, "DisplayName"), "P2");
    // The first registration gives both values, so the two deletions expected below, in this
    // order, come from the second.
    std::vector<std::string> deleted;
    for (const Change& change : platform.changes()) {
        if (change.kind == ChangeKind::RegistryValueDeleted) deleted.push_back(change.valueName);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"DisplayVersion", "Publisher"}));
}

TEST(Registration, UninstallCommandSplitsBackIntoBaseNameAndU) {
    struct Row {
        std::string hostFolder, program, base, command;
    };
    const Row rows[] = {
        {"C:\\Tavik\\", "D:\\Src\\setup.exe", "myplugin",
         "\"C:\\Tavik\\setup.exe\" \"myplugin\" u"},
        {"C:\\Program Files\\Tavik\\", "D:\\Src\\Setup_1.EXE", "My Plugin",
         "\"C:\\Program Files\\Tavik\\Setup_1.EXE\" \"My Plugin\" u"},
        // A base name with a subfolder part goes in whole.
        {"C:\\T\\", "D:\\setup.exe", "sub\\myplugin", "\"C:\\T\\setup.exe\" \"sub\\myplugin\" u"},
    };
    // The program's source folder is dropped and its file name, case kept, goes behind the host
    // folder: D:\Src\Setup_1.EXE becomes C:\Program Files\Tavik\Setup_1.EXE.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        MemoryPlatform platform;
        const std::string command =
            uninstallCommand(platform, row.hostFolder, row.program, row.base);
        EXPECT_EQ(command, row.command);
        // The round trip shows why both names are quoted: "Program Files" and "My Plugin" hold
        // spaces, and unquoted they would split into more than three tokens.
        const std::vector<std::string> tokens = splitCommandLine(command);
        ASSERT_EQ(tokens.size(), 3u);
        EXPECT_EQ(tokens[1], row.base);
        EXPECT_EQ(tokens[2], "u");
    }
}

TEST(Registration, EntryIsWrittenAndDeletedUnderTheUninstallKey) {
    MemoryPlatform platform(CodePage::Japanese);
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyKey";
    const std::string japaneseName = "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93";  // プラグイン
    registerUninstallEntry(platform,
                           entryOf("MyKey", japaneseName, "\"C:\\T\\setup.exe\" \"p\" u"));
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "DisplayName"), japaneseName);
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "UninstallString"),
              "\"C:\\T\\setup.exe\" \"p\" u");
    // Takes the entry's key name, not the full path. The key goes with its values, while the
    // Uninstall key above it, shared with other programs, must stay.
    removeUninstallEntry(platform, "MyKey");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key));
    EXPECT_TRUE(platform.registryKeyExists(
        RegistryRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

TEST(Registration, EntryStaysInTheProgramsOwnViewOn64BitWindows) {
    MemoryPlatform platform;
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyKey";
    registerUninstallEntry(platform, entryOf("MyKey", "P", "\"C:\\T\\setup.exe\" \"p\" u"));
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "DisplayName"), "P");
    // On 64-bit Windows the HKLM Software key of a 32-bit program is redirected to
    // Software\WOW6432Node. The plain path therefore finds the entry in the default view, while
    // the 64-bit view has it below the redirected path.
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key, RegistryView::Bits64));
    const std::string redirected =
        "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyKey";
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, redirected, "DisplayName",
                                    RegistryView::Bits64),
              "P");
    // A 64-bit program's entry of the same name is not the program's to delete.
    platform.setRegistryText(RegistryRoot::LocalMachine, key, "DisplayName", "Other", true,
                             RegistryView::Bits64);
    // Both views now hold a MyKey, so a deletion in the wrong view would take "Other" away and
    // leave the program's own entry behind.
    removeUninstallEntry(platform, "MyKey");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key));
    EXPECT_EQ(
        platform.registryText(RegistryRoot::LocalMachine, key, "DisplayName", RegistryView::Bits64),
        "Other");
}

TEST(Registration, HostFolderCopiesStopAtTheFirstFailure) {
    struct Row {
        const char* what;
        // Counts CopyFile calls from 1. The description file is copied first, so 1 fails that
        // copy; 2 fails the program's, and the description copy already made stays.
        std::size_t failingCopy;  // 0: none
        bool result;
        bool descriptionCopied;
        bool programCopied;
    };
    const Row rows[] = {
        {"both copied", 0, true, true, true},
        {"description copy fails", 1, false, false, false},
        {"program copy fails", 2, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        platform.addFile("D:\\Src\\myplugin.inf", "[General]");
        platform.addFile("D:\\Src\\setup.exe", "MZ");
        // Windows copies a file's attributes along with it, so a read-only source would give a
        // read-only copy that could not be deleted or copied over later. The last check of the
        // loop wants the bit cleared.
        platform.setReadOnly("D:\\Src\\setup.exe");
        platform.addFolder("C:\\Tavik");
        LoggedPlatform logged(platform);
        if (row.failingCopy != 0) logged.log().failCall(Operation::CopyFile, row.failingCopy);
        EXPECT_EQ(copyIntoHostFolder(logged, "D:\\Src\\myplugin.inf", "D:\\Src\\setup.exe",
                                     "C:\\Tavik\\"),
                  row.result);
        EXPECT_EQ(platform.fileExists("C:\\Tavik\\myplugin.inf"), row.descriptionCopied);
        EXPECT_EQ(platform.fileExists("C:\\Tavik\\setup.exe"), row.programCopied);
        if (row.programCopied) {
            EXPECT_EQ(*platform.attributesOf("C:\\Tavik\\setup.exe") & kAttributeReadOnly, 0u);
        }
    }
}

}  // namespace
}  // namespace setup
