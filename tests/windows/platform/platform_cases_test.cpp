// The shared path, registry, lower-case, copy, search and environment tables
// (tests/cases/platform_cases.h) against the real functions through the
// Win32 platform: the rows of the Western code page here, those of the
// Japanese code page in the Japanese locale run.
#include "cases/platform_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_environment.h"
#include "scratch.h"
#include "support/shown_bytes.h"

namespace setup::platform_tests {
namespace {

using namespace platform_cases;

// Rows marked Any run under whatever code page is set. A Japanese row needs 932 and the remaining
// kind needs 1252, so a Japanese row under 1252 compares 1252 with 932 and is skipped. Under a
// third code page just the Any rows are left.
bool runsIn(RowCodePage codePage, UINT ansiCodePage) {
    if (codePage == RowCodePage::Any) return true;
    return ansiCodePage == (codePage == RowCodePage::Japanese ? 932u : 1252u);
}

// Sets the current folder for the path rows and puts the old one back.
class CurrentFolder {
public:
    // The old folder is read before the change, since afterwards it could no longer be asked for.
    // A constructor has no result to return, so success is kept in set_, and the caller must
    // assert set() before it relies on relative paths.
    explicit CurrentFolder(const char* folder) {
        char buffer[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, buffer);
        old_ = buffer;
        set_ = SetCurrentDirectoryA(folder) != 0;
    }
    // Runs also when a fatal assertion returns early from the function holding the object, so
    // later tests in this process don't inherit the changed folder.
    ~CurrentFolder() { SetCurrentDirectoryA(old_.c_str()); }
    bool set() const { return set_; }

private:
    std::string old_;
    bool set_ = false;
};

// The current folder belongs to the whole process, and fullPath resolves relative rows against it,
// so it is fixed first. The function returns void because the ASSERT macros leave it with a plain
// return.
void checkPaths() {
    CurrentFolder current(kCurrentFolder);
    ASSERT_TRUE(current.set());
    PlatformServices& platform = win32Platform();
    for (const PathRow& row : pathRows()) {
        if (!runsIn(row.codePage, GetACP())) continue;
        const std::optional<std::string> full = platform.fullPath(row.path);
        // A row that carries its own result for Wine is compared with that one, otherwise with the
        // general result. Both sides go through shown, so they are compared in the same printed
        // form.
        EXPECT_EQ(shown(full), shown(row.underWine ? row.underWine : row.expected))
            << "fullPath " << shown(row.path);
    }
}

void checkLowerCase() {
    PlatformServices& platform = win32Platform();
    for (const LowerCaseRow& row : lowerCaseRows()) {
        if (!runsIn(row.codePage, GetACP())) continue;
        EXPECT_EQ(shown(platform.lowerCase(row.text)), shown(row.expected))
            << "lowerCase " << shown(row.text);
    }
}

// Converts bytes to UTF-16 without a terminator in the count, because the exact length is passed
// in. One byte never gives more than one UTF-16 unit in the code pages used here, so the buffer is
// large enough: a two-byte UTF-8 letter gets room for 3 units, the call returns 1, and the string
// shrinks to 1. Empty input makes the call return 0, which gives an empty string.
std::wstring wideOf(const std::string& bytes, UINT codePage) {
    std::wstring wide(bytes.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

// Each naming row: the folder made by its UTF-16 name in a scratch folder,
// made current, and the row's entry asked for by fullPath, which names the
// result in the code page. The scratch folder's own part is its short name
// where the row's result is one. The same path written as a registry text
// in its W form reads back named alike, and a search names the folder and
// the entry it holds as the path names them.
void checkNaming() {
    ScratchFolder scratch;
    RegistryScratch registry;
    HKEY key = nullptr;
    // The key stays open for the wide writes in the loop, while the platform reads the same key
    // back by its path.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, registry.key().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    char shortScratch[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameA(scratch.path().c_str(), shortScratch, MAX_PATH), 0u);
    // Kept in the wide form so that it can be put back whatever characters it holds, even those
    // the ANSI code page lacks.
    wchar_t oldCurrent[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, oldCurrent);
    PlatformServices& platform = win32Platform();
    for (const NamingRow& row : namingRows()) {
        if (!runsIn(row.codePage, GetACP())) continue;
        SCOPED_TRACE(row.folderUtf8 + " " + row.entry);
        // The two parts come in different encodings, the scratch path in the ANSI code page and
        // the row's folder name in UTF-8, so they are converted separately and joined afterwards.
        // The scratch path must end in a backslash, as none is added here.
        const std::wstring folder =
            wideOf(scratch.path(), CP_ACP) + wideOf(row.folderUtf8, CP_UTF8);
        const std::wstring entry = folder + L"\\" + wideOf(row.entry, CP_ACP);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        // Three cases create no file: "." is the folder itself, a folder that cannot be named is
        // checked for its marking alone, and missing.inf must stay absent so that naming an entry
        // that does not exist is covered too.
        const bool makeEntry =
            row.entry != "." && row.naming != Naming::NotNamable && row.entry != "missing.inf";
        if (makeEntry) {
            // CREATE_NEW fails if the file is already there, so a leftover from an earlier row
            // would be noticed. The handle is closed at once, as an open one without sharing would
            // block the deletion at the end of the row.
            HANDLE file = CreateFileW(entry.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
        const std::optional<std::string> full = platform.fullPath(row.entry);
        // Put back straight after the call and before any check. Windows keeps the current folder
        // of a process open, so the row's folder could not be removed while it is current, and a
        // fatal assertion further down would otherwise leave the process there.
        SetCurrentDirectoryW(oldCurrent);
        const std::string base =
            row.naming == Naming::ShortName ? std::string(shortScratch) : scratch.path();
        // The backslash is added just when the row names an entry. With folder name "F" and entry
        // name "a.inf" the result is the base followed by "F\a.inf"; with an empty entry name it
        // ends in "F".
        const std::string expected =
            base + row.named + (row.namedEntry.empty() ? "" : "\\" + row.namedEntry);
        EXPECT_EQ(shown(full), shown(expected));
        // What is named is found again by that name; what is not, is marked.
        if (full && row.naming != Naming::NotNamable && (row.entry == "." || makeEntry)) {
            EXPECT_NE(GetFileAttributesA(full->c_str()), INVALID_FILE_ATTRIBUTES);
        }
        if (full) {
            // A question mark cannot occur in a Windows file name, so one in the result stands for
            // a character the code page could not give. The check works both ways: such a row must
            // have the mark, and the others must not.
            EXPECT_EQ(full->find('?') != std::string::npos, row.naming == Naming::NotNamable);
        }
        // For "." the folder's own path is stored, without a trailing dot, so that the registry
        // text can be held against the same expected string as fullPath. The size given with it is
        // in bytes and includes the terminator: 10 characters make 22 bytes.
        const std::wstring asked = row.entry == "." ? folder : entry;
        ASSERT_EQ(
            RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(asked.c_str()),
                           static_cast<DWORD>((asked.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
        EXPECT_EQ(shown(platform.readRegistryText(RegistryRoot::CurrentUser, registry.key(), "Path",
                                                  RegistryView::Default)),
                  shown(expected))
            << "as a registry text";
        // Names that cannot be given are left out, as their question mark would act as a wildcard
        // in the second pattern.
        if (row.naming != Naming::NotNamable) {
            const auto names = platform.findNames(scratch.path() + "*");
            EXPECT_NE(std::find(names.begin(), names.end(), row.named), names.end())
                << "the folder found by a search";
            if (makeEntry) {
                // Searches through the base chosen above, so for a ShortName row the pattern
                // itself starts with the short scratch path, unlike the search before it.
                const auto inside = platform.findNames(base + row.named + "\\*");
                EXPECT_NE(std::find(inside.begin(), inside.end(), row.namedEntry), inside.end())
                    << "the entry found by a search";
            }
        }
        // The scratch folder's removal goes by ANSI names, which these lack.
        if (makeEntry) DeleteFileW(entry.c_str());
        // Comes after the file's deletion, because RemoveDirectoryW removes an empty folder and
        // nothing else.
        RemoveDirectoryW(folder.c_str());
    }
    RegCloseKey(key);
}

// Each wide-text row as an argument of this program started in the wide
// form (its child mode writes what commandLine gives), and as a registry
// text written in its W form.
void checkWideTexts() {
    ScratchFolder scratch;
    RegistryScratch registry;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, registry.key().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    PlatformServices& platform = win32Platform();
    // The child process is this same test program, started again with the option that makes it
    // write its command line to a file.
    const std::string own = platform.ownPath();
    const std::string written = scratch / "command line.txt";
    for (const WideTextRow& row : wideTextRows()) {
        if (!runsIn(row.codePage, GetACP())) continue;
        SCOPED_TRACE(shown(row.named));
        const std::wstring text = wideOf(row.utf8, CP_UTF8);
        // Both paths are quoted because they may contain spaces, as the output file's name does.
        // The row's text goes last and unquoted, so it forms the very end of the command line. The
        // string is not const because CreateProcessW may write into the buffer it is given.
        std::wstring line = L"\"" + wideOf(own, CP_ACP) + L"\" --command-line-into \"" +
                            wideOf(written, CP_ACP) + L"\" " + text;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process));
        // The child must have ended before its file is read, or the text could be incomplete. The
        // wait is limited to 30 seconds so that a hanging child cannot stall the run.
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        const std::string got = readBytes(written);
        // Just the end of the command line is compared, since its start holds paths that differ
        // between machines. The leading space makes the match begin where the argument begins. The
        // size test has to come first: with 3 bytes read and a tail of 5, the subtraction would
        // wrap round to a huge position and compare would throw.
        const std::string tail = " " + row.named;
        EXPECT_TRUE(got.size() >= tail.size() &&
                    got.compare(got.size() - tail.size(), tail.size(), tail) == 0)
            << "the command line " << shown(got);
        ASSERT_EQ(
            RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
        // The expected text is the same as for the command line, so both ways of reading a wide
        // text must name its characters alike.
        EXPECT_EQ(shown(platform.readRegistryText(RegistryRoot::CurrentUser, registry.key(), "Text",
                                                  RegistryView::Default)),
                  shown(std::optional<std::string>(row.named)))
            << "as a registry text";
    }
    RegCloseKey(key);
}

TEST(PlatformCases, WideTextsInTheWesternCodePage) {
    // Fails outright under another code page. Without this, runsIn would quietly skip the Western
    // rows and the test could pass without having checked them.
    ASSERT_EQ(GetACP(), 1252u);
    checkWideTexts();
}

// Walks the same table as the Western test. The rows marked Any run in both, and the ones for a
// single code page run in just one of the two.
TEST(JapaneseUser, WideTextsInTheJapaneseCodePage) {
    ASSERT_EQ(GetACP(), 932u);
    checkWideTexts();
}

TEST(PlatformCases, PathsTheWesternCodePageCannotName) {
    ASSERT_EQ(GetACP(), 1252u);
    checkNaming();
}

TEST(JapaneseUser, PathsTheJapaneseCodePageCannotName) {
    ASSERT_EQ(GetACP(), 932u);
    checkNaming();
}

TEST(PlatformCases, FullPathInTheWesternCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    checkPaths();
}

TEST(JapaneseUser, FullPathInTheJapaneseCodePage) {
    ASSERT_EQ(GetACP(), 932u);
    checkPaths();
}

TEST(PlatformCases, LowerCaseInTheWesternCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    checkLowerCase();
}

TEST(JapaneseUser, LowerCaseInTheJapaneseCodePage) {
    ASSERT_EQ(GetACP(), 932u);
    checkLowerCase();
}

// Works in two passes, first storing the rows that have bytes, then reading all rows back. The
// rows without bytes are thereby read as values that do not exist.
TEST(PlatformCases, RegistryValues) {
    RegistryScratch scratch;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratch.key().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const RegistryValueRow& row : registryValueRows()) {
        if (!row.bytes) continue;
        // RegSetValueExA stores a terminating zero left out of the length
        // when the byte after the data is zero; a non-zero byte there keeps
        // the value exactly as given.
        const std::string followed = *row.bytes + '#';
        ASSERT_EQ(RegSetValueExA(key, row.name, 0, row.type,
                                 reinterpret_cast<const BYTE*>(followed.data()),
                                 static_cast<DWORD>(row.bytes->size())),
                  ERROR_SUCCESS)
            << row.name;
    }
    RegCloseKey(key);
    PlatformServices& platform = win32Platform();
    for (const RegistryValueRow& row : registryValueRows()) {
        const std::optional<std::string> text = platform.readRegistryText(
            RegistryRoot::CurrentUser, scratch.key(), row.name, RegistryView::Default);
        EXPECT_EQ(shown(text), shown(row.expected)) << row.name;
        const auto value = platform.readRegistryValue(RegistryRoot::CurrentUser, scratch.key(),
                                                      row.name, RegistryView::Default);
        // A missing value has no type to compare; whether it should be missing is already settled
        // by the text check above.
        if (value) {
            EXPECT_EQ(value->expandable, row.type == kTypeExpandText) << row.name;
        }
    }
    // Here the key itself is absent, not just a value in it. The answer must be no text at all,
    // which differs from an empty string.
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, scratch.key() + "\\Absent",
                                        "WithZero", RegistryView::Default),
              std::nullopt);
}

// HKEY_CURRENT_USER is a view of the user's own branch under HKEY_USERS. A text written through
// the first must therefore be readable through the second when the path starts with that user's
// SID, and must not turn up under the SIDs of rows marked as not found.
TEST(PlatformCases, UserHives) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    platform.writeRegistryTexts(RegistryRoot::CurrentUser, scratch.key(),
                                {{"DataDir", "D:\\Data"}});
    const auto owner = platform.desktopOwner();
    ASSERT_TRUE(owner.has_value());
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for the prefix.
    ASSERT_EQ(owner->accountSid.rfind("S-1-5-", 0), 0u) << owner->accountSid;
    for (const UserHiveRow& row : userHiveRows()) {
        EXPECT_EQ(
            platform.readRegistryText(RegistryRoot::Users,
                                      sidOfRow(row.sid, owner->accountSid) + "\\" + scratch.key(),
                                      "DataDir", RegistryView::Default),
            row.found ? std::optional<std::string>("D:\\Data") : std::nullopt)
            << row.what;
    }
}

// Read through the real registry and expanded by the real
// ExpandEnvironmentStringsA of this 32-bit program in a 64-bit prefix.
TEST(PlatformCases, UninstallStringAsRead) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratch.key().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const UninstallStringRow& row : uninstallStringRows()) {
        // The rows carry no code page of their own, so it is told from their bytes: one containing
        // 0x95 runs under the Japanese code page, the rest under any. That byte starts a two-byte
        // character in 932 but is a whole character in 1252, so the text would read differently
        // there.
        if (!runsIn(row.bytes.find('\x95') == std::string::npos ? RowCodePage::Any
                                                                : RowCodePage::Japanese,
                    GetACP()))
            continue;
        SCOPED_TRACE(row.name);
        // The terminating zero is part of the string here and is counted in the size, so a text of
        // 4 bytes is stored as 5.
        const std::string stored = row.bytes + '\0';
        // The rows share one value name and overwrite each other, so a row must be read back
        // before the next is stored.
        ASSERT_EQ(RegSetValueExA(key, "UninstallString", 0, row.type,
                                 reinterpret_cast<const BYTE*>(stored.data()),
                                 static_cast<DWORD>(stored.size())),
                  ERROR_SUCCESS);
        // HKEY_CURRENT_USER\Software is one key in both views.
        const auto value = platform.readRegistryValue(RegistryRoot::CurrentUser, scratch.key(),
                                                      "UninstallString", row.view);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->expandable, row.type == kTypeExpandText);
        EXPECT_EQ(shown(uninstallStringOf(platform, *value, row.view)),
                  shown(std::optional<std::string>(row.expected)));
    }
    RegCloseKey(key);
}

TEST(PlatformCases, CopyOverAnExistingDestination) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    int number = 0;
    for (const CopyRow& row : copyRows()) {
        SCOPED_TRACE(row.name);
        const std::string source = scratch / ("source" + std::to_string(number) + ".dll");
        // The number goes up here, after the source name has used it, so both files of a row share
        // it: source0.dll with target0.dll, then source1.dll with target1.dll. Fresh names keep
        // the attributes left by one row, such as read-only, from affecting the next.
        const std::string destination = scratch / ("target" + std::to_string(number++) + ".dll");
        ASSERT_TRUE(writeBytes(source, "new bytes"));
        // Set after the content is written, because a read-only file could not be written any
        // more.
        ASSERT_TRUE(SetFileAttributesA(source.c_str(), row.sourceAttributes));
        // A row without destination attributes starts with no destination file, so it covers a
        // plain copy to a new name.
        if (row.destinationAttributes) {
            ASSERT_TRUE(writeBytes(destination, "old"));
            ASSERT_TRUE(SetFileAttributesA(destination.c_str(), *row.destinationAttributes));
        }
        const CopyOutcome expected = row.underWine.value_or(row.expected);
        EXPECT_EQ(platform.copyFile(source, destination), expected.succeeds);
        // A refused copy must leave the old content whole, so a destination that was emptied or
        // half written before the failure is caught here.
        EXPECT_EQ(readBytes(destination), expected.succeeds ? "new bytes" : "old");
        EXPECT_EQ(GetFileAttributesA(destination.c_str()), expected.attributesAfter);
    }
}

TEST(PlatformCases, FindNames) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    ASSERT_TRUE(CreateDirectoryA((scratch / "sub").c_str(), nullptr));
    for (const std::string& file : kSearchFiles) ASSERT_TRUE(writeBytes(scratch / file, "bytes"));
    for (const SearchRow& row : searchRows()) {
        std::vector<std::string> names = platform.findNames(scratch / row.pattern);
        // The order in which Windows lists files depends on the file system, so the names are
        // sorted before comparing. The names in a row must therefore be in sorted order
        // themselves.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, row.names) << "findNames " << shown(row.pattern);
    }
}

TEST(PlatformCases, ExpandEnvironment) {
    PlatformServices& platform = win32Platform();
    // Expansion reads the environment of this process, so the variable has to be set before the
    // rows are tried.
    ASSERT_TRUE(SetEnvironmentVariableA(kVariableName, kVariableValue));
    for (const ExpandRow& row : expandRows()) {
        const auto expanded = platform.expandEnvironment(row.text);
        // Compared inside EXPECT_TRUE so that a failure prints the first 40 bytes and the size
        // instead of the whole text. The word "(nothing)" tells a missing result from an empty
        // one.
        EXPECT_TRUE(expanded == row.expected)
            << "expandEnvironment " << shown(row.text.substr(0, 40)) << " gives "
            << shown(expanded.value_or("(nothing)").substr(0, 40)) << " ("
            << (expanded ? expanded->size() : 0) << " bytes)";
    }
    // A null value deletes the variable, so later tests in the process don't see it.
    SetEnvironmentVariableA(kVariableName, nullptr);
}

TEST(PlatformCases, RegistryWritesProbesAndDeletions) {
    PlatformServices& platform = win32Platform();
    RegistryScratch scratch;
    const std::string key = scratch.key() + "\\";
    // Built once and written unchanged under each key, so the keys must all end up with the same
    // stored types and bytes.
    std::vector<RegistryData> data;
    for (const WrittenValue& value : writtenValues())
        data.push_back({value.name, value.text, value.number});
    for (const std::string& written : kWrittenKeys) {
        platform.writeRegistryTexts(RegistryRoot::CurrentUser, key + written, data);
        HKEY opened = nullptr;
        // Read back with the Windows functions and not through the platform, so that a mistake
        // shared by its writing and reading cannot hide itself.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (key + written).c_str(), 0, KEY_READ, &opened),
                  ERROR_SUCCESS)
            << written;
        for (const WrittenValue& value : writtenValues()) {
            DWORD type = 0;
            char bytes[64] = {};
            // Set anew for each value, because the call takes the buffer's size from it and
            // replaces it with the number of bytes stored. A value longer than 64 bytes makes the
            // call return an error, which the assertion reports.
            DWORD size = sizeof bytes;
            ASSERT_EQ(RegQueryValueExA(opened, value.name, nullptr, &type,
                                       reinterpret_cast<BYTE*>(bytes), &size),
                      ERROR_SUCCESS)
                << written << " " << value.name;
            EXPECT_EQ(type, value.storedType) << written << " " << value.name;
            EXPECT_EQ(shown(std::string(bytes, size)), shown(value.storedBytes))
                << written << " " << value.name;
        }
        RegCloseKey(opened);
    }
    // Gets the same prefix as the writes above, ending in a backslash so that key names can be
    // appended. An empty list means that no step was missed, and a failure prints the ones that
    // were.
    EXPECT_EQ(registryStepsMissed(platform, key), std::vector<std::string>());
}

// The link is made by the test entry's fixture (platform.folder-link).
TEST(PlatformCases, FolderLink) {
    PlatformServices& platform = win32Platform();
    const std::string folder = kLinkFolder;
    ASSERT_NE(GetFileAttributesA((folder + "link").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the fixture made no link";
    for (const LinkRow& row : linkRows()) {
        EXPECT_EQ(platform.attributes(folder + row.path), row.attributes) << row.path;
    }
    // Comes after the rows, which still need the link.
    platform.removeFolder(folder + "link");
    // Compares two truth values: whether the link is gone, and whether it is expected to go under
    // Wine. Either outcome can be the right one, depending on the constant.
    EXPECT_EQ(GetFileAttributesA((folder + "link").c_str()) == INVALID_FILE_ATTRIBUTES,
              kRemoveFolderTakesTheLinkUnderWine);
    // Whatever happens to the link, the file in the folder it points to must survive; removing a
    // link must not reach through to its target.
    EXPECT_NE(GetFileAttributesA((folder + "target\\f.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The link and the drive letter are made by the test entry's fixture.
TEST(PlatformCases, FileIdentity) {
    PlatformServices& platform = win32Platform();
    // The backslash matters: a drive letter and colon alone would mean the current folder on that
    // drive, not its root.
    ASSERT_NE(GetFileAttributesA((std::string(kMappedDrive) + "\\").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the fixture mapped no drive";
    for (const IdentityRow& row : identityRows()) {
        SCOPED_TRACE(row.one + " | " + row.other);
        EXPECT_EQ(identityTold(platform, row), row.expected);
    }
}

TEST(PlatformCases, FileHeldAgainstReading) {
    PlatformServices& platform = win32Platform();
    const std::string file = std::string(kLinkFolder) + kHeldFile;
    for (const HeldReadRow& row : heldReadRows()) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WritePrivateProfileStringA("G", "k", "v", file.c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // flushed
        HANDLE holder = INVALID_HANDLE_VALUE;
        // Without a share mode nobody holds the file, and the row shows an undisturbed read.
        // Otherwise the mode says what the holder lets others do while its handle is open; with a
        // mode of 0 any further attempt to open the file for reading fails.
        if (row.holderShares) {
            holder = CreateFileA(file.c_str(), GENERIC_READ, *row.holderShares, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        const FileResult opened = platform.openForReading(file);
        EXPECT_EQ(opened.done, row.opens);
        EXPECT_EQ(opened.inUse, row.inUse);
        // Read while the holder is still open, so the row also fixes what a profile read gives for
        // a file that is held.
        EXPECT_EQ(platform.readProfileString("G", "k", 256, file), row.read);
        // Released before the next row, which has to write the same file again.
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    }
}

}  // namespace
}  // namespace setup::platform_tests
