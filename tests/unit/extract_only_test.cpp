// Extract-only mode over MemoryPlatform: the desktop folder made one level
// deep and opened, repeated runs, the failures, the fallback to a relative
// folder without a desktop, and how the run's records end in the source
// description file.
#include "files/extract_only.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/observations.h"

namespace setup {
namespace {

// The folder constants end in a backslash where names are appended straight to them (kSource,
// kExtract). kDesktop has none, because the tests also try the desktop path in other spellings.
const std::string kSource = "D:\\Src\\";
const std::string kDescription = kSource + "myplugin.inf";
const std::string kDesktop = "C:\\Users\\me\\Desktop";
const std::string kExtract = kDesktop + "\\myplugin\\";
// The order matters: the two [Files] entries come first and the readme last, so the expected
// records carry keys 0, 1 and 2. With sub\b.dat in the middle, a run that misses it has one entry
// before the failure and one after it.
const std::vector<std::string> kEntries = {"a.dll", "sub\\b.dat", "readme.txt"};

// There is no [DelFiles] section here, so whatever the tests read back as records was written by
// the run. The tests about older records append that section themselves.
const char kDescriptionText[] =
    "[General]\r\nName=My Plugin\r\nUninstallKey=MyPlugin\r\nReadme=readme.txt\r\n"
    "[Files]\r\n0=a.dll\r\n1=sub\\b.dat\r\n"
    "[Delete]\r\n0=x.cfg\r\n";

std::vector<std::string> delFiles(const MemoryPlatform& platform) {
    return delFiles(platform, kDescription);
}

// Builds the expected record lines by numbering the entries from 0 in the order given. For
// example, records(kExtract, {"a.dll"}) gives the single line
// "0=C:\Users\me\Desktop\myplugin\a.dll".
std::vector<std::string> records(const std::string& folder,
                                 const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.push_back(std::to_string(i) + "=" + folder + entries[i]);
    }
    return out;
}

// A desktop, and a source folder holding setup.exe, myplugin.inf, a.dll,
// sub\b.dat (unless left out) and readme.txt; the program was started for
// "myplugin".
struct ExtractWorld {
    // Passing false leaves out only the second entry, which the description file still lists, so a
    // run copies a.dll and then meets the gap.
    explicit ExtractWorld(bool withSubfolderFile = true) {
        platform.setDesktopFolder(kDesktop);
        platform.addFolder(kDesktop);
        platform.addFile(kSource + "setup.exe", "MZ setup");
        platform.addFile(kDescription, kDescriptionText);
        for (const std::string& entry : kEntries) {
            if (withSubfolderFile || entry != "sub\\b.dat")
                platform.addFile(kSource + entry, "bytes of " + entry);
        }
    }

    // Makes a new DescriptionFile for each call, so a second run in the same world shares only the
    // platform's state with the first. Everything goes through the logged platform, without which
    // the failures a test arranges would not reach the run and its calls would not be counted.
    void run() {
        DescriptionFile description(logged, kDescription);
        extractOnly(logged, Dialogs{logged, false}, baseName, writeRecords, description,
                    "readme.txt");
    }

    // Must stay declared before logged, which is initialized from it; members are initialized in
    // declaration order.
    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what extraction runs over
    std::string baseName = "myplugin";
    bool writeRecords = true;
};

TEST(ExtractOnly, CopiesIntoANewDesktopFolderAndOpensIt) {
    // The desktop as the system may give it: with or without its delimiter,
    // with blanks around it.
    const std::string forms[] = {kDesktop, kDesktop + "\\", " \t" + kDesktop + "\\ "};
    for (const std::string& desktop : forms) {
        SCOPED_TRACE("desktop \"" + desktop + "\"");
        // A fresh world for each spelling, since a folder left by the previous one would already
        // exist and no creation would be seen.
        ExtractWorld world;
        world.platform.setDesktopFolder(desktop);

        world.run();

        EXPECT_TRUE(world.platform.messageBoxes().empty());
        // The vectors are compared in order: the extract folder has to be made before the
        // subfolder that sub\b.dat needs. The desktop is not listed because it already exists.
        const std::vector<std::string> folders = {kDesktop + "\\myplugin", kExtract + "sub"};
        EXPECT_EQ(changed(world.platform, ChangeKind::FolderCreated, kDescription), folders);
        for (const std::string& entry : kEntries) {
            EXPECT_EQ(world.platform.fileContents(kExtract + entry), "bytes of " + entry) << entry;
        }
        for (const std::string& written :
             changed(world.platform, ChangeKind::FileWritten, kDescription)) {
            EXPECT_TRUE(world.platform.isInside(written, kExtract)) << written;
        }
        // The records name the extracted files; the Delete list is not recorded.
        EXPECT_EQ(delFiles(world.platform), records(kExtract, kEntries));
        EXPECT_EQ(world.platform.shellOpens(), std::vector<std::string>{kExtract});
        // Stops the test here if nothing was logged, because calling back() on an empty sequence
        // is undefined.
        ASSERT_FALSE(world.platform.events().empty());
        EXPECT_EQ(world.platform.events().back().kind, EventKind::ShellOpen) << "opened last";
    }
}

TEST(ExtractOnly, SecondRunOverwritesTheFilesAndOpensTheFolderAgain) {
    ExtractWorld world;
    world.run();
    // Without a first copy in place, the rest of the test would pass without showing any
    // overwriting.
    ASSERT_TRUE(world.platform.fileExists(kExtract + "a.dll"));
    // Replaces the source's contents between the runs, so a copy that was skipped because the
    // target exists would still show the old bytes.
    world.platform.addFile(kSource + "a.dll", "newer bytes");
    // Changes accumulate over both runs, so the second run is shown to create no folder by the
    // count staying the same.
    const std::size_t foldersBefore =
        changed(world.platform, ChangeKind::FolderCreated, kDescription).size();

    world.run();

    EXPECT_TRUE(world.platform.messageBoxes().empty());
    EXPECT_EQ(changed(world.platform, ChangeKind::FolderCreated, kDescription).size(),
              foldersBefore);
    EXPECT_EQ(world.platform.fileContents(kExtract + "a.dll"), "newer bytes");
    // Still three records, not six: the second run writes over keys 0 to 2 instead of adding to
    // them.
    EXPECT_EQ(delFiles(world.platform), records(kExtract, kEntries));
    EXPECT_EQ(world.platform.shellOpens(), (std::vector<std::string>{kExtract, kExtract}));
}

// Each row spoils one precondition of a good world, and all of them must end alike: one message,
// and no folder, file, record or opened window. A new reason for refusing a folder belongs here as
// another row.
TEST(ExtractOnly, FolderThatCannotBeMadeEndsWithItsMessage) {
    struct Row {
        const char* name;
        std::function<void(ExtractWorld&)> arrange;
    };
    const Row rows[] = {
        {"base name a\\b whose first level is missing",
         [](ExtractWorld& w) { w.baseName = "a\\b"; }},
        {"desktop folder reported but missing",
         [](ExtractWorld& w) { w.platform.setDesktopFolder(std::string("C:\\Users\\me\\Gone")); }},
        {"a file in the way", [](ExtractWorld& w) { w.platform.addFile(kDesktop + "\\myplugin"); }},
        {"creation refused by the system",
         [](ExtractWorld& w) { w.logged.log().failCall(Operation::CreateFolder, 1); }},
        // Base names that lead out of the desktop, to a folder that exists.
        {"base name ..\\me", [](ExtractWorld& w) { w.baseName = "..\\me"; }},
        {"base name ..\\x", [](ExtractWorld& w) { w.baseName = "..\\x"; }},
        {"base name a\\..\\..\\x", [](ExtractWorld& w) { w.baseName = "a\\..\\..\\x"; }},
        {"absolute base name", [](ExtractWorld& w) { w.baseName = "C:\\Users\\me"; }},
        {"rooted base name", [](ExtractWorld& w) { w.baseName = "\\Users\\me"; }},
        {"base name with a wildcard", [](ExtractWorld& w) { w.baseName = "my*"; }},
        // Base names that name no folder of their own: the desktop itself.
        {"empty base name", [](ExtractWorld& w) { w.baseName = ""; }},
        {"base name .", [](ExtractWorld& w) { w.baseName = "."; }},
        {"base name of blanks", [](ExtractWorld& w) { w.baseName = "  "; }},
        {"base name ..", [](ExtractWorld& w) { w.baseName = ".."; }},
        {"base name sub\\..", [](ExtractWorld& w) { w.baseName = "sub\\.."; }},
        {"base name . without a desktop: the current folder itself",
         [](ExtractWorld& w) {
             // Without a desktop the folder is taken relative to the current one, so "." would
             // extract straight into the current folder instead of one of its own.
             w.baseName = ".";
             w.platform.setDesktopFolder(std::nullopt);
             w.platform.addFolder("C:\\Work");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtractWorld world;
        row.arrange(world);

        world.run();

        expectOnlyBox(world.platform, MessageId::MsgDesktopFolderFailed, false, "");
        EXPECT_TRUE(changed(world.platform, ChangeKind::FolderCreated, kDescription).empty());
        EXPECT_TRUE(changed(world.platform, ChangeKind::FileWritten, kDescription).empty());
        EXPECT_TRUE(world.platform.shellOpens().empty());
        EXPECT_TRUE(delFiles(world.platform).empty());
        // Counts the calls themselves, because a copy that was tried and failed would leave no
        // written file for the checks above to notice.
        EXPECT_EQ(world.logged.log().count(Operation::CopyFile), 0u);
    }
}

TEST(ExtractOnly, MissingSourceFileShowsItsMessageAndTheFolderIsNotOpened) {
    ExtractWorld world(false);

    world.run();

    expectOnlyBox(world.platform, MessageId::MsgFileMissing, false, "sub\\b.dat");
    EXPECT_TRUE(world.platform.shellOpens().empty());
    EXPECT_TRUE(world.platform.fileExists(kExtract + "a.dll"));
    // The readme is present in the source but comes after the missing entry, so its absence shows
    // that the run stopped there and did not skip ahead.
    EXPECT_FALSE(world.platform.fileExists(kExtract + "readme.txt"));
    // The file copied before the stop is still recorded, under key 0.
    EXPECT_EQ(delFiles(world.platform), records(kExtract, {"a.dll"}));
}

TEST(ExtractOnly, WithoutADesktopTheFolderIsRelativeToTheCurrentFolder) {
    struct Row {
        const char* name;
        std::function<void(MemoryPlatform&, CallLog&)> arrange;
    };
    const Row rows[] = {
        {"no desktop folder",
         [](MemoryPlatform& p, CallLog&) { p.setDesktopFolder(std::nullopt); }},
        {"desktop lookup fails",
         [](MemoryPlatform&, CallLog& log) { log.failCall(Operation::DesktopFolder, 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtractWorld world;
        world.platform.setCurrentFolder("E:\\Work\\");
        // The current folder has to exist, because only the last level, myplugin, is created.
        world.platform.addFolder("E:\\Work");
        // The second row leaves the desktop set and fails only its lookup, so the check below that
        // kExtract does not exist has a real desktop to guard.
        row.arrange(world.platform, world.logged.log());

        world.run();

        EXPECT_TRUE(world.platform.messageBoxes().empty());
        EXPECT_TRUE(world.platform.folderExists("E:\\Work\\myplugin"));
        for (const std::string& entry : kEntries) {
            EXPECT_TRUE(world.platform.fileExists("E:\\Work\\myplugin\\" + entry)) << entry;
        }
        EXPECT_FALSE(world.platform.folderExists(kExtract));
        // The path is opened and recorded in its relative form, although the files themselves are
        // found under E:\Work.
        EXPECT_EQ(world.platform.shellOpens(), std::vector<std::string>{"myplugin\\"});
        EXPECT_EQ(delFiles(world.platform), records("myplugin\\", kEntries));
    }
}

TEST(ExtractOnly, RecordsOfAnEarlierLongerRunEndAfterThisRunsRecords) {
    struct Row {
        const char* name;
        bool sourceComplete;
        std::vector<std::string> recorded;
    };
    const Row rows[] = {
        {"complete run", true, kEntries},
        {"run stopped by a missing file", false, {"a.dll"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtractWorld world(row.sourceComplete);
        std::string text = kDescriptionText;
        text += "[DelFiles]\r\n";
        // Six old records, keys 0 to 5, are more than either run writes. The complete run writes 0
        // to 2 and must leave none of 3 to 5; the stopped run writes only 0 and must leave none of
        // 1 to 5.
        for (unsigned key = 0; key < 6; ++key) {
            text += std::to_string(key) + "=C:\\Old\\f" + std::to_string(key) + ".dll\r\n";
        }
        world.platform.addFile(kDescription, text);

        world.run();

        // Compares the whole list, so one old key read back after the new ones fails the test.
        EXPECT_EQ(delFiles(world.platform), records(kExtract, row.recorded));
    }
}

// An uninstall run extracts when Tavik's entry is gone; its description file
// is the installation's copy, whose records the later uninstall needs, so the
// driver asks for no records.
TEST(ExtractOnly, AnUninstallRunsExtractionWritesNoRecords) {
    struct Row {
        const char* name;
        bool writeRecords;
        std::vector<std::string> records;
    };
    // Two records under another folder, against the three this run would write, so any write shows
    // up in the paths, the count or both.
    const std::vector<std::string> installed = {"0=C:\\Tavik\\PlugIns\\a.dll",
                                                "1=C:\\Tavik\\PlugIns\\sub\\b.dat"};
    // The second row starts from the same file with recording on. It shows that the old records
    // would be replaced, so their survival in the first row comes from the flag alone.
    const Row rows[] = {
        {"uninstall run: no records", false, installed},
        {"install run: records", true, records(kExtract, kEntries)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtractWorld world;
        world.platform.addFile(kDescription, std::string(kDescriptionText) +
                                                 "[DelFiles]\r\n0=C:\\Tavik\\PlugIns\\a.dll\r\n"
                                                 "1=C:\\Tavik\\PlugIns\\sub\\b.dat\r\n");
        world.writeRecords = row.writeRecords;

        world.run();

        EXPECT_TRUE(world.platform.messageBoxes().empty());
        // Copying and opening must be the same in both rows; the flag may change only the records.
        for (const std::string& entry : kEntries) {
            EXPECT_TRUE(world.platform.fileExists(kExtract + entry)) << entry;
        }
        EXPECT_EQ(world.platform.shellOpens(), std::vector<std::string>{kExtract});
        EXPECT_EQ(delFiles(world.platform), row.records);
    }
}

}  // namespace
}  // namespace setup
