// The host-folder copies, the uninstall command and the uninstall entry.
#include "registration/registration.h"

#include <gtest/gtest.h>

#include "driver/command_line.h"
#include "platform/memory_platform.h"

namespace setup {
namespace {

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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        MemoryPlatform platform;
        const std::string command =
            uninstallCommand(platform, row.hostFolder, row.program, row.base);
        EXPECT_EQ(command, row.command);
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
    registerUninstallEntry(platform, "MyKey", japaneseName, "\"C:\\T\\setup.exe\" \"p\" u");
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "DisplayName"), japaneseName);
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "UninstallString"),
              "\"C:\\T\\setup.exe\" \"p\" u");
    removeUninstallEntry(platform, "MyKey");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key));
    EXPECT_TRUE(platform.registryKeyExists(
        RegistryRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

TEST(Registration, EntryStaysInTheProgramsOwnViewOn64BitWindows) {
    MemoryPlatform platform;
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyKey";
    registerUninstallEntry(platform, "MyKey", "P", "\"C:\\T\\setup.exe\" \"p\" u");
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "DisplayName"), "P");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key, RegistryView::Bits64));
    const std::string redirected =
        "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyKey";
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, redirected, "DisplayName",
                                    RegistryView::Bits64),
              "P");
    // A 64-bit program's entry of the same name is not the program's to delete.
    platform.setRegistryText(RegistryRoot::LocalMachine, key, "DisplayName", "Other", true,
                             RegistryView::Bits64);
    removeUninstallEntry(platform, "MyKey");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key));
    EXPECT_EQ(
        platform.registryText(RegistryRoot::LocalMachine, key, "DisplayName", RegistryView::Bits64),
        "Other");
}

TEST(Registration, HostFolderCopiesStopAtTheFirstFailure) {
    struct Row {
        const char* what;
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
        platform.setReadOnly("D:\\Src\\setup.exe");
        platform.addFolder("C:\\Tavik");
        if (row.failingCopy != 0) platform.failCall(Operation::CopyFile, row.failingCopy);
        EXPECT_EQ(copyIntoHostFolder(platform, "D:\\Src\\myplugin.inf", "D:\\Src\\setup.exe",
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
