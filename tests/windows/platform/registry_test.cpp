// The registry operations of the Win32 platform against the real registry:
// what readRegistryText gives for each stored form of a value (with and
// without terminating zero, too long, not text), and writing, replacing and
// deleting in both roots.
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

}  // namespace
}  // namespace setup::platform_tests
