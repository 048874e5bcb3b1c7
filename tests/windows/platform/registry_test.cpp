// The registry operations of the Win32 platform against the real registry:
// what readRegistryText gives for each stored form of a value (with and
// without terminating zero, too long, not text), and writing, replacing and
// deleting in both roots, and which registry view each read sees.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scratch.h"

namespace setup::platform_tests {
namespace {

struct StoredValue {
    const char* name;
    DWORD type;
    std::string bytes;  // stored exactly, with whatever zeros it holds
    std::optional<std::string> expected;
};

TEST(Registry, ReadsEachStoredFormAsTheContractSays) {
    RegistryScratch scratch;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratch.key().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string a255(255, 'a');
    const std::string b256(256, 'b');
    const std::vector<StoredValue> rows = {
        {"WithZero", REG_SZ, std::string("C:\\Tavik\\uninst.exe", 19) + '\0',
         "C:\\Tavik\\uninst.exe"},
        {"WithoutZero", REG_SZ, "C:\\Tavik\\uninst.exe", "C:\\Tavik\\uninst.exe"},
        {"TwoZeros", REG_SZ, std::string("abc\0\0", 5), "abc"},
        {"Empty", REG_SZ, "", ""},
        {"Expandable", REG_EXPAND_SZ, "%ProgramFiles%\\Tavik", "%ProgramFiles%\\Tavik"},
        {"Fills255AndZero", REG_SZ, a255 + '\0', a255},
        {"Fills255NoZero", REG_SZ, a255, a255},
        // Fills the buffer to its last byte, leaving it unterminated.
        {"Fills256NoZero", REG_SZ, b256, b256},
        {"Fills256AndZero", REG_SZ, b256 + '\0', std::nullopt},
        {"Longer300", REG_SZ, std::string(300, 'c'), std::nullopt},
        {"Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4), std::nullopt},
        {"Binary", REG_BINARY, "abc", std::nullopt},
    };
    for (const StoredValue& row : rows) {
        // RegSetValueExA (on NT as under Wine) stores a terminating zero left
        // out of the length when the byte after the text is zero; a non-zero
        // byte there keeps the value truly unterminated.
        const std::string followed = row.bytes + '#';
        ASSERT_EQ(RegSetValueExA(key, row.name, 0, row.type,
                                 reinterpret_cast<const BYTE*>(followed.data()),
                                 static_cast<DWORD>(row.bytes.size())),
                  ERROR_SUCCESS)
            << row.name;
    }
    RegCloseKey(key);

    PlatformServices& platform = win32Platform();
    for (const StoredValue& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), row.name,
                                            RegistryView::Default),
                  row.expected);
    }
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "Absent",
                                        RegistryView::Default),
              std::nullopt);
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key() + "\\Absent",
                                        "WithZero", RegistryView::Default),
              std::nullopt);
}

TEST(Registry, WritesTextsReadsThemBackAndDeletesTheKey) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                     processUniqueName("TavikPlatformTests");
    const std::vector<std::pair<std::string, std::string>> values = {
        {"DisplayName", "My Plug-In \xC4"},
        {"UninstallString", "\"C:\\Program Files\\Tavik\\setup.exe\" myplugin u"},
        {"Empty", ""},
    };
    struct Place {
        RegistryRoot root;
        HKEY handle;
        std::string key;
    };
    for (const Place& place :
         {Place{RegistryRoot::CurrentUser, HKEY_CURRENT_USER, scratch.key()},
          Place{RegistryRoot::LocalMachine, HKEY_LOCAL_MACHINE, uninstallKey}}) {
        SCOPED_TRACE(place.key);
        platform.writeRegistryTexts(place.root, place.key, values);
        for (const auto& [name, text] : values) {
            SCOPED_TRACE(name);
            EXPECT_EQ(platform.readRegistryText(place.root, place.key, name, RegistryView::Default),
                      text);
        }
        // Writing again replaces.
        platform.writeRegistryTexts(place.root, place.key, {{"DisplayName", "Renamed"}});
        EXPECT_EQ(
            platform.readRegistryText(place.root, place.key, "DisplayName", RegistryView::Default),
            "Renamed");

        platform.deleteRegistryKey(place.root, place.key);
        HKEY gone = nullptr;
        EXPECT_NE(RegOpenKeyExA(place.handle, place.key.c_str(), 0, KEY_READ, &gone),
                  ERROR_SUCCESS);
        EXPECT_EQ(platform.readRegistryText(place.root, place.key, "UninstallString",
                                            RegistryView::Default),
                  std::nullopt);
    }
}

// The Wine layer runs in a 64-bit prefix, where HKLM\Software has a 32-bit
// view (this program's own) beside the 64-bit one.
TEST(Registry, ReadsEachViewOfLocalMachineSoftware) {
    PlatformServices& platform = win32Platform();
    const std::string key = "Software\\" + processUniqueName("TavikPlatformViews");
    struct Written {
        REGSAM view;
        const char* text;
    };
    for (const Written& written : {Written{0, "32-bit"}, Written{KEY_WOW64_64KEY, "64-bit"}}) {
        HKEY created = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | written.view, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(created, written.text, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(written.text), 7);
        RegSetValueExA(created, "Both", 0, REG_SZ, reinterpret_cast<const BYTE*>(written.text), 7);
        RegCloseKey(created);
    }
    struct Row {
        RegistryView view;
        const char* name;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {RegistryView::Default, "Both", "32-bit"},
        {RegistryView::Bits64, "Both", "64-bit"},
        {RegistryView::Default, "32-bit", "32-bit"},
        {RegistryView::Default, "64-bit", std::nullopt},
        {RegistryView::Bits64, "64-bit", "64-bit"},
        {RegistryView::Bits64, "32-bit", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            std::string(row.view == RegistryView::Bits64 ? "64-bit view, " : "default view, ") +
            row.name);
        EXPECT_EQ(platform.readRegistryText(RegistryRoot::LocalMachine, key, row.name, row.view),
                  row.expected);
    }
    // What the program writes lands in its own view, under WOW6432Node of the 64-bit one.
    const std::string written = key + "\\Written";
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, written, {{"V", "mine"}});
    EXPECT_EQ(
        platform.readRegistryText(RegistryRoot::LocalMachine, written, "V", RegistryView::Bits64),
        std::nullopt);
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::LocalMachine,
                                        "Software\\WOW6432Node" + written.substr(8), "V",
                                        RegistryView::Bits64),
              "mine");
    // HKEY_CURRENT_USER\Software is one key in both views.
    RegistryScratch scratch;
    platform.writeRegistryTexts(RegistryRoot::CurrentUser, scratch.key(), {{"V", "user"}});
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "V",
                                        RegistryView::Bits64),
              "user");

    platform.deleteRegistryKey(RegistryRoot::LocalMachine, written);
    for (REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_64KEY}}) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS | view, &opened) ==
            ERROR_SUCCESS) {
            RegDeleteTreeA(opened, nullptr);
            RegCloseKey(opened);
        }
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), view, 0);
    }
}

}  // namespace
}  // namespace setup::platform_tests
