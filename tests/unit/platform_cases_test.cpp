// The shared path, registry, lower-case, copy, search and environment tables
// (tests/cases/platform_cases.h) against MemoryPlatform: the same rows the
// Windows runner checks against the real functions under Wine, each row in
// the code page it names (Any rows in both).
#include "cases/platform_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_environment.h"
#include "memory/memory_platform.h"
#include "support/shown_bytes.h"

namespace setup {
namespace {

using namespace platform_cases;

// Widens a row's code page to the pages it is run in, for the tests to loop over. Any leaves the
// switch by break and gets both, as would a value without a case of its own, so a Western row is
// checked once and an Any row twice.
std::vector<CodePage> codePagesOf(RowCodePage codePage) {
    switch (codePage) {
        case RowCodePage::Western:
            return {CodePage::Western};
        case RowCodePage::Japanese:
            return {CodePage::Japanese};
        case RowCodePage::Any:
            break;
    }
    return {CodePage::Western, CodePage::Japanese};
}

// Used in failure messages only. Anything but Japanese reads as 1252, which holds while
// codePagesOf gives just these two pages.
const char* codePageName(CodePage codePage) {
    return codePage == CodePage::Japanese ? "932" : "1252";
}

TEST(PlatformCases, FullPath) {
    for (const PathRow& row : pathRows()) {
        for (CodePage codePage : codePagesOf(row.codePage)) {
            // The code page is given at construction, so each page needs its own platform; that
            // also keeps one row's state out of the next.
            MemoryPlatform platform(codePage);
            platform.setCurrentFolder(kCurrentFolder);
            EXPECT_EQ(shown(platform.fullPath(row.path)), shown(row.expected))
                << "fullPath " << shown(row.path) << " in " << codePageName(codePage);
        }
    }
}

TEST(PlatformCases, LowerCase) {
    for (const LowerCaseRow& row : lowerCaseRows()) {
        for (CodePage codePage : codePagesOf(row.codePage)) {
            MemoryPlatform platform(codePage);
            EXPECT_EQ(shown(platform.lowerCase(row.text)), shown(row.expected))
                << "lowerCase " << shown(row.text) << " in " << codePageName(codePage);
        }
    }
}

TEST(PlatformCases, UserHives) {
    const std::string key = "Software\\TavikPlatformTests";
    MemoryPlatform platform;
    // The value is written under CurrentUser but looked up under Users in the loop, so a row finds
    // it only where its SID names the hive that CurrentUser stands for.
    platform.setRegistryText(RegistryRoot::CurrentUser, key, "DataDir", "D:\\Data");
    const auto owner = platform.desktopOwner();
    // Fatal, since the loop reads the SID through owner.
    ASSERT_TRUE(owner.has_value());
    for (const UserHiveRow& row : userHiveRows()) {
        // The path under Users starts with the SID that sidOfRow gives for the row, followed by
        // the same key. A row that is not found must give nullopt, not an empty text.
        EXPECT_EQ(platform.readRegistryText(RegistryRoot::Users,
                                            sidOfRow(row.sid, owner->accountSid) + "\\" + key,
                                            "DataDir", RegistryView::Default),
                  row.found ? std::optional<std::string>("D:\\Data") : std::nullopt)
            << row.what;
    }
}

// UTF-8 as UTF-16, for the rows' characters (all within the BMP).
std::u16string utf16Of(const std::string& utf8) {
    std::u16string wide;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length: 0x41 gives 1, 0xC3 gives 2, 0xE3 gives 3. The loop below
        // reads the following bytes without checking for the end, so the rows must hold whole
        // sequences.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char16_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        // Each following byte adds its low six bits. For E3 81 82, c starts as 3, becomes 0xC1
        // after 81 and 0x3042 after 82.
        for (std::size_t k = 1; k < length; ++k)
            c = static_cast<char16_t>((c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F));
        wide += c;
        i += length;
    }
    return wide;
}

TEST(PlatformCases, WideTexts) {
    for (const WideTextRow& row : wideTextRows()) {
        for (CodePage codePage : codePagesOf(row.codePage)) {
            SCOPED_TRACE(shown(row.named) + " in " + codePageName(codePage));
            MemoryPlatform platform(codePage);
            // The text goes in as UTF-16 and comes out as bytes of the platform's code page, so
            // row.named is what the conversion must make of row.utf8. The ASCII prefix is the same
            // in both pages.
            platform.setCommandLine(u"setup.exe " + utf16Of(row.utf8));
            EXPECT_EQ(shown(platform.commandLine()), shown("setup.exe " + row.named));
            platform.setRegistryText(RegistryRoot::CurrentUser, "Software\\T", "V",
                                     utf16Of(row.utf8));
            // The same conversion by a second route, the registry. The read gives an optional, so
            // the expected text is wrapped in one as well.
            EXPECT_EQ(shown(platform.readRegistryText(RegistryRoot::CurrentUser, "Software\\T", "V",
                                                      RegistryView::Default)),
                      shown(std::optional<std::string>(row.named)));
        }
    }
}

TEST(PlatformCases, RegistryValues) {
    const std::string key = "Software\\TavikPlatformTests";
    MemoryPlatform platform;
    for (const RegistryValueRow& row : registryValueRows()) {
        // A row without bytes stands for a value that is not there: nothing is stored, yet the
        // second loop still reads it. All rows are stored before the first read, so each is read
        // from a key that holds the others too.
        if (row.bytes) {
            platform.setRegistryBytes(RegistryRoot::CurrentUser, key, row.name, row.type,
                                      *row.bytes);
        }
    }
    for (const RegistryValueRow& row : registryValueRows()) {
        EXPECT_EQ(shown(platform.readRegistryText(RegistryRoot::CurrentUser, key, row.name,
                                                  RegistryView::Default)),
                  shown(row.expected))
            << row.name;
        const auto value = platform.readRegistryValue(RegistryRoot::CurrentUser, key, row.name,
                                                      RegistryView::Default);
        // An absent value has no flag to compare; the text read above has already checked that
        // row.
        if (value) {
            EXPECT_EQ(value->expandable, row.type == kTypeExpandText) << row.name;
        }
    }
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, key + "\\Absent", "WithZero",
                                        RegistryView::Default),
              std::nullopt);
}

TEST(PlatformCases, UninstallStringAsRead) {
    const std::string key = "Software\\TavikUninstallStrings";
    for (const UninstallStringRow& row : uninstallStringRows()) {
        SCOPED_TRACE(row.name);
        MemoryPlatform platform;
        // The rows leave out the closing zero, which is appended here as a char. Appended as a
        // string literal it would add nothing, since a literal ends at its first zero.
        platform.setRegistryBytes(RegistryRoot::CurrentUser, key, "UninstallString", row.type,
                                  row.bytes + '\0');
        const auto value =
            platform.readRegistryValue(RegistryRoot::CurrentUser, key, "UninstallString", row.view);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->expandable, row.type == kTypeExpandText);
        EXPECT_EQ(shown(uninstallStringOf(platform, *value, row.view)),
                  shown(std::optional<std::string>(row.expected)));
    }
}

TEST(PlatformCases, CopyOverAnExistingDestination) {
    for (const CopyRow& row : copyRows()) {
        SCOPED_TRACE(row.name);
        MemoryPlatform platform;
        const std::string source = "C:\\Cases\\source.dll";
        const std::string destination = "C:\\Cases\\target.dll";
        platform.addFile(source, "new bytes");
        ASSERT_TRUE(platform.setAttributes(source, row.sourceAttributes));
        // Without destinationAttributes no file stands at the destination. Such a row has to
        // expect success, because after a refused copy the check below looks for the old bytes.
        if (row.destinationAttributes) {
            platform.addFile(destination, "old");
            ASSERT_TRUE(platform.setAttributes(destination, *row.destinationAttributes));
        }
        EXPECT_EQ(platform.copyFile(source, destination), row.expected.succeeds);
        // The contents are checked besides the result, so a copy that reports failure but has
        // already overwritten the destination is caught.
        EXPECT_EQ(platform.fileContents(destination), row.expected.succeeds ? "new bytes" : "old");
        EXPECT_EQ(platform.attributesOf(destination), row.expected.attributesAfter);
    }
}

TEST(PlatformCases, FolderLink) {
    MemoryPlatform platform;
    // Names are appended to the folder directly, so kLinkFolder must end in a backslash.
    const std::string folder = kLinkFolder;
    platform.addFolder(folder + "target\\inner");
    platform.addFile(folder + "target\\f.txt", "bytes");
    ASSERT_TRUE(platform.addLink(folder + "link", folder + "target"));
    for (const LinkRow& row : linkRows()) {
        EXPECT_EQ(platform.attributes(folder + row.path), row.attributes) << row.path;
    }
    // Removing the link leaves its target and what the target holds.
    platform.removeFolder(folder + "link");
    // Negated so that both sides say whether the link is gone. The file check after it holds
    // whichever way the constant is set.
    EXPECT_EQ(!platform.folderExists(folder + "link"), kRemoveFolderTakesTheLink);
    EXPECT_TRUE(platform.fileExists(folder + "target\\f.txt"));
}

TEST(PlatformCases, FindNames) {
    MemoryPlatform platform;
    const std::string folder = "C:\\Cases\\";
    for (const std::string& file : kSearchFiles) platform.addFile(folder + file, "bytes");
    for (const SearchRow& row : searchRows()) {
        std::vector<std::string> names = platform.findNames(folder + row.pattern);
        // The order in which the search gives names is not part of the check. Sorting here means
        // that row.names must itself be listed in ascending byte order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, row.names) << "findNames " << shown(row.pattern);
    }
}

TEST(PlatformCases, ExpandEnvironment) {
    MemoryPlatform platform;
    platform.setEnvironmentVariable(kVariableName, std::string(kVariableValue));
    for (const ExpandRow& row : expandRows()) {
        const auto expanded = platform.expandEnvironment(row.text);
        // Compared inside EXPECT_TRUE so that a failure prints the first 40 bytes and the length,
        // not the whole texts. A result of nullopt shows as "(nothing)" with 0 bytes and equals
        // only a row that expects nullopt.
        EXPECT_TRUE(expanded == row.expected)
            << "expandEnvironment " << shown(row.text.substr(0, 40)) << " gives "
            << shown(expanded.value_or("(nothing)").substr(0, 40)) << " ("
            << (expanded ? expanded->size() : 0) << " bytes)";
    }
}

TEST(PlatformCases, RegistryWritesProbesAndDeletions) {
    const std::string key = "Software\\TavikPlatformTests\\";
    MemoryPlatform platform;
    std::vector<RegistryData> data;
    for (const WrittenValue& value : writtenValues())
        data.push_back({value.name, value.text, value.number});
    for (const std::string& written : kWrittenKeys) {
        // The whole batch goes to one key in one call, and the same batch is repeated for each
        // key.
        platform.writeRegistryTexts(RegistryRoot::CurrentUser, key + written, data);
        for (const WrittenValue& value : writtenValues()) {
            // Reads back the stored type and bytes, not the converted text, so a value written
            // with the wrong type fails even if it would read the same.
            const auto stored =
                platform.registryValue(RegistryRoot::CurrentUser, key + written, value.name);
            ASSERT_TRUE(stored) << written << " " << value.name;
            EXPECT_EQ(stored->type, value.storedType) << written << " " << value.name;
            EXPECT_EQ(shown(stored->bytes), shown(value.storedBytes))
                << written << " " << value.name;
        }
    }
    // Runs on the platform as the writes above left it, so it has to stay after them. The result
    // lists the steps missed; an empty list is a pass.
    EXPECT_EQ(registryStepsMissed(platform, key), std::vector<std::string>());
}

TEST(PlatformCases, FileIdentity) {
    MemoryPlatform platform;
    const std::string folder = kLinkFolder;
    platform.addFolder(folder + "target\\inner");
    platform.addFile(folder + "target\\f.txt", "bytes");
    ASSERT_TRUE(platform.addLink(folder + "link", folder + "target"));
    // The link and the mapped drive both lead to the target folder, so f.txt can be reached by
    // three different paths.
    ASSERT_TRUE(platform.mapDrive(kMappedDrive, folder + "target"));
    for (const IdentityRow& row : identityRows()) {
        SCOPED_TRACE(row.one + " | " + row.other);
        EXPECT_EQ(identityTold(platform, row), row.expected);
    }
}

TEST(PlatformCases, FileHeldAgainstReading) {
    for (const HeldReadRow& row : heldReadRows()) {
        SCOPED_TRACE(row.name);
        // A new platform for each row, so that a hold taken for one row does not reach the next.
        MemoryPlatform platform;
        const std::string file = std::string(kLinkFolder) + kHeldFile;
        platform.addFile(file, "[G]\r\nk=v\r\n");
        if (row.heldAgainstReading) {
            ASSERT_TRUE(platform.holdAgainstReading(file));
        }
        const FileResult opened = platform.openForReading(file);
        EXPECT_EQ(opened.done, row.opens);
        EXPECT_EQ(opened.inUse, row.inUse);
        // The profile read is a second way into the same file and is held to its own expected
        // text. The capacity of 256 leaves ample room for "v", so the result is never cut.
        EXPECT_EQ(platform.readProfileString("G", "k", 256, file), row.read);
    }
}

// A folder moved elsewhere and linked back keeps what it holds where it went,
// and the old place reaches it through the link.
TEST(MemoryPlatformLinks, MovedBehindALinkTheFolderIsReachedThroughIt) {
    MemoryPlatform platform;
    platform.addFile("C:\\p\\sub\\deep\\a.bin", "bytes");
    platform.addDrive("D:");
    ASSERT_TRUE(platform.moveBehindLink("C:\\p\\sub", "D:\\moved"));
    EXPECT_EQ(platform.attributes("C:\\p\\sub"), kDirectory | kReparsePoint);
    EXPECT_EQ(platform.fileContents("C:\\p\\sub\\deep\\a.bin"), "bytes");
    EXPECT_TRUE(platform.fileExists("D:\\moved\\deep\\a.bin"));
    // The link itself is listed, but nothing below it: a.bin appears once, under D:, although the
    // line above has just read it through C:.
    EXPECT_EQ(platform.entries(),
              (std::vector<std::string>{"C:\\", "C:\\p\\", "C:\\p\\sub\\", "D:\\", "D:\\moved\\",
                                        "D:\\moved\\deep\\", "D:\\moved\\deep\\a.bin"}));
    // Deleting by the old path must remove the file where it now lies, which shows that there is
    // one file and not a copy on each drive.
    EXPECT_TRUE(platform.deleteFile("C:\\p\\sub\\deep\\a.bin"));
    EXPECT_FALSE(platform.fileExists("D:\\moved\\deep\\a.bin"));
    EXPECT_FALSE(platform.moveBehindLink("C:\\p\\sub", "D:\\elsewhere")) << "a link moves no more";
}

}  // namespace
}  // namespace setup
