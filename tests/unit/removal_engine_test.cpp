// The removal engine over MemoryPlatform: which recorded files go, where it
// stops, the description file last, the pauses, folders emptied on the way,
// folders named PlugIns that always stay, records outside any PlugIns folder
// or holding wildcards that delete nothing, and records too long for any path.
#include "files/removal_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/text_rules.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"

namespace setup {
namespace {

// The folder constants end in a backslash so that names can be appended directly. kHost stands
// first because the others are built from it, and globals of one file are initialized in the order
// they are written.
const std::string kHost = "C:\\Tavik\\";
const std::string kHostPlugins = kHost + "PlugIns\\";
const std::string kDataPlugins = "C:\\Data\\PlugIns\\";
const std::string kDescription = kHost + "myplugin.inf";

std::string plugin(const std::string& entry) { return kHostPlugins + entry; }

// The host folder with tavik.exe and its plug-in folder, a data plug-in
// folder, and the host copy of the description file holding the records.
struct RemovalWorld {
    // The records become keys 0, 1, 2 and so on of [DelFiles], the order in which the engine takes
    // them. The set-up goes straight to platform and not through logged, so it adds nothing to the
    // call counts in the log.
    explicit RemovalWorld(const std::vector<std::string>& records,
                          CodePage codePage = CodePage::Western)
        : platform(codePage) {
        platform.addFile(kHost + "tavik.exe", "MZ tavik");
        platform.addFolder(kHostPlugins);
        platform.addFolder(kDataPlugins);
        std::string text = "[General]\r\nName=My Plugin\r\nUninstallKey=MyPlugin\r\n[DelFiles]\r\n";
        for (std::size_t key = 0; key < records.size(); ++key) {
            text += std::to_string(key) + "=" + records[key] + "\r\n";
        }
        platform.addFile(kDescription, text);
    }

    void files(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) platform.addFile(path, "bytes");
    }

    // The default scope accepts records inside any folder named PlugIns; tests that narrow it pass
    // their own. The description file is opened over logged, so its reads are counted and calls
    // can be made to fail.
    bool run(const RemovalScope& scope = RemovalScope()) {
        DescriptionFile description(logged, kDescription);
        return removeRecordedFiles(logged, description, scope);
    }

    std::vector<std::string> changed(ChangeKind kind) const {
        std::vector<std::string> out;
        for (const Change& change : platform.changes()) {
            if (change.kind == kind) out.push_back(change.path);
        }
        return out;
    }

    // Must be declared before logged, which wraps it: members are initialized in this order.
    // Changes made through logged are read back here.
    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what run() runs over
};

TEST(RemovalEngine, DeletesRecordedFilesInOrderThenTheDescriptionFile) {
    struct Row {
        const char* name;
        std::vector<std::string> records;
        std::vector<std::string> present;
        std::function<void(MemoryPlatform&)> arrange;
        bool result;
        std::vector<std::string> deleted;  // in order
        // One read per record reached, plus one that finds no further key and ends the list: four
        // records give 5. When the engine stops at a file that last read is missing, so a followed
        // by a held-open b gives 2.
        std::size_t reads;
    };
    const auto nothing = [](MemoryPlatform&) {};
    const std::string a = plugin("a.dll"), b = plugin("b.dll"), c = plugin("sub\\c.dll");
    const std::string gone = plugin("gone.dll");
    // Where the engine stops at b, the records after it and the description file stay as well, so
    // the list of what is left is not lost. In the last row the recorded files are already gone
    // when the description file fails, and the result is still false.
    const Row rows[] = {
        {"no records", {}, {}, nothing, true, {kDescription}, 1},
        {"files already gone are passed over",
         {gone, a, plugin("never.cfg"), b},
         {a, b},
         nothing,
         true,
         {a, b, kDescription},
         5},
        {"a file dated 1975 counts as gone",
         {a, b},
         {a, b},
         [&](MemoryPlatform& p) { p.setFileTime(a, FileTime{1975}); },
         true,
         {b, kDescription},
         3},
        {"a folder is no file", {plugin("sub"), b}, {c, b}, nothing, true, {b, kDescription}, 3},
        {"held-open file stops the engine",
         {a, b, c},
         {a, b, c},
         [&](MemoryPlatform& p) { p.setHeldOpen(b); },
         false,
         {a},
         2},
        {"read-only file stops the engine",
         {a, b, c},
         {a, b, c},
         [&](MemoryPlatform& p) { p.setReadOnly(b); },
         false,
         {a},
         2},
        {"description file that cannot be deleted",
         {a, b},
         {a, b},
         [](MemoryPlatform& p) { p.setHeldOpen(kDescription); },
         false,
         {a, b},
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemovalWorld world(row.records);
        world.files(row.present);
        row.arrange(world.platform);

        EXPECT_EQ(world.run(), row.result);

        EXPECT_EQ(world.changed(ChangeKind::FileDeleted), row.deleted);
        EXPECT_EQ(world.logged.log().count(Operation::ReadProfileString), row.reads);
        for (const std::string& path : row.present) {
            const bool deleted =
                std::find(row.deleted.begin(), row.deleted.end(), path) != row.deleted.end();
            // The file dated 1975 is expected to be still on disk here: the engine passes it over
            // as gone, but the platform goes on reporting it.
            EXPECT_EQ(world.platform.fileExists(path), !deleted) << path;
        }
        const bool descriptionDeleted = row.deleted.back() == kDescription;
        EXPECT_EQ(world.platform.fileExists(kDescription), !descriptionDeleted);
        EXPECT_TRUE(world.platform.fileExists(kHost + "tavik.exe"));
        EXPECT_TRUE(world.platform.messageBoxes().empty()) << "no message of its own";
    }
}

TEST(RemovalEngine, PausesAfterEachReadAndEachDeletion) {
    struct Row {
        const char* name;
        std::function<void(MemoryPlatform&)> arrange;
        std::vector<unsigned> pauses;
    };
    const std::string a = plugin("a.dll"), b = plugin("b.dll");
    // The first row traced: read a 300, delete it 200, read gone.dll 300, read b 300, delete it
    // 200, then 300 for the read that finds no more records. Deleting the description file adds no
    // pause.
    const Row rows[] = {
        {"a, a gone file, b", [](MemoryPlatform&) {}, {300, 200, 300, 300, 200, 300}},
        {"b held open", [&](MemoryPlatform& p) { p.setHeldOpen(b); }, {300, 200, 300, 300}},
    };
    // A file in use is tried again, 250 ms apart, for 10 s.
    std::vector<unsigned> heldPauses = rows[1].pauses;
    // 40 waits of 250 ms make the 10 s. After them the engine gives up, so neither the 200 of a
    // deletion nor another read follows.
    heldPauses.insert(heldPauses.end(), 40, 250);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemovalWorld world({a, plugin("gone.dll"), b});
        world.files({a, b});
        row.arrange(world.platform);
        world.run();
        EXPECT_EQ(world.platform.pauses(), &row == &rows[1] ? heldPauses : row.pauses);
    }
}

TEST(RemovalEngine, EmptiedFolderGoesWithItsLastFileButNoParentIsRevisited) {
    {
        SCOPED_TRACE("two files in one subfolder");
        const std::string x = plugin("sub\\x.dll"), y = plugin("sub\\y.dll");
        RemovalWorld world({x, y});
        world.files({x, y});

        EXPECT_TRUE(world.run());

        EXPECT_FALSE(world.platform.folderExists(kHostPlugins + "sub"));
        // The folder is tried without a look at whether it is empty: with y.dll still inside, the
        // first try fails, and the engine does not count that as an error.
        EXPECT_EQ(world.logged.log().count(Operation::RemoveFolder), 2u) << "tried after each file";
        std::vector<ChangeKind> kinds;
        for (const Change& change : world.platform.changes()) kinds.push_back(change.kind);
        EXPECT_EQ(kinds,
                  (std::vector<ChangeKind>{ChangeKind::FileDeleted, ChangeKind::FileDeleted,
                                           ChangeKind::FolderRemoved, ChangeKind::FileDeleted}))
            << "the folder goes after the second file, not after the first";
        EXPECT_TRUE(world.platform.folderExists(kHostPlugins)) << "not revisited, and kept anyway";
    }
    {
        SCOPED_TRACE("a folder below another PlugIns folder");
        const std::string only = "C:\\Other\\PlugIns\\sub\\only.dll";
        const std::string lone = "C:\\Lone\\plugins\\z.dll";
        // Neither folder is Tavik's. The default scope goes by the folder's name in any case, so
        // "plugins" in lower case counts both for allowing the deletion and for keeping the
        // folder.
        RemovalWorld world({only, lone});
        world.files({only, lone});

        EXPECT_TRUE(world.run());

        EXPECT_FALSE(world.platform.fileExists(only));
        EXPECT_FALSE(world.platform.folderExists("C:\\Other\\PlugIns\\sub"));
        EXPECT_TRUE(world.platform.folderExists("C:\\Other\\PlugIns"));
        EXPECT_FALSE(world.platform.fileExists(lone));
        EXPECT_TRUE(world.platform.folderExists("C:\\Lone\\plugins"));
    }
}

TEST(RemovalEngine, NoFolderNamedPlugInsIsEverRemoved) {
    struct Row {
        const char* record;
        std::string file;   // where the record's file is
        std::string stays;  // folder left empty that must remain
        std::string goes;   // emptied folder that must be removed, if any
    };
    // The doubled backslash and the "." have to be normalized away before the folder is judged. In
    // "C:\TAVIK\PLUGINS\\a.dll" the part before the file name would otherwise end in an empty
    // name, and PlugIns would not be recognized as the folder to keep.
    const Row rows[] = {
        {"C:\\Tavik\\PlugIns\\a.dll", plugin("a.dll"), kHostPlugins, ""},
        {"c:\\tavik\\plugins\\a.dll", plugin("a.dll"), kHostPlugins, ""},
        {"C:\\TAVIK\\PLUGINS\\\\a.dll", plugin("a.dll"), kHostPlugins, ""},
        {"C:\\Tavik\\PlugIns\\.\\a.dll", plugin("a.dll"), kHostPlugins, ""},
        {"c:\\data\\plugins\\b.dll", kDataPlugins + "b.dll", kDataPlugins, ""},
        {"C:\\Data\\PlugIns\\\\b.dll", kDataPlugins + "b.dll", kDataPlugins, ""},
        {"C:\\Tavik\\PlugIns\\sub\\c.dll", plugin("sub\\c.dll"), kHostPlugins, plugin("sub")},
        {"c:\\data\\PLUGINS\\Sub\\c.dll", kDataPlugins + "sub\\c.dll", kDataPlugins,
         kDataPlugins + "sub"},
        // Another user's data folder, or one the setting no longer names.
        {"D:\\Old\\PlugIns\\d.dll", "D:\\Old\\PlugIns\\d.dll", "D:\\Old\\PlugIns", ""},
        // A folder named PlugIns below the plug-in folder may be a data
        // folder's (a data folder inside Tavik's plug-in folder, the setting
        // changed since): it stays, even if an entry made it.
        {"C:\\Tavik\\PlugIns\\PlugIns\\e.dll", plugin("PlugIns\\e.dll"), plugin("PlugIns"), ""},
        {"C:\\Tavik\\PlugIns\\Data\\PlugIns\\e.dll", plugin("Data\\PlugIns\\e.dll"),
         plugin("Data\\PlugIns"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("record ") + row.record);
        RemovalWorld world({row.record});
        world.files({row.file});

        EXPECT_TRUE(world.run());

        EXPECT_FALSE(world.platform.fileExists(row.file));
        EXPECT_TRUE(world.platform.folderExists(row.stays));
        // An empty goes means that no folder is expected to go. In the last row Data stays too,
        // since it still holds its PlugIns folder.
        if (!row.goes.empty()) {
            EXPECT_FALSE(world.platform.folderExists(row.goes));
        }
    }
}

// Records a stale or tampered description file may hold: only files strictly
// inside a folder named PlugIns go, judged after normalization; the rest are
// passed over like missing files and the engine goes on.
TEST(RemovalEngine, OnlyFilesInsideAPlugInsFolderAreDeleted) {
    // In code page 1252 the two bytes are a letter and a delimiter, so the path has a folder
    // PlugIns. In code page 932 they are one character that belongs to the folder's name, and that
    // longer name does not match.
    const std::string so = "\x83\x5C";  // ソ: its second byte is 0x5C
    struct Row {
        const char* name;
        std::string record;
        std::string file;  // an existing file the record might reach
        bool deleted;
        CodePage codePage = CodePage::Western;
    };
    // "C:\Tavik\PlugIns\..\tavik.exe" has PlugIns in its text but normalizes to
    // C:\Tavik\tavik.exe, hence the judgement on the result. A record must also begin with drive,
    // colon and backslash: spellings that Windows could resolve to a.dll, such as one with
    // slashes, a relative one or a short name, are passed over as well.
    const Row rows[] = {
        {"a document", "C:\\Users\\me\\report.doc", "C:\\Users\\me\\report.doc", false},
        {"the host's program", "C:\\Tavik\\tavik.exe", "C:\\Tavik\\tavik.exe", false},
        {"a desktop file", "C:\\Users\\me\\Desktop\\notes.txt", "C:\\Users\\me\\Desktop\\notes.txt",
         false},
        {"climbing out of the plug-in folder", "C:\\Tavik\\PlugIns\\..\\tavik.exe",
         "C:\\Tavik\\tavik.exe", false},
        {"climbing out of a subfolder", "C:\\Tavik\\PlugIns\\sub\\..\\..\\x.dll",
         "C:\\Tavik\\x.dll", false},
        {"PlugIns as part of a name", "C:\\MyPlugIns\\a.dll", "C:\\MyPlugIns\\a.dll", false},
        {"PlugIns as the start of a name", "C:\\PlugInsX\\a.dll", "C:\\PlugInsX\\a.dll", false},
        {"a file named PlugIns", "C:\\Users\\me\\PlugIns", "C:\\Users\\me\\PlugIns", false},
        {"a star matching a.dll", plugin("*.dll"), plugin("a.dll"), false},
        {"a question mark matching a.dll", plugin("a.dl?"), plugin("a.dll"), false},
        {"inside the host's plug-in folder", plugin("a.dll"), plugin("a.dll"), true},
        {"in any case", "c:\\TAVIK\\plugins\\a.dll", plugin("a.dll"), true},
        {"with slashes", "c:/TAVIK/plugins/a.dll", plugin("a.dll"), false},
        {"with a slash after the drive", "C:/Tavik\\PlugIns\\a.dll", plugin("a.dll"), false},
        {"relative to the current folder", "PlugIns\\a.dll", "C:\\Work\\PlugIns\\a.dll", false},
        {"relative to the drive's current folder", "C:PlugIns\\a.dll", "C:\\Work\\PlugIns\\a.dll",
         false},
        {"rooted without a drive", "\\Tavik\\PlugIns\\a.dll", plugin("a.dll"), false},
        {"a short name", "C:\\Tavik\\PLUGIN~1\\a.dll", plugin("a.dll"), false},
        {"0x5C as a delimiter in code page 1252", "C:\\x\\" + so + "PlugIns\\a.dll",
         "C:\\x\\" + so + "PlugIns\\a.dll", true},
        {"0x5C as a trail byte in code page 932", "C:\\x\\" + so + "PlugIns\\a.dll",
         "C:\\x\\" + so + "PlugIns\\a.dll", false, CodePage::Japanese},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A second record that may be deleted in each row; it is gone only if the engine went on
        // past the first.
        const std::string after = plugin("after.dll");
        RemovalWorld world({row.record, after}, row.codePage);
        world.files({row.file, after});

        EXPECT_TRUE(world.run());

        EXPECT_EQ(world.platform.fileExists(row.file), !row.deleted) << row.file;
        EXPECT_FALSE(world.platform.fileExists(after)) << "the next record goes on";
        EXPECT_FALSE(world.platform.fileExists(kDescription));
        EXPECT_TRUE(world.platform.folderExists(folderPart(row.file, world.platform)))
            << "no folder of a passed-over record is removed";
    }
}

TEST(RemovalEngine, RecordThatCannotBeNormalizedIsPassedOver) {
    const std::vector<std::string> records = {plugin("a.dll"), plugin("sub\\b.dll")};
    // A first run without failures counts the FullPath calls; the loop then repeats the removal
    // once for each of them and makes that call fail.
    std::size_t calls = 0;
    {
        RemovalWorld clean(records);
        clean.files(records);
        ASSERT_TRUE(clean.run());
        calls = clean.logged.log().count(Operation::FullPath);
        // With a count of zero the loop below would not run, and the test would pass without
        // having checked anything.
        ASSERT_GT(calls, 0u);
    }
    for (std::size_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("fullPath call " + std::to_string(nth) + " fails");
        RemovalWorld world(records);
        world.files(records);
        world.logged.log().failCall(Operation::FullPath, nth);

        EXPECT_TRUE(world.run());

        ASSERT_EQ(world.logged.log().injected().size(), 1u) << "the failure met a call";
        // Each record is normalized once, in key order: the failing call is
        // record nth's, whose file and folder stay; the others go.
        for (std::size_t i = 0; i < records.size(); ++i) {
            // nth counts from 1 and i from 0. With nth 2, a.dll goes while sub\b.dll stays; as an
            // emptied folder goes only after a deletion in it, sub stays too.
            EXPECT_EQ(world.platform.fileExists(records[i]), i + 1 == nth) << records[i];
        }
        EXPECT_EQ(world.platform.folderExists(plugin("sub")), nth == 2);
        EXPECT_TRUE(world.platform.folderExists(kHostPlugins));
        EXPECT_FALSE(world.platform.fileExists(kDescription));
    }
}

// A path of exactly length bytes in the host plug-in folder.
std::string pathOfLength(std::size_t length, char fill = 'x') {
    // length must be at least 21, the 17 bytes of the folder plus the 4 of ".dll"; less would wrap
    // the unsigned subtraction. For 255 the filler is 234 bytes.
    const std::string tail = ".dll";
    return kHostPlugins + std::string(length - kHostPlugins.size() - tail.size(), fill) + tail;
}

TEST(RemovalEngine, RecordsTooLongForAPathArePassedOverAndNeverUsedCutShort) {
    struct Row {
        const char* name;
        std::string record;
        std::string file;  // an existing file
        bool fileDeleted;
    };
    const std::string p255 = pathOfLength(255);
    const std::string p1023 = pathOfLength(1023, 'y');
    // 259 bytes is the longest path that fits MAX_PATH, 260 with the terminating zero. In the last
    // three rows the record begins with the path of an existing file and runs on: 255 + 45 = 300,
    // 1023 + 477 = 1500 and 255 + 1245 = 1500. Cut at that length, it would delete a file that was
    // not recorded.
    const Row rows[] = {
        {"259 bytes: used", pathOfLength(259), pathOfLength(259), true},
        {"260 bytes: passed over", pathOfLength(260), pathOfLength(260), false},
        // Cut at 255 bytes the record would name this other file.
        {"300 bytes whose first 255 name a file", p255 + std::string(45, 'z'), p255, false},
        {"1500 bytes whose first 1023 name a file", p1023 + std::string(477, 'z'), p1023, false},
        {"1500 bytes whose first 255 name a file", p255 + std::string(1245, 'z'), p255, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        const std::string after = plugin("after.dll");
        RemovalWorld world({row.record, after});
        world.files({row.file, after});
        // Makes sure the platform holds a file at so long a path; otherwise the row that expects a
        // deletion could pass with nothing there to delete.
        ASSERT_TRUE(world.platform.fileExists(row.file));

        EXPECT_TRUE(world.run());

        EXPECT_EQ(world.platform.fileExists(row.file), !row.fileDeleted);
        EXPECT_FALSE(world.platform.fileExists(after)) << "the next record goes on";
        EXPECT_FALSE(world.platform.fileExists(kDescription));
    }
}

// Records of a description file that is not the copy in Tavik's folder (an
// uninstall started from a package folder that ships records): only files
// inside Tavik's own plug-in folders go, however another folder is spelt.
TEST(RemovalEngine, RecordsOfAnotherCopyReachOnlyTaviksPlugInFolders) {
    // false marks the records as another copy's, and the folders listed are then the ones they may
    // reach; the last list, of files to keep, is empty. run() still reads kDescription, so the
    // scope alone makes the records foreign.
    const RemovalScope foreign{false, {kHostPlugins, kDataPlugins}, {}};
    struct Row {
        const char* name;
        std::string record;
        std::string file;
        bool deleted;
    };
    // Under the default scope C:\PlugIns\core.dll would be in reach by its folder's name; here
    // that name is not enough, with a trailing dot or in upper case either. The last row shares
    // its first letters with C:\Tavik\PlugIns but goes on with X, so the folder must be compared
    // up to its closing backslash.
    const Row rows[] = {
        {"Tavik's plug-in folder", plugin("a.dll"), plugin("a.dll"), true},
        {"its data plug-in folder", "c:\\data\\plugins\\b.dll", kDataPlugins + "b.dll", true},
        {"another product's", "C:\\Program Files\\OtherApp\\PlugIns\\core.dll",
         "C:\\Program Files\\OtherApp\\PlugIns\\core.dll", false},
        {"a drive's", "C:\\PlugIns\\core.dll", "C:\\PlugIns\\core.dll", false},
        {"a trailing dot", "C:\\PlugIns.\\core.dll", "C:\\PlugIns\\core.dll", false},
        {"upper case", "C:\\PLUGINS\\CORE.DLL", "C:\\PlugIns\\core.dll", false},
        {"Tavik's folder named by a prefix", "C:\\Tavik\\PlugInsX\\PlugIns\\a.dll",
         "C:\\Tavik\\PlugInsX\\PlugIns\\a.dll", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemovalWorld world({row.record});
        world.files({row.file});

        EXPECT_TRUE(world.run(foreign));

        EXPECT_EQ(world.platform.fileExists(row.file), !row.deleted) << row.file;
    }
}

// A folder below the plug-in folder replaced by a link to a folder of the
// user's: nothing is deleted through it and the link stays. A plug-in folder
// that is itself a link (Tavik's on another drive) is used as it is.
TEST(RemovalEngine, NothingIsDeletedThroughALinkBelowThePlugInFolder) {
    const std::string mine = "C:\\Users\\me\\Documents\\";
    {
        // Two records lead through the link, one directly below it and one a folder deeper. A look
        // at the file's own folder alone would miss the second, so the folders between it and the
        // plug-in folder matter too.
        RemovalWorld world(
            {plugin("sub\\data.bin"), plugin("sub\\deeper\\x.bin"), plugin("a.dll")});
        world.files({mine + "data.bin", mine + "deeper\\x.bin", plugin("a.dll")});
        ASSERT_TRUE(world.platform.addLink(plugin("sub"), mine));
        // Proves that the link leads to the user's file; without that, finding the file after the
        // run would show nothing.
        ASSERT_TRUE(world.platform.fileExists(plugin("sub\\data.bin")));

        EXPECT_TRUE(world.run());

        EXPECT_TRUE(world.platform.fileExists(mine + "data.bin"));
        EXPECT_TRUE(world.platform.fileExists(mine + "deeper\\x.bin"));
        EXPECT_TRUE(world.platform.folderExists(plugin("sub")));
        EXPECT_TRUE(world.platform.folderExists(mine));
        EXPECT_FALSE(world.platform.fileExists(plugin("a.dll"))) << "the rest goes on";
    }
    {
        const std::string elsewhere = "E:\\TavikPlugIns\\";
        RemovalWorld world({plugin("sub\\b.dll")});
        world.platform.addFolder(elsewhere);
        world.files({elsewhere + "sub\\b.dll"});
        // The constructor made a real folder of this name, which has to go before a link can take
        // its place.
        world.platform.removeFolder(kHostPlugins);
        ASSERT_TRUE(world.platform.addLink(kHostPlugins, elsewhere));

        EXPECT_TRUE(world.run());

        EXPECT_FALSE(world.platform.fileExists(elsewhere + "sub\\b.dll"));
        // Below a linked plug-in folder the usual rules hold: the emptied sub goes, and the folder
        // the link points to stays although it is not named PlugIns.
        EXPECT_FALSE(world.platform.folderExists(elsewhere + "sub"));
        EXPECT_TRUE(world.platform.folderExists(elsewhere));
    }
}

// A file another installed plug-in placed and still records stays until
// that plug-in goes; a record of its Delete list naming our file does not
// keep it. The other copy is read without pauses, up to the bound, and a
// copy held against reading keeps everything.
TEST(RemovalEngine, FileAnotherPlugInPlacedAndStillRecordsStays) {
    RemovalWorld world({plugin("common.dll"), plugin("mine.dll"), plugin("sub\\x.dat")});
    world.files({plugin("common.dll"), plugin("mine.dll"), plugin("sub\\x.dat")});
    // Of the five records three are kept: common.dll and sub\x.dat also stand under [Files], and
    // theirs.txt is the readme. mine.dll is in neither place, so it does not count as placed by
    // this plug-in. "xsub\x.dat" ends in the text "sub\x.dat", but in the middle of a folder name,
    // so a match has to begin right after a backslash.
    world.platform.addFile(kHost + "other.inf",
                           "[General]\r\nReadmeENU=Theirs.txt\r\n[Files]\r\n0=COMMON.dll\r\n"
                           "1=sub\\x.dat\r\n[DelFiles]\r\n0=c:\\tavik\\PLUGINS\\Common.dll\r\n1=" +
                               plugin("sub\\x.dat") + "\r\n2=" + plugin("theirs.txt") + "\r\n3=" +
                               plugin("mine.dll") + "\r\n4=" + plugin("xsub\\x.dat") + "\r\n");
    // This file records mine.dll too but must add nothing to the kept list: its extension is
    // .info, and it lists nothing under [Files].
    world.platform.addFile(kHost + "notes.info", "[DelFiles]\r\n0=" + plugin("mine.dll") + "\r\n");

    const unsigned long long pausedBefore = world.platform.totalPause();
    // "MYPLUGIN.INF" stands for our own copy, in another case than the file on disk, and "ENU"
    // picks the ReadmeENU key. The records come back as full paths in lower case, in the order of
    // their keys.
    const auto kept = recordsOfOtherPlugins(world.platform, kHost, "MYPLUGIN.INF", "ENU");
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (std::vector<std::string>{"c:\\tavik\\plugins\\common.dll",
                                               "c:\\tavik\\plugins\\sub\\x.dat",
                                               "c:\\tavik\\plugins\\theirs.txt"}));
    EXPECT_EQ(world.platform.totalPause(), pausedBefore) << "another's copy is read without pauses";

    // true stands for Tavik's own copy, and the third list holds the files to keep. Its paths are
    // in lower case while our records say C:\Tavik\PlugIns, so the comparison must not depend on
    // case.
    EXPECT_TRUE(world.run({true, {}, *kept}));

    EXPECT_TRUE(world.platform.fileExists(plugin("common.dll")));
    EXPECT_TRUE(world.platform.fileExists(plugin("sub\\x.dat")));
    EXPECT_FALSE(world.platform.fileExists(plugin("mine.dll")));

    ASSERT_TRUE(world.platform.holdAgainstReading(kHost + "other.inf"));
    // nullopt is not an empty list. Empty means that no other plug-in records a file of its own;
    // nullopt means that a copy could not be read, so a caller must not take it as leave to
    // delete.
    EXPECT_EQ(recordsOfOtherPlugins(world.platform, kHost, "MYPLUGIN.INF", "ENU"), std::nullopt);
    ASSERT_TRUE(world.platform.holdAgainstReading(kHost + "other.inf", 3));
    EXPECT_TRUE(recordsOfOtherPlugins(world.platform, kHost, "MYPLUGIN.INF", "ENU"))
        << "a hold of a moment is waited for";
}

TEST(RemovalEngine, AnotherPlugInsRecordsAreReadUpToTheBound) {
    RemovalWorld world({});
    std::string files = "[Files]\r\n";
    std::string records = "[DelFiles]\r\n";
    // Three entries more than the bound, each in a folder of its own and in both sections, so they
    // would all be kept if the reading went on.
    for (unsigned key = 0; key < kMaxOtherRecords + 3; ++key) {
        const std::string entry = std::to_string(key) + "\\a.dll";
        files += std::to_string(key) + "=" + entry + "\r\n";
        records += std::to_string(key) + "=" + plugin(entry) + "\r\n";
    }
    const std::string copy = files + records;
    world.platform.addFile(kHost + "other.inf", copy);
    const auto kept = recordsOfOtherPlugins(world.platform, kHost, "MYPLUGIN.INF", "ENU");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), kMaxOtherRecords);
    EXPECT_EQ(world.platform.totalPause(), 0u);
}

// Tavik's own plug-in folders stay even when an outer folder is named PlugIns too.
TEST(RemovalEngine, TaviksPlugInFoldersStayWhereverTheyLie) {
    // The path holds two folders named PlugIns. Judged from the outer one, TavikData\PlugIns would
    // be an ordinary subfolder that could go once a.dll is deleted.
    const std::string data = "D:\\PlugIns\\TavikData\\PlugIns\\";
    RemovalWorld world({data + "a.dll"});
    world.files({data + "a.dll"});

    EXPECT_TRUE(world.run({true, {kHostPlugins, data}, {}}));

    EXPECT_FALSE(world.platform.fileExists(data + "a.dll"));
    EXPECT_TRUE(world.platform.folderExists(data));
}

}  // namespace
}  // namespace setup
