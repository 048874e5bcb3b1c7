// The copy engine over MemoryPlatform: the readme rule, the failure messages,
// the DelFiles records and their keys, subfolder creation, the Delete list,
// the pauses, entries that would leave their folder or hold wildcards, entries
// that name no file, read-only sources, and how a run's records end and reach
// the host copy (or say that they could not).
#include "files/copy_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/in_use_retry.h"
#include "files/removal_engine.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/observations.h"

namespace setup {
namespace {

// The folder constants end in a backslash because entries are appended to them as plain text. The
// host copy lies one level above the destination, so the entry "..\\myplugin.inf" would be needed
// to reach it from there.
const std::string kSource = "D:\\Src\\";
const std::string kDescription = kSource + "myplugin.inf";
const std::string kDest = "C:\\Tavik\\PlugIns\\";
const std::string kHostCopy = "C:\\Tavik\\myplugin.inf";

using Keys = std::vector<std::pair<std::string, std::string>>;

// A description-file section with the keys and values in the order given.
std::string section(const std::string& name, const Keys& keys) {
    // Keys are written exactly as given, without sorting or renumbering, so a table can describe a
    // list with a gap such as 0, 1, 3. An empty key list still gives the bare section header.
    std::string text = "[" + name + "]\r\n";
    for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    return text;
}

// Keys "0", "1", ... for the values.
Keys numbered(const std::vector<std::string>& values) {
    // Numbering starts at 0 and has no gaps, so a list built here ends at its first missing key:
    // {"a.dll", "b.dll"} gives keys 0 and 1, and the engine finds key 2 blank.
    Keys keys;
    for (std::size_t i = 0; i < values.size(); ++i) keys.emplace_back(std::to_string(i), values[i]);
    return keys;
}

// The "key=value" lines of records under consecutive keys from first.
std::vector<std::string> lines(const std::vector<std::string>& paths, unsigned first = 0) {
    // Builds the expected form of a DelFiles section. With paths P and Q and first = 0 the result
    // is "0=P", "1=Q", so comparing with it checks the keys and their order as well as the paths.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < paths.size(); ++i)
        out.push_back(std::to_string(first + i) + "=" + paths[i]);
    return out;
}

// Joins by plain concatenation and normalizes nothing, so an entry with ".." or a subfolder
// appears in the expected path just as the description file spells it.
std::vector<std::string> under(const std::string& folder, const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const std::string& entry : entries) out.push_back(folder + entry);
    return out;
}

// A source folder with setup.exe and myplugin.inf, and an existing
// destination folder; the description holds the sections given.
struct CopyWorld {
    // The members are constructed before this body runs, so description already exists when its
    // file is added here. The sections must therefore be complete when passed in; tests that need
    // a host copy take it from this text afterwards.
    explicit CopyWorld(const std::string& sections, CodePage codePage = CodePage::Western)
        : platform(codePage) {
        platform.addFile(kSource + "setup.exe", "MZ setup");
        platform.addFile(kDescription,
                         "[General]\r\nName=My Plugin\r\nUninstallKey=MyPlugin\r\n" + sections);
        platform.addFolder(kDest);
    }

    // Each file's content contains its own entry name, so comparing a copy with its source also
    // catches a copy made from the wrong file.
    void sourceFiles(const std::vector<std::string>& entries) {
        for (const std::string& entry : entries)
            platform.addFile(kSource + entry, "bytes of " + entry);
    }

    // Dialogs is built at the time of the call, so a test may set japanese after constructing the
    // world, as long as it does so before this call. Outcomes other than Done come back as false,
    // and the message box then tells them apart.
    bool copy(const std::string& readme) {
        return copyPluginFiles(logged, Dialogs{logged, japanese}, records, description, kSource,
                               kDest, readme) == RunOutcome::Done;
    }

    // The declaration order matters: logged is built over platform, and description over logged.
    // Moving description above logged would hand it an object that is not yet constructed.
    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what the engine runs over
    bool japanese = false;            // the user's language
    // The records live as long as the world, so what copy collects can be passed on to
    // recordExtraDeletions, endRemovalRecords and writeRemovalRecordsInto in the same test.
    InstalledFiles records;
    DescriptionFile description{logged, kDescription};
};

// The engine reads keys 0, 1, 2 and so on until a blank one. If the readme was not among the
// entries so far, the first blank key stands for the readme and reading goes on after it;
// otherwise the list ends there. With a.dll, b.dll and c.dll under 0, 1 and 3, the readme takes
// key 2, c.dll follows under 3, and the blank key 4 ends the run.
TEST(CopyEngine, ReadmeRuleDecidesWhatIsCopiedAndUnderWhichKeys) {
    struct Row {
        const char* name;
        Keys files;
        std::string readme;
        std::vector<std::string> copied;  // entries, in copy order
    };
    // The double copy follows from the readme check looking back only. With a.dll under 0 and
    // readme.txt under 2, key 1 is blank and no readme has been seen, so it is copied there; key 2
    // then lists it and it is copied again. With the readme under 0, the blank key 1 ends the list
    // and c.dll under 2 is not reached.
    const Row rows[] = {
        {"nothing listed, no readme", {}, "", {}},
        {"nothing listed, a readme", {}, "readme.txt", {"readme.txt"}},
        {"readme listed in other case",
         numbered({"a.dll", "ReadMe.TXT"}),
         "readme.txt",
         {"a.dll", "ReadMe.TXT"}},
        {"readme fills the gap at 2, then 3 goes on",
         {{"0", "a.dll"}, {"1", "b.dll"}, {"3", "c.dll"}},
         "readme.txt",
         {"a.dll", "b.dll", "readme.txt", "c.dll"}},
        {"readme listed only after the gap is copied twice",
         {{"0", "a.dll"}, {"2", "readme.txt"}},
         "readme.txt",
         {"a.dll", "readme.txt", "readme.txt"}},
        {"readme listed before the gap ends the list there",
         {{"0", "README.TXT"}, {"2", "c.dll"}},
         "readme.txt",
         {"README.TXT"}},
        {"no readme: the first gap ends the list", {{"0", "a.dll"}, {"2", "c.dll"}}, "", {"a.dll"}},
        // 0xC4 and 0xE4 are A and a with diaeresis: one letter in the user's locale.
        {"readme compared in the locale's lower case",
         numbered({"\xE4.txt"}),
         "\xC4.txt",
         {"\xE4.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CopyWorld world(section("Files", row.files));
        // All the files exist in each row, so an entry that is not copied was left out by the
        // readme rule and not because its source was missing.
        world.sourceFiles({"a.dll", "b.dll", "c.dll", "readme.txt", "\xE4.txt"});

        EXPECT_TRUE(world.copy(row.readme));

        // The description file is named so that the record writes to it do not count among the
        // copied files. Order and repeats matter here: a readme copied twice must appear twice.
        EXPECT_EQ(changed(world.platform, ChangeKind::FileWritten, kDescription),
                  under(kDest, row.copied));
        EXPECT_EQ(world.logged.log().count(Operation::CopyFile), row.copied.size());
        EXPECT_EQ(world.records.paths(), under(kDest, row.copied));
        // The counter equals the number of records and is therefore the next free key.
        // recordExtraDeletions relies on that when it continues the list.
        EXPECT_EQ(world.records.counter(), row.copied.size());
        EXPECT_FALSE(world.records.writeFailed);
        EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, row.copied)));
        for (const std::string& entry : row.copied) {
            EXPECT_EQ(world.platform.fileContents(kDest + entry),
                      world.platform.fileContents(kSource + entry))
                << entry;
        }
        EXPECT_TRUE(world.platform.messageBoxes().empty());
    }
}

// A failure ends the run at the failing entry: later entries are not tried, earlier copies and
// their records stay, and one message box is shown. A missing source is reported by its entry as
// listed, a failed folder or copy by its full destination path.
TEST(CopyEngine, FailureShowsItsMessageAndKeepsWhatWasDone) {
    struct Row {
        const char* name;
        std::vector<std::string> files;
        std::string readme;
        std::vector<std::string> sources;
        // Runs after the sources are in place and before the copy, so it can change a source file,
        // block a destination or make a chosen call fail.
        std::function<void(MemoryPlatform&, CallLog&)> arrange;
        bool japanese;
        MessageId id;
        std::string value;
        std::vector<std::string> recorded;  // entries copied and recorded before the failure
    };
    const auto nothing = [](MemoryPlatform&, CallLog&) {};
    // Injected failures count calls from 1. For "sub\\deep\\b.dat" the first CreateFolder makes
    // sub and the second, for sub\\deep, is refused, yet the message names the whole folder that
    // was wanted. In the last row the third CopyFile is the readme, after a.dll and b.dll.
    const Row rows[] = {
        {"listed file missing",
         {"a.dll", "b.dll", "c.dll"},
         "",
         {"a.dll", "c.dll"},
         nothing,
         false,
         MessageId::MsgFileMissing,
         "b.dll",
         {"a.dll"}},
        {"listed file missing, Japanese",
         {"a.dll", "b.dll", "c.dll"},
         "",
         {"a.dll", "c.dll"},
         nothing,
         true,
         MessageId::MsgFileMissing,
         "b.dll",
         {"a.dll"}},
        {"readme missing",
         {"a.dll"},
         "readme.txt",
         {"a.dll"},
         nothing,
         false,
         MessageId::MsgFileMissing,
         "readme.txt",
         {"a.dll"}},
        {"file dated 1975 counts as missing",
         {"a.dll", "b.dll"},
         "",
         {"a.dll", "b.dll"},
         [](MemoryPlatform& p, CallLog&) { p.setFileTime(kSource + "b.dll", FileTime{1975}); },
         false,
         MessageId::MsgFileMissing,
         "b.dll",
         {"a.dll"}},
        {"subfolder blocked by a file",
         {"a.dll", "sub\\b.dat", "c.dll"},
         "",
         {"a.dll", "sub\\b.dat", "c.dll"},
         [](MemoryPlatform& p, CallLog&) { p.addFile(kDest + "sub"); },
         false,
         MessageId::MsgFolderFailed,
         kDest + "sub\\",
         {"a.dll"}},
        {"subfolder creation refused",
         {"a.dll", "sub\\deep\\b.dat"},
         "",
         {"a.dll", "sub\\deep\\b.dat"},
         [](MemoryPlatform&, CallLog& log) { log.failCall(Operation::CreateFolder, 2); },
         true,
         MessageId::MsgFolderFailed,
         kDest + "sub\\deep\\",
         {"a.dll"}},
        {"destination held open",
         {"a.dll", "b.dll", "c.dll"},
         "",
         {"a.dll", "b.dll", "c.dll"},
         [](MemoryPlatform& p, CallLog&) {
             // The old file has to exist before it can be held open. This is the one row where the
             // engine waits and tries again, which the pause list below accounts for.
             p.addFile(kDest + "b.dll", "old");
             p.setHeldOpen(kDest + "b.dll");
         },
         false,
         MessageId::MsgCopyFailed,
         kDest + "b.dll",
         {"a.dll"}},
        {"destination read-only",
         {"a.dll", "sub\\b.dll"},
         "",
         {"a.dll", "sub\\b.dll"},
         [](MemoryPlatform& p, CallLog&) {
             // Adding this file also gives the destination its subfolder, so the run gets past
             // folder creation and fails at the copy itself. A read-only destination is not
             // retried: no extra pauses are expected for it.
             p.addFile(kDest + "sub\\b.dll", "old");
             p.setReadOnly(kDest + "sub\\b.dll");
         },
         true,
         MessageId::MsgCopyFailed,
         kDest + "sub\\b.dll",
         {"a.dll"}},
        {"copy refused by the system",
         {"a.dll", "b.dll"},
         "readme.txt",
         {"a.dll", "b.dll", "readme.txt"},
         [](MemoryPlatform&, CallLog& log) { log.failCall(Operation::CopyFile, 3); },
         false,
         MessageId::MsgCopyFailed,
         kDest + "readme.txt",
         {"a.dll", "b.dll"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CopyWorld world(section("Files", numbered(row.files)));
        world.sourceFiles(row.sources);
        row.arrange(world.platform, world.logged.log());
        world.japanese = row.japanese;

        // The Japanese setting changes the language of the box but not the outcome, so the checks
        // below are the same for both languages.
        EXPECT_FALSE(world.copy(row.readme));

        expectOnlyBox(world.platform, row.id, row.japanese, row.value);
        // Files placed with addFile, such as the old b.dll, are not among the changes, so this
        // list holds what the engine itself wrote.
        EXPECT_EQ(changed(world.platform, ChangeKind::FileWritten, kDescription),
                  under(kDest, row.recorded));
        EXPECT_EQ(world.records.paths(), under(kDest, row.recorded));
        EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, row.recorded)));
        // A read and a record write per file done, then the read of the failing
        // entry; a destination in use is tried again for 10 s first.
        std::vector<unsigned> pauses(2 * row.recorded.size() + 1, 500u);
        // With one file recorded the list starts with 2 * 1 + 1 = 3 pauses: read a.dll, write its
        // record, read b.dll. The name is wrapped in a std::string because comparing two char
        // pointers would compare addresses and not text.
        if (row.name == std::string("destination held open"))
            pauses.insert(pauses.end(), kInUseLimit / kInUsePause, kInUsePause);
        EXPECT_EQ(world.platform.pauses(), pauses);
        // The message is the last thing that happened.
        ASSERT_FALSE(world.platform.events().empty());
        EXPECT_EQ(world.platform.events().back().kind, EventKind::MessageBox);
    }
}

// Folders are made when the first file that needs them comes up, not in advance, and are not made
// again for later files. Only files are recorded, with their full path: the second entry of the
// first row gives "1=" followed by the destination and "sub\\deep\\b.dat".
TEST(CopyEngine, SubfoldersAreCreatedTopDownOnceAndRecordedUnderTheirKey) {
    // 表 is 0x95 0x5C in Shift_JIS and ソ is 0x83 0x5C: trail bytes, no delimiters.
    const std::string hyo = "\x95\x5C";
    // If the engine searched for backslashes byte by byte, it would split these names in the
    // middle of a character and create folders with broken names.
    const std::string so = "\x83\x5C";
    struct Row {
        const char* name;
        CodePage codePage;
        std::vector<std::string> files;
        std::vector<std::string> folders;  // created under the destination, in order
    };
    // Each row needs exactly three files and two folders in this shape: one file in the
    // destination, one two levels down, one in the first level. The expected order below picks
    // them by index.
    const Row rows[] = {
        {"two levels, then a file in the first",
         CodePage::Western,
         {"a.dll", "sub\\deep\\b.dat", "sub\\c.dat"},
         {"sub", "sub\\deep"}},
        {"Japanese names ending in a 0x5C trail byte",
         CodePage::Japanese,
         {"a.dll", hyo + "\\" + so + "\\" + so, hyo + "\\c.dat"},
         {hyo, hyo + "\\" + so}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The code page must match the names: the pair 0x83 0x5C is one character only in the
        // Japanese code page, while in the Western one its second byte is a real backslash.
        CopyWorld world(section("Files", numbered(row.files)), row.codePage);
        world.sourceFiles(row.files);

        EXPECT_TRUE(world.copy(""));

        EXPECT_EQ(changed(world.platform, ChangeKind::FolderCreated, kDescription),
                  under(kDest, row.folders));
        // Each folder exists before the file that needs it is written.
        std::vector<std::string> order;
        // The full list of changes is walked, since separate lists of folders and files would not
        // show how the two kinds interleave.
        for (const Change& change : world.platform.changes()) {
            if (change.kind == ChangeKind::FolderCreated ||
                change.kind == ChangeKind::FileWritten) {
                // The record written after each copy is also a file write, so the description file
                // is left out; otherwise it would appear between the copies.
                if (!world.platform.samePath(change.path, kDescription))
                    order.push_back(change.path);
            }
        }
        const std::vector<std::string> expectedOrder = under(
            kDest, {row.files[0], row.folders[0], row.folders[1], row.files[1], row.files[2]});
        EXPECT_EQ(order, expectedOrder);
        EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, row.files)));
        for (const std::string& entry : row.files) {
            EXPECT_TRUE(world.platform.fileExists(kDest + entry)) << entry;
        }
    }
}

// The function reports whether the whole folder exists at the end, not whether it created
// anything: an existing folder or a drive root gives true with no creation. A trailing delimiter
// makes no difference, and the levels already made before a failure stay.
TEST(CopyEngine, ForceDirectoriesCreatesMissingLevelsFromTheTop) {
    const std::string so = "C:\\\x83\x5C";  // C:\ソ, whose last byte is a trail byte
    struct Row {
        const char* folder;
        CodePage codePage;
        std::vector<std::string> existing;
        std::size_t failingCreation;  // 0: none
        bool result;
        std::vector<std::string> created;
    };
    // With the second creation failing, C:\\A is made, C:\\A\\B is refused and C:\\A\\B\\C is not
    // tried, so the result is false with one folder left behind.
    const Row rows[] = {
        {"C:\\A\\B\\C\\", CodePage::Western, {}, 0, true, {"C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}},
        {"C:\\A\\B\\C", CodePage::Western, {}, 0, true, {"C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}},
        {"C:\\A\\B\\C\\", CodePage::Western, {"C:\\A"}, 0, true, {"C:\\A\\B", "C:\\A\\B\\C"}},
        {"C:\\A\\B\\C\\", CodePage::Western, {"C:\\A\\B\\C"}, 0, true, {}},
        {"C:\\A\\B\\C\\", CodePage::Western, {}, 2, false, {"C:\\A"}},
        {"C:\\", CodePage::Western, {}, 0, true, {}},
        // Doubled delimiters, as an entry "sub\\a.dll" gives them.
        {"C:\\A\\\\", CodePage::Western, {}, 0, true, {"C:\\A"}},
        {"C:\\A\\\\B\\\\", CodePage::Western, {}, 0, true, {"C:\\A", "C:\\A\\B"}},
        {"", CodePage::Western, {}, 0, false, {}},
        {"X:\\A\\", CodePage::Western, {}, 0, false, {}},  // no drive X
        {"C:\\\x83\x5C\\x\\", CodePage::Japanese, {}, 0, true, {so, so + "\\x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("folder ") + row.folder);
        MemoryPlatform platform(row.codePage);
        LoggedPlatform logged(platform);
        // These folders are set up outside the list of changes, so the created list below holds
        // only the levels that forceDirectories added.
        for (const std::string& folder : row.existing) platform.addFolder(folder);
        if (row.failingCreation != 0)
            logged.log().failCall(Operation::CreateFolder, row.failingCreation);

        EXPECT_EQ(forceDirectories(logged, row.folder), row.result);

        std::vector<std::string> created;
        for (const Change& change : platform.changes()) {
            if (change.kind == ChangeKind::FolderCreated) created.push_back(change.path);
        }
        EXPECT_EQ(created, row.created);
        // A failed level is not followed by attempts below it.
        if (row.failingCreation != 0) {
            // Failures are numbered from 1, so if the second call fails and the total is also 2,
            // the failed call was the last one.
            EXPECT_EQ(logged.log().count(Operation::CreateFolder), row.failingCreation);
        }
    }
}

// Delete names files that may appear only later, so its entries are recorded without a check that
// they exist. After three copies the counter is 3, and x.cfg and sub\\y.cfg take keys 3 and 4.
TEST(CopyEngine, DeleteEntriesContinueTheKeysWithoutLookingAtFiles) {
    CopyWorld world(section("Files", numbered({"a.dll", "b.dll", "c.dll"})) +
                    section("Delete", numbered({"x.cfg", "sub\\y.cfg"})));
    world.sourceFiles({"a.dll", "b.dll", "c.dll"});
    ASSERT_TRUE(world.copy(""));
    ASSERT_EQ(world.records.counter(), 3u);
    // Copying searches for files and reads attributes too, so the counts are taken here and
    // compared afterwards; the absolute numbers would say nothing about the Delete step.
    const std::size_t searches = world.logged.log().count(Operation::FindFile);
    const std::size_t attributeReads = world.logged.log().count(Operation::Attributes);
    const std::size_t pauses = world.platform.pauses().size();
    const std::size_t writes = world.platform.changes().size();

    recordExtraDeletions(world.logged, world.records, world.description, kDest);

    EXPECT_EQ(world.records.counter(), 5u);
    EXPECT_EQ(delFiles(world.platform, kDescription),
              lines(under(kDest, {"a.dll", "b.dll", "c.dll", "x.cfg", "sub\\y.cfg"})));
    EXPECT_EQ(world.logged.log().count(Operation::FindFile), searches);
    EXPECT_EQ(world.logged.log().count(Operation::Attributes), attributeReads);
    // The record for sub\\y.cfg is written although its folder does not exist; recording must not
    // create it.
    EXPECT_FALSE(world.platform.folderExists(kDest + "sub"));
    // Read, write, read, write, closing read: 500 ms each.
    const std::vector<unsigned> all = world.platform.pauses();
    EXPECT_EQ(std::vector<unsigned>(all.begin() + pauses, all.end()),
              std::vector<unsigned>(5, 500u));
    // Only the description file was written.
    for (std::size_t i = writes; i < world.platform.changes().size(); ++i) {
        EXPECT_TRUE(world.platform.samePath(world.platform.changes()[i].path, kDescription));
    }
}

TEST(CopyEngine, PausesFollowEachReadAndEachRecordWrite) {
    CopyWorld world(section("Files", numbered({"a.dll", "b.dll"})) +
                    section("Delete", numbered({"x.cfg"})));
    world.sourceFiles({"a.dll", "b.dll", "readme.txt"});

    // Keys 0 and 1 each cost a read and a record write, the blank key 2 costs a read and then the
    // readme's record write, and the blank key 3 costs the closing read: 2 + 2 + 2 + 1 = 7 pauses,
    // from four reads and three writes.
    ASSERT_TRUE(world.copy("readme.txt"));
    // a.dll, b.dll, then the readme at the first blank key, then the closing read.
    EXPECT_EQ(world.platform.pauses(), std::vector<unsigned>(7, 500u));
    EXPECT_EQ(world.logged.log().count(Operation::ReadProfileString), 4u);
    EXPECT_EQ(world.logged.log().count(Operation::WriteProfileString), 3u);

    // Adds three pauses: read x.cfg, write its record, read the blank key after it. The total is
    // then 10.
    recordExtraDeletions(world.logged, world.records, world.description, kDest);
    EXPECT_EQ(world.platform.pauses(), std::vector<unsigned>(10, 500u));

    // The key after the last record goes, then the next key is read to find
    // stale records beyond it.
    endRemovalRecords(world.records, world.description);
    std::vector<unsigned> expected(11, 500u);
    expected.push_back(300u);
    EXPECT_EQ(world.platform.pauses(), expected);
    EXPECT_EQ(world.platform.events().size(), 12u) << "nothing but pauses happened";
}

// Entries that name a place outside the destination folder or hold a
// wildcard or a colon, with a source file they could reach (empty for none).
struct EscapeRow {
    const char* entry;
    const char* source;
};
// The copy test and the Delete test share this table, so a new row is checked as a listed file, as
// the readme and as a Delete entry.
const EscapeRow kEscaping[] = {
    {"..\\evil.dll", "D:\\evil.dll"},
    {"..\\tavik.exe", "D:\\tavik.exe"},
    {"sub\\..\\..\\evil.dll", "D:\\evil.dll"},
    {"sub/../../y.dll", "D:\\y.dll"},
    {"C:\\evil.dll", ""},
    {"\\evil.dll", "D:\\Src\\evil.dll"},
    {"/evil.dll", "D:\\Src\\evil.dll"},
    {"\\\\server\\share\\x.dll", "D:\\Src\\server\\share\\x.dll"},
    // No file name holds a wildcard; a search would match a.dll.
    {"*.dll", ""},
    {"a.dl?", ""},
    {"sub\\*", "D:\\Src\\sub\\x.dat"},
    // A colon past the drive names a stream: refused though the normalized
    // path would land on a file of the folder.
    {":..x\\y\\..\\..\\b.dll", "D:\\Src\\b.dll"},
    {"b.dll:Zone.Identifier", "D:\\Src\\b.dll"},
};
// Guards against a check that is too strict: two dots inside a name such as a..b.dll are not a
// step to the parent folder, and a plain subfolder is allowed.
const char* const kStaysInside[] = {"sub\\b.dat", "a..b.dll"};
// Entries that stay in the destination but name no file there: the folder
// itself, or a device.
const char* const kNamesNoFile[] = {".", "sub\\..", "...", "CON", "con.txt", "sub\\NUL"};

// The entry is checked before any folder is created or file copied, and the refusal takes the form
// of a failed copy. The readme name goes through the same check as a listed file, so both ways in
// are tried.
TEST(CopyEngine, EntriesLeavingTheDestinationAreRefusedLikeAFailedCopy) {
    for (const bool asReadme : {false, true}) {
        for (const EscapeRow& row : kEscaping) {
            SCOPED_TRACE(std::string(asReadme ? "readme " : "entry ") + row.entry);
            // As a listed file the entry stands between two good ones: a.dll must be copied and
            // recorded, and c.dll must not be, which shows that the run stops at the refusal.
            const std::vector<std::string> files =
                asReadme ? std::vector<std::string>{"a.dll"}
                         : std::vector<std::string>{"a.dll", row.entry, "c.dll"};
            CopyWorld world(section("Files", numbered(files)));
            world.sourceFiles({"a.dll", "c.dll"});
            if (*row.source != '\0') world.platform.addFile(row.source, "outside");
            // This is where "..\\tavik.exe" would land from the destination folder. The file is
            // put there so that the content check below notices if it was overwritten.
            world.platform.addFile("C:\\Tavik\\tavik.exe", "MZ tavik");

            EXPECT_FALSE(world.copy(asReadme ? row.entry : ""));

            // The message shows the destination with the entry as written, such as
            // C:\\Tavik\\PlugIns\\..\\evil.dll, and not the normalized path.
            expectOnlyBox(world.platform, MessageId::MsgCopyFailed, false, kDest + row.entry);
            EXPECT_EQ(changed(world.platform, ChangeKind::FileWritten, kDescription),
                      under(kDest, {"a.dll"}));
            EXPECT_TRUE(changed(world.platform, ChangeKind::FolderCreated, kDescription).empty());
            EXPECT_EQ(world.platform.fileContents("C:\\Tavik\\tavik.exe"), "MZ tavik");
            EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, {"a.dll"})));
        }
    }
    for (const char* entry : kStaysInside) {
        SCOPED_TRACE(std::string("entry ") + entry);
        CopyWorld world(section("Files", numbered({"a.dll", entry})));
        world.sourceFiles({"a.dll", entry});
        EXPECT_TRUE(world.copy(""));
        EXPECT_TRUE(world.platform.fileExists(kDest + entry));
        EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, {"a.dll", entry})));
    }
}

// These entries are reported as a missing file and not as a failed copy, because they stay within
// the folder but have no file to copy. The message then holds the entry alone.
TEST(CopyEngine, EntriesThatNameNoFileAreMissing) {
    for (const bool asReadme : {false, true}) {
        for (const char* entry : kNamesNoFile) {
            SCOPED_TRACE(std::string(asReadme ? "readme " : "entry ") + entry);
            const std::vector<std::string> files =
                asReadme ? std::vector<std::string>{"a.dll"}
                         : std::vector<std::string>{"a.dll", entry, "c.dll"};
            CopyWorld world(section("Files", numbered(files)));
            // The file sub\\x.dat makes the source folder sub exist, so "sub\\.." and "sub\\NUL"
            // are reported as missing although their folder is there.
            world.sourceFiles({"a.dll", "c.dll", "sub\\x.dat"});

            EXPECT_FALSE(world.copy(asReadme ? entry : ""));

            expectOnlyBox(world.platform, MessageId::MsgFileMissing, false, entry);
            EXPECT_EQ(changed(world.platform, ChangeKind::FileWritten, kDescription),
                      under(kDest, {"a.dll"}));
            EXPECT_TRUE(changed(world.platform, ChangeKind::FolderCreated, kDescription).empty());
            EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, {"a.dll"})));
        }
    }
}

// A refused Delete entry is skipped and reading goes on, unlike a refused copy, which ends the
// run. It also uses up no key: with "..\\evil.dll" before x.cfg, a.dll keeps key 0, x.cfg gets key
// 1 and the counter ends at 2. A record outside the folder would make the uninstall delete a file
// there.
TEST(CopyEngine, DeleteEntriesLeavingTheDestinationAreNotRecorded) {
    std::vector<std::pair<std::string, std::vector<std::string>>> cases;
    for (const EscapeRow& row : kEscaping) cases.push_back({row.entry, {"x.cfg"}});
    for (const char* entry : kNamesNoFile) cases.push_back({entry, {"x.cfg"}});
    // An entry that stays inside is recorded as well, so here three records are expected, with
    // x.cfg under key 2.
    for (const char* entry : kStaysInside) cases.push_back({entry, {entry, "x.cfg"}});
    for (const auto& [entry, recorded] : cases) {
        SCOPED_TRACE("Delete entry " + entry);
        CopyWorld world(section("Files", numbered({"a.dll"})) +
                        section("Delete", numbered({entry, "x.cfg"})));
        world.sourceFiles({"a.dll"});
        ASSERT_TRUE(world.copy(""));

        recordExtraDeletions(world.logged, world.records, world.description, kDest);

        std::vector<std::string> expected = {"a.dll"};
        expected.insert(expected.end(), recorded.begin(), recorded.end());
        EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, expected)));
        EXPECT_EQ(world.records.counter(), expected.size());
    }
}

// A copy that stayed read-only would block the next run, since a read-only destination makes a
// copy fail. Only that one attribute is dropped: b.dll is hidden and read-only at the source, and
// its copy is still hidden.
TEST(CopyEngine, CopiesDoNotInheritTheReadOnlyAttribute) {
    CopyWorld world(section("Files", numbered({"a.dll", "b.dll"})));
    world.sourceFiles({"a.dll", "b.dll"});
    world.platform.setReadOnly(kSource + "a.dll");
    ASSERT_TRUE(world.platform.setAttributes(
        kSource + "b.dll", kAttributeReadOnly | kAttributeHidden | kAttributeArchive));

    ASSERT_TRUE(world.copy(""));

    EXPECT_EQ(world.platform.attributesOf(kDest + "a.dll"), kAttributeArchive);
    EXPECT_EQ(world.platform.attributesOf(kDest + "b.dll"), kAttributeHidden | kAttributeArchive);
    // The attributes are optional. A source that had vanished would count as 0 here and fail the
    // check.
    EXPECT_NE(world.platform.attributesOf(kSource + "a.dll").value_or(0) & kAttributeReadOnly, 0u)
        << "the source is left as it was";
    // A second run replaces the copies, and the uninstall can delete them.
    EXPECT_TRUE(world.copy(""));
    EXPECT_TRUE(world.platform.messageBoxes().empty());
    EXPECT_TRUE(removeRecordedFiles(world.logged, world.description));
    EXPECT_FALSE(world.platform.fileExists(kDest + "a.dll"));
    EXPECT_FALSE(world.platform.fileExists(kDest + "b.dll"));
}

// Records of an earlier run under keys "0" to "4", naming files that exist.
std::vector<std::string> oldRecords() {
    return under(kDest, {"old0.dll", "old1.dll", "old2.dll", "old3.dll", "old4.dll"});
}

// The old list has five records and the rows write 0, 2, 3 and 5 new ones. With two new records,
// keys 0 and 1 are overwritten and the old keys 2 to 4 must go, or the uninstall would read on
// into them and delete files of the earlier run.
TEST(CopyEngine, ARunsRecordsEndWithTheRun) {
    struct Row {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> deletes;
    };
    const Row rows[] = {
        {"nothing copied", {}, {}},
        {"two files", {"a.dll", "b.dll"}, {}},
        {"two files and a Delete entry", {"a.dll", "b.dll"}, {"x.cfg"}},
        {"as many records as before", {"a.dll", "b.dll", "c.dll", "d.dll"}, {"x.cfg"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CopyWorld world(section("Files", numbered(row.files)) +
                        section("Delete", numbered(row.deletes)) +
                        section("DelFiles", numbered(oldRecords())));
        world.sourceFiles(row.files);
        // The old files exist, so a stale record that survived would show up as a deleted file at
        // the end of the test.
        for (const std::string& old : oldRecords()) world.platform.addFile(old, "old");
        for (const std::string& entry : row.deletes)
            world.platform.addFile(kDest + entry, "made later");

        ASSERT_TRUE(world.copy(""));
        recordExtraDeletions(world.logged, world.records, world.description, kDest);
        // Must come after both the copy and the Delete step, because it cuts the list at the
        // counter; called earlier, it would not know the final number of records.
        endRemovalRecords(world.records, world.description);

        std::vector<std::string> entries = row.files;
        entries.insert(entries.end(), row.deletes.begin(), row.deletes.end());
        // The earlier run's keys beyond this run's records are gone.
        EXPECT_EQ(delFiles(world.platform, kDescription), lines(under(kDest, entries)));
        const std::vector<std::string> stale = oldRecords();

        // The uninstall reads this run's records and nothing of the earlier run.
        EXPECT_TRUE(removeRecordedFiles(world.logged, world.description));
        for (const std::string& entry : entries) {
            EXPECT_FALSE(world.platform.fileExists(kDest + entry)) << entry;
        }
        for (const std::string& old : stale) {
            EXPECT_TRUE(world.platform.fileExists(old)) << old;
        }
    }
}

// A refused record write does not stop the copy: the records stay in memory and writeFailed is
// set, so they can be written to the host copy later.
TEST(CopyEngine, RecordsThatCannotBeWrittenReachTheHostCopy) {
    // Read-only media: the description file and the plug-in files are read-only.
    const std::string text = section("Files", numbered({"a.dll", "sub\\b.dat"})) +
                             section("Delete", numbered({"x.cfg"})) +
                             section("DelFiles", numbered(oldRecords()));
    CopyWorld world(text);
    world.sourceFiles({"a.dll", "sub\\b.dat"});
    world.platform.setReadOnly(kSource + "a.dll");
    world.platform.setReadOnly(kSource + "sub\\b.dat");
    world.platform.setReadOnly(kDescription);
    for (const std::string& old : oldRecords()) world.platform.addFile(old, "old");
    world.platform.addFile(kDest + "x.cfg", "made later");
    // The copy in the host folder, as the host-folder step leaves it.
    world.platform.addFile(kHostCopy, *world.platform.fileContents(kDescription));

    ASSERT_TRUE(world.copy(""));
    recordExtraDeletions(world.logged, world.records, world.description, kDest);
    endRemovalRecords(world.records, world.description);

    EXPECT_TRUE(world.records.writeFailed);
    const std::vector<std::string> entries = {"a.dll", "sub\\b.dat", "x.cfg"};
    EXPECT_EQ(world.records.paths(), under(kDest, entries));
    EXPECT_EQ(delFiles(world.platform, kDescription), lines(oldRecords())) << "source unchanged";

    DescriptionFile hostCopy(world.logged, kHostCopy);
    EXPECT_TRUE(writeRemovalRecordsInto(world.records, hostCopy));

    EXPECT_EQ(delFiles(world.platform, kHostCopy), lines(under(kDest, entries)));

    // Run on the host copy, the removal deletes the recorded files and then the host copy itself,
    // as the last check shows.
    EXPECT_TRUE(removeRecordedFiles(world.logged, hostCopy));
    for (const std::string& entry : entries) {
        EXPECT_FALSE(world.platform.fileExists(kDest + entry)) << entry;
    }
    for (const std::string& old : oldRecords()) EXPECT_TRUE(world.platform.fileExists(old)) << old;
    EXPECT_FALSE(world.platform.fileExists(kHostCopy));
}

// A host copy that refuses a write, or the end of its list, does not hold the
// run's records, and says so.
TEST(CopyEngine, HostCopyThatRefusesTheRecordsSaysSo) {
    // Three records are written, so the cases are the first write, the last write and the deletion
    // that ends the list after them.
    const std::vector<std::pair<Operation, std::size_t>> refusals = {
        {Operation::WriteProfileString, 1},
        {Operation::WriteProfileString, 3},
        {Operation::DeleteProfileKey, 1},
    };
    for (const auto& [operation, nth] : refusals) {
        SCOPED_TRACE(std::string(operationName(operation)) + " " + std::to_string(nth));
        CopyWorld world(section("DelFiles", numbered(oldRecords())));
        InstalledFiles records;
        for (const std::string& path : under(kDest, {"a.dll", "b.dll", "c.dll"})) {
            records.files.push_back({path, 0});
        }
        // The host copy starts with five old records, so a failure part way leaves a mixture of
        // old and new ones; the false result is what tells the caller.
        world.platform.addFile(kHostCopy, *world.platform.fileContents(kDescription));
        world.logged.log().failCall(operation, nth);
        DescriptionFile hostCopy(world.logged, kHostCopy);

        EXPECT_FALSE(writeRemovalRecordsInto(records, hostCopy));
        // Confirms that the planned failure really happened. Without this, a false result from
        // some other cause would pass unnoticed.
        EXPECT_EQ(world.logged.log().injected().size(), 1u);
    }
}

}  // namespace
}  // namespace setup
