// The registry operations of the Win32 platform against the real registry:
// writing, replacing and deleting in both roots, and which registry view each read sees.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scratch.h"

namespace setup::platform_tests {
namespace {

// The tests here check each registry operation from two sides: what the platform writes is read
// back through it or through direct Win32 calls, and keys made directly are read through the
// platform. Keys under HKEY_CURRENT_USER come from a RegistryScratch, whose destructor removes
// them. Keys under HKEY_LOCAL_MACHINE have no such owner, so a test that makes one also deletes it
// before it ends. Their names are unique to the process, since two runs of this program can
// overlap and that root is shared.
TEST(Registry, WritesTextsReadsThemBackAndDeletesTheKey) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                     processUniqueName("TavikPlatformTests");
    // These cover a byte outside ASCII, quotes with backslashes, and an empty text. The empty one
    // must read back as "", which differs from the std::nullopt of an absent value.
    const std::vector<RegistryData> values = {
        {"DisplayName", "My Plug-In \xC4"},
        {"UninstallString", "\"C:\\Program Files\\Tavik\\setup.exe\" myplugin u"},
        {"Empty", ""},
    };
    // Pairs the platform's root with the matching Win32 handle, so that the direct check after the
    // deletion looks in the same place the platform wrote to.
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
        for (const RegistryData& value : values) {
            SCOPED_TRACE(value.name);
            EXPECT_EQ(
                platform.readRegistryText(place.root, place.key, value.name, RegistryView::Default),
                value.text);
        }
        // Writing again replaces.
        platform.writeRegistryTexts(place.root, place.key, {{"DisplayName", "Renamed"}});
        EXPECT_EQ(
            platform.readRegistryText(place.root, place.key, "DisplayName", RegistryView::Default),
            "Renamed");

        platform.deleteRegistryKey(place.root, place.key);
        HKEY gone = nullptr;
        // Opening the key directly shows that the key itself is gone, not just its values. The
        // open is expected to fail, so there is no handle to close.
        EXPECT_NE(RegOpenKeyExA(place.handle, place.key.c_str(), 0, KEY_READ, &gone),
                  ERROR_SUCCESS);
        EXPECT_EQ(platform.readRegistryText(place.root, place.key, "UninstallString",
                                            RegistryView::Default),
                  std::nullopt);
    }
}

// Texts and numbers with their types, as the uninstall entry holds them.
TEST(Registry, WritesNumbersAsDwordsAndTextsAsStrings) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    // The optional third field decides the type: with a number the value becomes a REG_DWORD and
    // its text is not stored, as "ignored" shows; without one the text is written as REG_SZ.
    platform.writeRegistryTexts(
        RegistryRoot::CurrentUser, scratch.key(),
        {{"EstimatedSize", "", 4097}, {"NoModify", "ignored", 1}, {"InstallDate", "20261220"}});
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, scratch.key().c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    struct Expected {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    // Raw bytes as the registry returns them. 4097 is 0x1001, stored low byte first as 01 10 00
    // 00. The lengths are explicit because the bytes contain zeros, at which a plain C string
    // would end; the text counts 9, its eight digits plus the terminating zero.
    const Expected expected[] = {
        {"EstimatedSize", REG_DWORD, std::string("\x01\x10\x00\x00", 4)},
        {"NoModify", REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
        {"InstallDate", REG_SZ, std::string("20261220\0", 9)},
    };
    for (const Expected& value : expected) {
        SCOPED_TRACE(value.name);
        char data[64] = {};
        DWORD type = 0;
        // Goes in as the buffer's capacity and comes back as the number of bytes stored, so it has
        // to be set afresh for each value.
        DWORD size = sizeof data;
        ASSERT_EQ(
            RegQueryValueExA(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(std::string(data, size), value.bytes);
    }
    RegCloseKey(key);
    // A number is no text to read back.
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "NoModify",
                                        RegistryView::Default),
              std::nullopt);
}

// What a key holds, values removed by a write, and a read with room for any
// length against one of the default 256 bytes.
TEST(Registry, KeyContentsRemovedValuesAndReadsOfAnyLength) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    // Made with a direct call so that it holds no values at all. It is also the one subkey counted
    // for the scratch key below.
    const std::string empty = scratch.key() + "\\Empty";
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, empty.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    const std::string longText(5000, 'a');
    platform.writeRegistryTexts(RegistryRoot::CurrentUser, scratch.key(),
                                {{"A", "x"}, {"B", "y"}, {"Long", longText}});
    // Folds the result into one string, "subkeys/values", or "none" when the key does not exist,
    // so an empty key ("0/0") and a missing one stay distinct.
    const auto contents = [&](const std::string& key) {
        const auto found = platform.registryKeyContents(RegistryRoot::CurrentUser, key);
        return found ? std::to_string(found->subkeys) + "/" + std::to_string(found->values)
                     : std::string("none");
    };
    EXPECT_EQ(contents(scratch.key()), "1/3");
    EXPECT_EQ(contents(empty), "0/0");
    EXPECT_EQ(contents(scratch.key() + "\\Missing"), "none");

    // The fourth field asks for the value's removal. "Absent" was never written, and "B" comes
    // after it, so the check on "B" shows that removing a missing value does not stop the rest of
    // the write.
    platform.writeRegistryTexts(
        RegistryRoot::CurrentUser, scratch.key(),
        {{"A", {}, std::nullopt, true}, {"Absent", {}, std::nullopt, true}, {"B", "z"}});
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "A",
                                        RegistryView::Default),
              std::nullopt);
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "B",
                                        RegistryView::Default),
              "z");
    // Of the three values only "A" went: "B" was replaced in place and "Long" was not touched.
    EXPECT_EQ(contents(scratch.key()), "1/2");

    // A text too long for the default room gives no value at all, not its first part.
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "Long",
                                        RegistryView::Default),
              std::nullopt);
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key(), "Long",
                                        RegistryView::Default, kAnyRegistryTextLength),
              longText);
    // The scratch key goes only without subkeys.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, empty.c_str()), ERROR_SUCCESS);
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
    // A view of 0 adds no flag, so the key is made in the program's own view. Each view gets
    // "Both" with differing text, and a value named after the view that the other one lacks.
    for (const Written& written : {Written{0, "32-bit"}, Written{KEY_WOW64_64KEY, "64-bit"}}) {
        HKEY created = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | written.view, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        // The size of 7 is the six characters of either text plus the terminating zero.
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
    // The two std::nullopt rows show that a read does not fall back to the other view.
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
    // substr(8) drops the leading "Software", so the path becomes "Software\\WOW6432Node\\", the
    // unique name, then "\\Written".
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
    // The key exists once in each view, so both copies have to be removed.
    for (REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_64KEY}}) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS | view, &opened) ==
            ERROR_SUCCESS) {
            // With no subkey named, this empties the opened key but leaves the key itself, which
            // RegDeleteKeyExA then removes; that call fails on a key that still has subkeys.
            RegDeleteTreeA(opened, nullptr);
            RegCloseKey(opened);
        }
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), view, 0);
    }
}

}  // namespace
}  // namespace setup::platform_tests
