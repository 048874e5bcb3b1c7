// Whole runs of the setup program over the in-memory platform: start-up and
// dispatch, the install sequence and the uninstall sequence.
#include "driver/setup_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

#include "cases/platform_cases.h"
#include "common/text_rules.h"
#include "host/host_environment.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/observations.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

// The uninstall tests use this path in two roles: as the copy an installation must leave in
// Tavik's folder, and as the program that is started again with "u". The constant it is built from
// ends in a backslash, so the file name can be appended directly.
const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";
// Holds the exact text expected in UninstallString: quoted program path, quoted base name, then a
// bare u. UninstallRun feeds the same text back as a command line, so a change of quoting here
// changes both what is expected of the installer and what the uninstaller is started with.
const std::string kUninstallCommand = "\"C:\\Program Files\\Tavik\\setup.exe\" \"myplugin\" u";

// Returns the full texts in the order shown, so that one comparison checks the whole conversation:
// which boxes came, how many and in what order.
std::vector<std::string> boxTexts(const MemoryPlatform& platform) {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : platform.messageBoxes()) texts.push_back(box.text);
    return texts;
}

// Message lines are separated by a bare carriage return. "Tavik is not installed.\rOnly extract?"
// gives "Tavik is not installed."; a text without a carriage return comes back whole, because
// find() then yields npos and substr() takes everything.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

// Used where the later lines of a box hold paths or details that are not under test. As with
// boxTexts(), a missing or additional box makes the comparison fail.
std::vector<std::string> boxFirstLines(const MemoryPlatform& platform) {
    std::vector<std::string> lines;
    for (const MessageBoxRecord& box : platform.messageBoxes())
        lines.push_back(firstLine(box.text));
    return lines;
}

class SetupRun : public ::testing::Test {
protected:
    // Tests that call runSetup() on a platform of their own don't get these three checks and have
    // to repeat those they need. EXPECT_ is used because the fatal ASSERT_ macros need a function
    // that returns void. A test may call this several times; boxes and changes of the earlier runs
    // stay on the platform.
    unsigned run() {
        const unsigned code = runSetup(logged);
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
        EXPECT_EQ(platform.answersLeft(), 0u) << "a scripted box never came";
        EXPECT_TRUE(logged.log().afterEnd().empty()) << "the run went on after the process end";
        return code;
    }

    // The records of the sample plug-in installed into the host plug-in folder.
    static std::vector<std::string> sampleRecords() {
        // The first three records are the files the installation copies. The fourth, myplugin.cfg,
        // comes from the description's Delete list: the installation doesn't place it, but records
        // it so that a file the plug-in writes later goes with the uninstall.
        const std::string plugins = kWorldHostPlugins;
        return {"0=" + plugins + "myplugin.dll", "1=" + plugins + "sub\\data.bin",
                "2=" + plugins + "readme.txt", "3=" + plugins + "myplugin.cfg"};
    }

    // Must stay declared first: members are constructed in the order of declaration, and the log
    // wrapper and the world below are both built on this object. The test body, too, arranges and
    // inspects this one, while run() goes through the wrapper.
    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what run() runs over
    PluginWorld world{platform};
};

// ---- start-up and dispatch ----

TEST_F(SetupRun, WithoutDescriptionFileEndsSilently) {
    // Tavik is present, so a silent end can't be put down to a missing host; the description file
    // is the one thing lacking.
    world.withHost();
    const std::string argumentsRows[] = {"nosuchplugin", "\"nosuchplugin\" x"};
    for (const std::string& arguments : argumentsRows) {
        SCOPED_TRACE("arguments [" + arguments + "]");
        world.startedAs(std::string(kWorldSource) + "setup.exe", arguments);
        EXPECT_EQ(run(), 0u);
        EXPECT_TRUE(platform.messageBoxes().empty());
        EXPECT_TRUE(platform.changes().empty());
        // Finding Tavik needs registry reads, so a count of zero places the end of the run before
        // that step and not merely before the first box.
        EXPECT_EQ(logged.log().count(Operation::ReadRegistryValue), 0u);
    }
}

// The English text of the message with the values given.
std::string messageText(MessageId id, const std::vector<std::string>& values = {}) {
    // A built message is a list of pieces, each with bytes and a code page of its own. Joining the
    // bytes gives the form in which the platform records a box's text, so the result can be
    // compared with it directly.
    std::string text;
    for (const TextPiece& piece : buildMessage(id, false, values).text) text += piece.bytes;
    return text;
}

// The text of MsgStartWithName with the start lines given.
std::string startWithNameText(const std::string& lines) {
    // Each start line brings its own leading carriage return, as in "\rsetup.exe
    // myplugin\rsetup.exe other". With an empty string the result is therefore the bare message
    // without any list, which is what the tests without a name to offer expect.
    return messageText(MessageId::MsgStartWithName, {lines});
}

// Started without a base name (a double-click), the program takes the one
// description file beside it; with several it says how to start it, naming
// them; with none (started from inside the ZIP file, say) it says to extract
// the package first; and changes nothing.
TEST(SetupDoubleClick, TheOneDescriptionFileBesideTheProgramIsTaken) {
    // Builds the case of too many names: i runs from 0 to 16, giving pa.inf to pq.inf. The
    // expected list names the first sixteen, pa to pp, and the seventeenth is replaced by a
    // closing line of three dots.
    std::string seventeen;
    std::vector<std::string> seventeenFiles;
    for (int i = 0; i < 17; ++i) {
        const std::string name = "p" + std::string(1, static_cast<char>('a' + i));
        seventeenFiles.push_back(name + ".inf");
        if (i < 16) seventeen += "\rsetup.exe " + name;
    }
    seventeen += "\r...";
    const std::string extractFirst = messageText(MessageId::MsgExtractFirst);
    struct Row {
        std::string what;
        std::vector<std::string> files;  // beside the program, besides myplugin.dll and the rest
        std::vector<std::string> folders;
        std::optional<std::string> box;  // the one box's text, or nothing: installs
        CodePage codePage = CodePage::Western;
        std::string arguments = "";
    };
    // The lists are expected in name order, not in the order the files were added: "My Plugin"
    // precedes myplugin and b precedes the Japanese name. Cutting ".inf" from ".inf", "..inf" and
    // "...inf" leaves an empty name, "." and "..", none of which can be a plug-in's name, so they
    // don't count as candidates. An argument of two quotes counts as no name at all.
    const Row rows[] = {
        {"one", {"myplugin.inf"}, {}, std::nullopt},
        {"one, upper case extension", {"myplugin.INF"}, {}, std::nullopt},
        {"one in quotes", {"myplugin.inf"}, {}, std::nullopt, CodePage::Western, "\"\""},
        {"none", {}, {}, extractFirst},
        {"a folder is no description file", {}, {"myplugin.inf"}, extractFirst},
        {"one beside a folder", {"myplugin.inf"}, {"other.inf"}, std::nullopt},
        {"names of dots and blanks name nothing",
         {"myplugin.inf", ".inf", "..inf", "...inf"},
         {},
         std::nullopt},
        {"only a nameless one", {".inf"}, {}, extractFirst},
        {"none, started with a blank name", {}, {}, extractFirst, CodePage::Western, "\"\""},
        {"two",
         {"myplugin.inf", "other.inf"},
         {},
         startWithNameText("\rsetup.exe myplugin\rsetup.exe other")},
        {"a name with a blank is quoted",
         {"myplugin.inf", "My Plugin.inf"},
         {},
         startWithNameText("\rsetup.exe \"My Plugin\"\rsetup.exe myplugin")},
        {"a trail byte 0x5C",
         {"\x95\x5C.inf", "b.inf"},
         {},
         startWithNameText("\rsetup.exe b\rsetup.exe \x95\x5C"),
         CodePage::Japanese},
        {"as many as fit", seventeenFiles, {}, startWithNameText(seventeen)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row needs a fresh platform: the code page is fixed by the constructor, and boxes
        // and changes would otherwise add up across the rows.
        MemoryPlatform platform(row.codePage);
        PluginWorld world(platform);
        world.withHost();
        // The plug-in's files are added by hand and not through withPlugin(), which would bring a
        // description file along; here each row decides for itself which description files exist.
        for (const auto& [name, contents] : PluginWorld::pluginFiles())
            platform.addFile(kWorldSource + name, contents);
        for (const std::string& file : row.files)
            platform.addFile(kWorldSource + file, kWorldDescriptionText);
        for (const std::string& folder : row.folders) platform.addFolder(kWorldSource + folder);
        world.startedAs(std::string(kWorldSource) + "setup.exe", row.arguments);
        // A row with a text expects one message to acknowledge. The others go through a full
        // installation: Yes to the install question, No to starting Tavik at the end.
        if (row.box) {
            platform.queueAnswer(Button::Ok);
        } else {
            platform.queueAnswers({Button::Yes, Button::No});
        }
        EXPECT_EQ(runSetup(platform), 0u);
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
        if (row.box) {
            ASSERT_EQ(platform.messageBoxes().size(), 1u);
            EXPECT_EQ(platform.messageBoxes()[0].text, *row.box);
            EXPECT_EQ(platform.messageBoxes()[0].kind, DialogKind::InfoOk);
            EXPECT_TRUE(platform.changes().empty());
        } else {
            EXPECT_EQ(boxFirstLines(platform),
                      (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                                "Setup successfully complete."}));
            // The uninstall entry names the plug-in as if it had been given.
            EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey,
                                            "UninstallString"),
                      "\"C:\\Program Files\\Tavik\\setup.exe\" \"myplugin\" u");
        }
    }
}

// Without its own path the program has no folder to look in: it never takes
// a description file from whatever folder is current.
TEST(SetupDoubleClick, NothingIsTakenFromTheCurrentFolder) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    world.withHost();
    platform.addFile("C:\\Work\\myplugin.inf", kWorldDescriptionText);
    platform.addFile("C:\\Work\\myplugin.dll", "plug-in code");
    // With an empty own path the program can't tell where it was started from. Both files needed
    // for an installation exist in another folder, so a search there would lead to the install
    // question instead of the message.
    world.startedAs("", "");
    platform.queueAnswer(Button::Ok);
    LoggedPlatform logged(platform);
    EXPECT_EQ(runSetup(logged), 0u);
    ASSERT_EQ(platform.messageBoxes().size(), 1u);
    // The message carries no start lines, since no folder was searched for names. It is also a
    // different message from the one for a searched folder without a description file, which says
    // to extract the package first.
    EXPECT_EQ(platform.messageBoxes()[0].text, startWithNameText(""));
    // The box alone would also fit a search that found nothing. Zero calls show that no search was
    // made.
    EXPECT_EQ(logged.log().count(Operation::FindNames), 0u);
    EXPECT_TRUE(platform.changes().empty());
}

// The copy left in Tavik's folder only uninstalls: started there without "u"
// (double-click or a name, however the folder is spelled) it says how to
// start the program and changes nothing, the installation's records above all.
TEST(SetupHostCopy, StartedWithoutUChangesNothing) {
    // "U" and "-u" are not the uninstall switch, so they are refused like a plain name. The last
    // two rows spell the same folder in other letter case and with a "." step, which a plain
    // comparison of path strings would take for another folder.
    const std::pair<const char*, const char*> rows[] = {
        {"C:\\Program Files\\Tavik\\setup.exe", "myplugin"},
        {"C:\\Program Files\\Tavik\\setup.exe", ""},
        {"C:\\Program Files\\Tavik\\setup.exe", "myplugin U"},
        {"C:\\PROGRAM FILES\\tavik\\setup.exe", "myplugin -u"},
        {"C:\\Program Files\\Tavik\\.\\setup.exe", "myplugin"},
    };
    for (const auto& [program, arguments] : rows) {
        SCOPED_TRACE(std::string(program) + " " + arguments);
        MemoryPlatform platform;
        PluginWorld world(platform);
        // A complete installation comes first, so that Tavik's folder holds a description file
        // with real records which a wrongly accepted start could overwrite.
        world.withHost().withPlugin().startedForInstall();
        platform.queueAnswers({Button::Yes, Button::No});
        runSetup(platform);
        const std::optional<std::string> records = platform.fileContents(kWorldHostDescription);
        // Without this check the comparison at the end could pass for the wrong reason: two
        // missing files, or two files without records, are equal as well.
        ASSERT_TRUE(records && records->find("[DelFiles]") != std::string::npos);
        // The platform keeps the boxes and changes of the installation, so the second run is
        // judged by what it adds to these counts: one box, no change.
        const std::size_t changesBefore = platform.changes().size();
        const std::size_t boxesBefore = platform.messageBoxes().size();

        world.startedAs(program, arguments);
        platform.queueAnswer(Button::Ok);
        EXPECT_EQ(runSetup(platform), 0u);
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
        ASSERT_EQ(platform.messageBoxes().size(), boxesBefore + 1);
        EXPECT_EQ(platform.messageBoxes().back().text, startWithNameText(""));
        EXPECT_EQ(platform.changes().size(), changesBefore);
        EXPECT_EQ(platform.fileContents(kWorldHostDescription), records);
    }
}

// The shared table of paths the code page cannot name, as the platform hands
// them over (the Windows runner checks that the real one does): a package
// folder or a desktop named as it is or by its short name works like any
// other; one with "?" for what is lost ends on MsgFolderNotNamable, naming
// it, before anything changes, instead of the silent end or a wrong folder.
TEST_F(SetupRun, FoldersAsThePlatformNamesThem) {
    using platform_cases::Naming;
    for (const platform_cases::NamingRow& row : platform_cases::namingRows()) {
        // The shared table has a code page type of its own, which is translated here into the one
        // MemoryPlatform takes.
        const CodePage codePage = row.codePage == platform_cases::RowCodePage::Japanese
                                      ? CodePage::Japanese
                                      : CodePage::Western;
        const std::string folder = "D:\\Users\\" + row.named + "\\";
        SCOPED_TRACE(folder);
        const bool namable = row.naming != Naming::NotNamable;
        {
            SCOPED_TRACE("the package folder");
            MemoryPlatform platform(codePage);  // hides the fixture's
            PluginWorld world(platform);
            world.withHost();
            // Windows allows no "?" in a file name, so a folder named that way can't hold files
            // and none are added. The program is nevertheless told this path as its own, which is
            // the situation under test.
            if (namable) {
                platform.addFile(folder + "setup.exe", "MZ setup");
                platform.addFile(folder + "myplugin.inf", kWorldDescriptionText);
                for (const auto& [name, contents] : PluginWorld::pluginFiles())
                    platform.addFile(folder + name, contents);
            }
            world.startedAs(folder + "setup.exe", "myplugin");
            if (namable) {
                platform.queueAnswers({Button::Yes, Button::No});
            } else {
                platform.queueAnswer(Button::Ok);
            }
            runSetup(platform);
            EXPECT_FALSE(platform.hadUnexpectedMessageBox());
            ASSERT_FALSE(platform.messageBoxes().empty());
            if (namable) {
                EXPECT_EQ(firstLine(platform.messageBoxes().back().text),
                          "Setup successfully complete.");
                // Reading the records back from the package's own description file shows that the
                // folder's name worked for writing too, not just for finding and copying the
                // files.
                EXPECT_EQ(delFiles(platform, folder + "myplugin.inf"), sampleRecords());
            } else {
                ASSERT_EQ(platform.messageBoxes().size(), 1u);
                // The whole text is compared, because the user has to see which folder is meant;
                // it is shown with its closing backslash.
                EXPECT_EQ(platform.messageBoxes()[0].text,
                          "Cannot use this folder: its name has letters this Windows cannot pass "
                          "on...\r" +
                              folder);
                EXPECT_TRUE(platform.changes().empty());
            }
        }
        {
            SCOPED_TRACE("the desktop");
            MemoryPlatform platform(codePage);  // hides the fixture's
            PluginWorld world(platform);
            // Tavik is left out on purpose: without it the run offers to extract to the desktop,
            // which is how the desktop's name comes into play.
            world.withPlugin().startedForInstall();
            const std::string desktop = folder + "Desktop";
            if (namable) platform.addFolder(desktop);
            platform.setDesktopFolder(desktop);
            platform.queueAnswer(Button::Yes);  // Tavik is not installed: extract
            // The error can't come before the user has agreed to extract, so it needs a second
            // answer after the Yes.
            if (!namable) platform.queueAnswer(Button::Ok);
            runSetup(platform);
            const std::string extractFolder = desktop + "\\myplugin\\";
            if (namable) {
                EXPECT_EQ(platform.fileContents(extractFolder + "myplugin.dll"), "plug-in code");
                EXPECT_EQ(platform.shellOpens(), std::vector<std::string>{extractFolder});
            } else {
                EXPECT_EQ(boxFirstLines(platform),
                          (std::vector<std::string>{
                              "Tavik is not installed.",
                              "Cannot use this folder: its name has letters this Windows cannot "
                              "pass on..."}));
                // Skips the first line and its carriage return; what remains must be exactly the
                // desktop folder with a backslash added.
                EXPECT_EQ(platform.messageBoxes().back().text.substr(
                              platform.messageBoxes().back().text.find('\r') + 1),
                          desktop + "\\");
                EXPECT_TRUE(platform.changes().empty());
            }
        }
    }
}

// A base name of the wide command line that the code page cannot hold comes
// with "?" for what it loses, never best-fitted onto another package's
// description file beside it ("Zólw" for "Żółw", "b\b" for "b¥b" in
// Shift_JIS): the run names the file it cannot use and changes nothing.
TEST_F(SetupRun, BaseNameTheCodePageCannotHoldIsNeverBestFitted) {
    struct Row {
        CodePage codePage;
        std::u16string argument;
        std::string bestFit;  // the other package's base name
        std::string shown;
    };
    // In the first row the letters U+017B and U+0142 are missing from the Western code page and
    // become "?", while U+00F3 is the byte 0xF3 and stays, giving "?\xF3?w". In the second, best
    // fit would turn U+00A5 into a backslash, so that the name would lead into a folder b.
    const Row rows[] = {
        {CodePage::Western, u"\u017B\u00F3\u0142w", "Z\xF3lw", "?\xF3?w"},
        {CodePage::Japanese, u"b\u00A5b", "b\\b", "b?b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        MemoryPlatform platform(row.codePage);  // hides the fixture's
        PluginWorld world(platform);
        world.withHost().withPlugin();
        // Sets the trap: a valid description file under the best-fitted name. If the program fell
        // for it, the install question would appear in place of the error.
        platform.addFile(std::string(kWorldSource) + row.bestFit + ".inf", kWorldDescriptionText);
        // The base name has to arrive as UTF-16, so the command line is set directly instead of
        // through startedAs(), and the program's own path must then be set separately.
        platform.setCommandLine(u"\"D:\\Source\\setup.exe\" \"" + row.argument + u"\"");
        platform.setOwnPath(std::string(kWorldSource) + "setup.exe");
        platform.queueAnswer(Button::Ok);
        runSetup(platform);
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
        ASSERT_EQ(platform.messageBoxes().size(), 1u);
        EXPECT_EQ(platform.messageBoxes()[0].text,
                  "Cannot use this folder: its name has letters this Windows cannot pass on...\r" +
                      std::string(kWorldSource) + row.shown + ".inf");
        EXPECT_TRUE(platform.changes().empty());
    }
}

// A DataDir the code page cannot hold is as if absent, never best-fitted
// onto another folder that has a PlugIns folder: no folder question, and
// the plug-in goes into Tavik's own plug-in folder.
TEST_F(SetupRun, DataFolderTheCodePageCannotHoldIsAsIfAbsent) {
    world.withHost().withDataFolder().withPlugin().startedForInstall();
    // Overwrites the setting made by withDataFolder(). The last letter, U+0105, best-fitted to a
    // plain "a", would spell C:\\Users\\me\\TavikData.
    platform.setRegistryText(RegistryRoot::CurrentUser, kWorldSettingsKey, "DataDir",
                             u"C:\\Users\\me\\TavikDat\u0105");
    // No answer is provided for a folder question. If one came, it would use up the No, and the
    // final box would then find the queue empty and fail the check in run().
    platform.queueAnswers({Button::Yes, Button::No});
    run();
    EXPECT_EQ(boxFirstLines(platform),
              (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                        "Setup successfully complete."}));
    EXPECT_EQ(platform.fileContents(std::string(kWorldHostPlugins) + "myplugin.dll"),
              "plug-in code");
    EXPECT_FALSE(platform.fileExists(std::string(kWorldDataPlugins) + "myplugin.dll"));
}

// A file of 4 GiB and more counts whole in the size the entry shows.
TEST_F(SetupRun, EstimatedSizeCountsFilesOfFourGibibytesAndMore) {
    world.withHost().withPlugin().startedForInstall();
    // 9 << 29 bytes are 4.5 GiB. Giving the size as a number spares the test a file content of
    // that length.
    platform.setFileSize(std::string(kWorldSource) + "sub\\data.bin", 9ull << 29);  // 4.5 GiB
    platform.queueAnswers({Button::Yes, Button::No});
    run();
    const auto size =
        platform.registryValue(RegistryRoot::LocalMachine, kWorldEntryKey, "EstimatedSize");
    ASSERT_TRUE(size);
    // 4.5 GiB, and one KiB for the 12 + 7 bytes of the code and the readme.
    EXPECT_EQ(size->bytes, std::string("\x01\x00\x48\x00", 4));
}

// Tavik's own entry, and keys that nest below the uninstall list, are no
// entry of the plug-in's own: the run aborts before anything is looked for.
TEST_F(SetupRun, UninstallKeyThatNamesNoEntryOfItsOwnAborts) {
    struct Row {
        std::string key;
        bool aborts;
        CodePage codePage = CodePage::Western;
    };
    // Tavik's name is matched after trimming and without regard to case, but as a whole: "Tavik2"
    // and "My Tavik" pass. A backslash anywhere, even at the end, makes a nested key and aborts,
    // whereas a forward slash is an ordinary character. The first Japanese row aborts because a
    // real backslash follows the two-byte character.
    const Row rows[] = {
        {"Tavik", true},
        {"tavik", true},
        {" TAVIK\t", true},
        {"a\\b", true},
        {"..\\..\\Run", true},
        {"\\", true},
        {"MyPlugin\\", true},
        {"\x95\x5C\\x", true, CodePage::Japanese},
        {"Tavik2", false},
        {"My Tavik", false},
        {"a/b", false},
        // 表 is 0x95 0x5C: its second byte is no backslash in code page 932.
        {"\x95\x5C", false, CodePage::Japanese},
    };
    const std::string tavikCommand = std::string(kWorldHostFolder) + "unins000.exe";
    for (const Row& row : rows) {
        SCOPED_TRACE("UninstallKey [" + row.key + "]");
        MemoryPlatform fresh(row.codePage);
        PluginWorld freshWorld(fresh);
        freshWorld.withHost()
            .withPlugin("[General]\r\nName=My Plugin\r\nUninstallKey=" + row.key +
                        "\r\n[Files]\r\n0=myplugin.dll\r\n")
            .startedForInstall();
        // An accepted key leads to the install question, which is cancelled. Either way the row
        // ends after one box and without changes, so the box itself tells the two outcomes apart.
        fresh.queueAnswer(row.aborts ? Button::Ok : Button::Cancel);

        EXPECT_EQ(runSetup(fresh), 0u);

        ASSERT_EQ(fresh.messageBoxes().size(), 1u);
        EXPECT_EQ(firstLine(fresh.messageBoxes()[0].text),
                  row.aborts ? "Abort to setup..." : "Start to install the \"My Plugin\"");
        // An abort ends the process from within, while a cancelled installation simply returns
        // from runSetup().
        EXPECT_EQ(fresh.ended(), row.aborts);
        EXPECT_TRUE(fresh.changes().empty());
        EXPECT_EQ(fresh.registryText(RegistryRoot::LocalMachine, kWorldHostUninstallKey,
                                     "UninstallString"),
                  tavikCommand);
    }
    // Started as an uninstall, Tavik's entry survives too.
    world.withHost().withPlugin(
        "[General]\r\nName=My Plugin\r\nUninstallKey=Tavik\r\n[Files]\r\n0=myplugin.dll\r\n");
    // With "u" the same check must come before the uninstall question: the single box is the
    // abort, and both Tavik's entry and the package's description file are still there afterwards.
    world.startedAs(std::string(kWorldSource) + "setup.exe", "myplugin u");
    platform.queueAnswer(Button::Ok);
    run();
    EXPECT_EQ(boxTexts(platform), std::vector<std::string>{"Abort to setup..."});
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldHostUninstallKey));
    EXPECT_TRUE(platform.fileExists(kWorldDescription));
}

// The quotes keep the blank inside the base name; split at the blank, the name would be "My", for
// which no description file exists.
TEST_F(SetupRun, QuotedBaseNameWithBlankNamesTheDescriptionFile) {
    world.withHost();
    // The UninstallKey is left out deliberately. The resulting abort box proves that the file was
    // found and read, since a missing description file ends the run without any box.
    platform.addFile("D:\\Source\\My Plugin.inf", "[General]\r\nName=Spaced\r\n");
    world.startedAs("D:\\Source\\setup.exe", "\"My Plugin\"");
    platform.queueAnswer(Button::Ok);
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(boxTexts(platform), std::vector<std::string>{"Abort to setup..."});
}

TEST_F(SetupRun, MissingNameOrUninstallKeyAbortsAtOnce) {
    // The number is how many description-file values are read before the abort. Name comes first,
    // so without it UninstallKey is not even read: one read. With a good Name and a missing
    // UninstallKey there are two. A value of blanks or a tab counts as missing.
    const std::pair<const char*, std::size_t> rows[] = {
        {"[General]\r\nUninstallKey=k\r\n", 1},
        {"[General]\r\nName=   \r\nUninstallKey=k\r\n", 1},
        {"[General]\r\nName=My Plugin\r\n", 2},
        {"[General]\r\nName=My Plugin\r\nUninstallKey=\t\r\n", 2},
    };
    for (const auto& [description, reads] : rows) {
        SCOPED_TRACE(description);
        MemoryPlatform fresh;
        PluginWorld freshWorld(fresh);
        freshWorld.withHost().withPlugin(description).startedForInstall();
        fresh.queueAnswer(Button::Ok);
        LoggedPlatform logged(fresh);
        EXPECT_EQ(runSetup(logged), 0u);
        ASSERT_EQ(fresh.messageBoxes().size(), 1u);
        EXPECT_EQ(fresh.messageBoxes()[0].caption, "Tavik Plug-In Setup");
        EXPECT_EQ(fresh.messageBoxes()[0].text, "Abort to setup...");
        EXPECT_EQ(fresh.messageBoxes()[0].kind, DialogKind::ErrorOk);
        // Comparing with an optional that holds 0 demands that the process was really ended with
        // code 0; an end that never came would compare unequal.
        EXPECT_EQ(fresh.exitCode(), std::optional<unsigned>(0));
        EXPECT_TRUE(logged.log().afterEnd().empty());
        // The host is never looked for.
        EXPECT_EQ(logged.log().count(Operation::ReadRegistryValue), 0u);
        EXPECT_EQ(logged.log().count(Operation::ReadProfileString), reads);
        // A pause of 200 goes with each read, including the one that leads to the abort: {200} for
        // the first two rows, {200, 200} for the others.
        EXPECT_EQ(fresh.pauses(), std::vector<unsigned>(reads, 200));
    }
}

// Whole runs, so that the driver's own trimming of the abbreviation counts:
// the language as the system reports it, the readme as the run opens it.
TEST_F(SetupRun, ReadmeFollowsTheLanguage) {
    struct Row {
        const char* language;
        const char* readmeLines;
        const char* readme;  // "" for none opened
    };
    // The program looks for a key made of "Readme" and the trimmed language, and falls back to
    // plain "Readme" when that key is absent or blank. With an empty language the two are the same
    // key.
    const Row rows[] = {
        {"JPN", "Readme=en.txt\r\nReadmeJPN=jp.txt\r\n", "jp.txt"},
        {"ENU", "Readme=en.txt\r\nReadmeJPN=jp.txt\r\n", "en.txt"},
        {"JPN", "Readme=en.txt\r\nReadmeJPN=  \r\n", "en.txt"},
        // Untrimmed, the key would be "Readme JPN".
        {" JPN\t", "Readme=en.txt\r\nReadmeJPN=jp.txt\r\n", "jp.txt"},
        {"\tENU", "Readme=en.txt\r\nReadmeENU=us.txt\r\n", "us.txt"},
        {"", "Readme=en.txt\r\nReadmeJPN=jp.txt\r\n", "en.txt"},
        {"ENU", "ReadmeENU=us.txt\r\n", "us.txt"},
        {"ENU", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("language [") + row.language + "] " + row.readmeLines);
        MemoryPlatform fresh;
        PluginWorld freshWorld(fresh);
        freshWorld.withHost()
            .withPlugin(std::string("[General]\r\nName=P\r\nUninstallKey=K\r\n") + row.readmeLines +
                        "[Files]\r\n0=myplugin.dll\r\n")
            .startedForInstall();
        // Each of the three readmes exists beside the program, so that a wrong choice shows up as
        // a wrong path being opened.
        for (const char* name : {"en.txt", "jp.txt", "us.txt"}) {
            fresh.addFile(std::string(kWorldSource) + name, name);
        }
        fresh.setLanguage(row.language);
        fresh.queueAnswers({Button::Yes, Button::No});
        runSetup(fresh);
        EXPECT_FALSE(fresh.hadUnexpectedMessageBox());
        const std::string readme = row.readme;
        // Tavik is not started because the last answer is No, so the readme is the one thing that
        // can be opened; a row without any readme key must open nothing at all.
        EXPECT_EQ(fresh.shellOpens(), readme.empty()
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{kWorldHostPlugins + readme});
    }
}

TEST_F(SetupRun, LanguageChoosesTheTexts) {
    // The language is compared trimmed and without regard to case, but as a whole: "JPX" shares
    // two letters with JPN and still gets the other texts.
    const std::pair<const char*, TextCodePage> rows[] = {
        {"JPN", TextCodePage::Japanese},   {"jpn", TextCodePage::Japanese},
        {" JPN ", TextCodePage::Japanese}, {"JPX", TextCodePage::Ansi},
        {"ENU", TextCodePage::Ansi},       {"", TextCodePage::Ansi},
    };
    for (const auto& [language, codePage] : rows) {
        SCOPED_TRACE(std::string("language [") + language + "]");
        // The platform runs in the Japanese code page for each row, so the difference in the
        // result can come from the language alone.
        MemoryPlatform fresh(CodePage::Japanese);
        PluginWorld freshWorld(fresh);
        // Leaving out UninstallKey makes the run abort with a single box, the shortest way to a
        // message whose code page can be examined.
        freshWorld.withHost().withPlugin("[General]\r\nName=x\r\n").startedForInstall();
        fresh.setLanguage(language);
        fresh.queueAnswer(Button::Ok);
        runSetup(fresh);
        ASSERT_EQ(fresh.messageBoxes().size(), 1u);
        ASSERT_FALSE(fresh.messageBoxes()[0].pieces.empty());
        EXPECT_EQ(fresh.messageBoxes()[0].pieces[0].codePage, codePage);
    }
}

TEST_F(SetupRun, OnlyLowerCaseUUninstalls) {
    // Only an argument that is exactly "u" selects the uninstall. Other spellings are not
    // rejected: the run goes on as an installation.
    const std::pair<const char*, const char*> rows[] = {
        {"myplugin u", "Start to uninstall the \"My Plugin\""},
        {"myplugin U", "Start to install the \"My Plugin\""},
        {"myplugin -u", "Start to install the \"My Plugin\""},
        {"myplugin uu", "Start to install the \"My Plugin\""},
        {"myplugin", "Start to install the \"My Plugin\""},
    };
    for (const auto& [arguments, question] : rows) {
        SCOPED_TRACE(arguments);
        MemoryPlatform fresh;
        PluginWorld freshWorld(fresh);
        freshWorld.withHost().withPlugin().startedAs("D:\\Source\\setup.exe", arguments);
        fresh.queueAnswer(Button::Cancel);  // install: ends the run
        runSetup(fresh);
        // An uninstall question answered with anything but Yes brings an abort box after it, for
        // which nothing is scripted. The test therefore asks for at least one box and looks at the
        // first one only.
        ASSERT_GE(fresh.messageBoxes().size(), 1u);
        EXPECT_EQ(firstLine(fresh.messageBoxes()[0].text), question);
    }
}

TEST_F(SetupRun, HostNotInstalledOffersExtraction) {
    struct Row {
        const char* arguments;
        Button answer;
        bool extracted;
        // An uninstall run's description file is the installation's copy,
        // whose records the later uninstall still needs: it gets none.
        bool recorded;
    };
    // The third row shows that the uninstall switch doesn't change the offer, only the
    // bookkeeping: the files are extracted, but no records are written.
    const Row rows[] = {
        {"myplugin", Button::Yes, true, true},
        {"myplugin", Button::No, false, false},
        {"myplugin u", Button::Yes, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.arguments << " answer " << static_cast<int>(row.answer));
        MemoryPlatform fresh;
        PluginWorld freshWorld(fresh);
        freshWorld.withPlugin().startedAs("D:\\Source\\setup.exe", row.arguments);
        fresh.queueAnswer(row.answer);
        runSetup(fresh);
        // One box is the whole conversation. After a Yes the extraction finishes without a further
        // message, and the opened folder is the sign of success.
        EXPECT_EQ(boxTexts(fresh),
                  std::vector<std::string>{"Tavik is not installed.\rOnly extract?"});
        const std::string extractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
        EXPECT_EQ(fresh.fileExists(extractFolder + "myplugin.dll"), row.extracted);
        EXPECT_EQ(fresh.shellOpens(), row.extracted ? std::vector<std::string>{extractFolder}
                                                    : std::vector<std::string>{});
        const std::vector<std::string> records = delFiles(fresh, kWorldDescription);
        EXPECT_EQ(!records.empty(), row.recorded);
        // The records must name the extracted files and not the places where an installation would
        // have put them. Where no records are expected, the loop has nothing to check.
        for (const std::string& record : records) {
            EXPECT_NE(record.find("=" + extractFolder), std::string::npos) << record;
        }
    }
}

// ---- install ----

TEST_F(SetupRun, InstallPlacesRecordsAndRegisters) {
    world.withHost().withPlugin().startedForInstall();
    // The second Yes is for starting Tavik, which is why two paths are expected among the opened
    // ones below.
    platform.queueAnswers({Button::Yes, Button::Yes});
    EXPECT_EQ(run(), 0u);

    EXPECT_EQ(boxFirstLines(platform),
              (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                        "Setup successfully complete."}));
    for (const auto& [name, contents] : PluginWorld::pluginFiles()) {
        EXPECT_EQ(platform.fileContents(kWorldHostPlugins + name), contents) << name;
    }
    EXPECT_EQ(platform.fileContents(kHostSetup), "MZ setup");
    const std::string plugins = kWorldHostPlugins;
    EXPECT_EQ(delFiles(platform, kWorldHostDescription), sampleRecords());
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "DisplayName"),
              "My Plugin");
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString"),
              kUninstallCommand);
    // The readme opens from the target folder, then Tavik starts.
    EXPECT_EQ(platform.shellOpens(),
              (std::vector<std::string>{plugins + "readme.txt",
                                        std::string(kWorldHostFolder) + "tavik.exe"}));
    // Nothing is written outside the plug-in folder, the host folder's copies
    // and the description file.
    for (const Change& change : platform.changes()) {
        // The path of a registry change is a key and not a file, so it has no place in the folder
        // checks.
        if (change.kind == ChangeKind::RegistryKeyCreated ||
            change.kind == ChangeKind::RegistryValueWritten) {
            continue;
        }
        // The package's own description file is among the permitted paths because the records are
        // written into it before it is copied to Tavik's folder.
        EXPECT_TRUE(platform.isInside(change.path, kWorldHostPlugins) ||
                    platform.samePath(change.path, kHostSetup) ||
                    platform.samePath(change.path, kWorldHostDescription) ||
                    platform.samePath(change.path, kWorldDescription))
            << change.path;
    }
}

TEST_F(SetupRun, SixtyFourBitTavikIsFoundAndTheEntryGoesToTheProgramsView) {
    // The first argument gives Tavik its PlugIns folder; the second puts its uninstall entry into
    // the 64-bit registry view, where a 32-bit program has to look explicitly.
    world.withHost(true, RegistryView::Bits64).withPlugin().startedForInstall();
    platform.queueAnswers({Button::Yes, Button::Yes});
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(boxFirstLines(platform),
              (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                        "Setup successfully complete."}));
    EXPECT_EQ(delFiles(platform, kWorldHostDescription), sampleRecords());
    // Where a 32-bit program's entry belongs: its own view, not Tavik's.
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString"),
              kUninstallCommand);
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey,
                                            RegistryView::Bits64));
    // Windows shows the 32-bit view of HKEY_LOCAL_MACHINE\\Software to 64-bit programs under
    // WOW6432Node. Reading the entry there confirms by a second way which view it was written to.
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine,
                                    "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion"
                                    "\\Uninstall\\MyPluginKey",
                                    "UninstallString", RegistryView::Bits64),
              kUninstallCommand);

    // The registered command uninstalls again, finding Tavik the same way.
    world.startedAs(kHostSetup, "\"myplugin\" u");
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_EQ(firstLine(platform.messageBoxes().back().text), "Uninstall successfully complete.");
    EXPECT_FALSE(platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
    // Removing the plug-in's entry must not touch the one that belongs to Tavik in the other view.
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldHostUninstallKey,
                                           RegistryView::Bits64));
}

// A 64-bit Tavik's installer may write its UninstallString as REG_EXPAND_SZ;
// its %ProgramFiles% is the 64-bit Program Files, this program's is not.
TEST_F(SetupRun, ExpandableTavikEntryNamesItsFolderInEitherView) {
    struct Row {
        const char* what;
        RegistryView view;
        std::uint32_t type;
        bool installs;  // else Tavik's folder has no PlugIns: extraction
    };
    // Expanded for the 64-bit view, the path leads to the folder with PlugIns. Expanded for the
    // program's own view, it leads to Program Files (x86), where Tavik's folder has no PlugIns.
    // Stored as REG_SZ (type 1) it is not expanded, and "%ProgramFiles%\\Tavik" is no absolute
    // folder.
    const Row rows[] = {
        {"64-bit view, REG_EXPAND_SZ", RegistryView::Bits64, 2, true},
        {"own view, REG_EXPAND_SZ: Program Files (x86)", RegistryView::Default, 2, false},
        {"64-bit view, REG_SZ taken literally", RegistryView::Bits64, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform fresh;
        PluginWorld machine(fresh);
        // Tavik in the 64-bit Program Files, with its PlugIns folder.
        fresh.addRegistryKey(RegistryRoot::LocalMachine,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        fresh.addFile(std::string(kWorldHostFolder) + "tavik.exe", "MZ tavik");
        fresh.addFolder(kWorldHostPlugins);
        // Written as raw bytes instead of through withHost(), because the value's type is what
        // varies here; the terminating zero therefore has to be added by hand.
        fresh.setRegistryBytes(
            RegistryRoot::LocalMachine, kWorldHostUninstallKey, "UninstallString", row.type,
            std::string("\"%ProgramFiles%\\Tavik\\unins000.exe\" /x") + '\0', row.view);
        // The folder exists but has no PlugIns inside, so the second row gets as far as the
        // install question and fails at the plug-in folder, rather than being told that Tavik is
        // not installed.
        fresh.addFolder("C:\\Program Files (x86)\\Tavik");
        machine.withPlugin().startedForInstall();
        if (row.installs) {
            fresh.queueAnswers({Button::Yes, Button::No});
        } else if (row.type == 2) {
            fresh.queueAnswers({Button::Yes, Button::Ok});  // MsgNoPluginFolder, then extraction
        } else {
            fresh.queueAnswer(Button::No);  // MsgHostNotInstalled: a relative folder
        }
        runSetup(fresh);
        ASSERT_FALSE(fresh.hadUnexpectedMessageBox());
        EXPECT_EQ(fresh.answersLeft(), 0u);
        EXPECT_EQ(fresh.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"), row.installs);
        EXPECT_EQ(fresh.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey),
                  row.installs);
    }
}

// Pins the full sequence of pauses, so that an additional or dropped read or write of the
// description file shows up even when the result of the installation stays the same.
TEST_F(SetupRun, InstallPausesInOrder) {
    world.withHost().withPlugin().startedForInstall();
    platform.queueAnswers({Button::Yes, Button::No});
    run();
    // General: Name, UninstallKey, Readme, ReadmeENU; folder choice: Files 0;
    // copy engine: 3 files read and recorded, the closing read; Delete: one
    // entry read and recorded, the closing read; the list's end and the look
    // for stale records beyond it.
    const std::vector<unsigned> expected = {200, 200, 200, 200, 500, 500, 500, 500, 500,
                                            500, 500, 500, 500, 500, 500, 500, 300};
    // The count behind the list: four pauses of 200 for the [General] values, then 1 for the
    // folder choice, 7 for the copies and 3 for the Delete list, which with the end of the record
    // list make twelve of 500, and the closing 300.
    EXPECT_EQ(platform.pauses(), expected);
}

TEST_F(SetupRun, ClosingStepsFollowTheAnswerAndTheReadme) {
    struct Row {
        const char* readme;
        Button answer;
        std::vector<std::string> opens;
    };
    const std::string plugins = kWorldHostPlugins;
    const std::string tavik = std::string(kWorldHostFolder) + "tavik.exe";
    // The readme opens whatever the last answer is, and before Tavik; the answer decides only
    // about Tavik. An empty readme string leaves the key out of the description altogether.
    const Row rows[] = {
        {"Readme=readme.txt\r\n", Button::No, {plugins + "readme.txt"}},
        {"Readme=readme.txt\r\n", Button::Yes, {plugins + "readme.txt", tavik}},
        {"", Button::Yes, {tavik}},
        {"", Button::No, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.readme << " answer " << static_cast<int>(row.answer));
        MemoryPlatform fresh;
        PluginWorld freshWorld(fresh);
        freshWorld.withHost()
            .withPlugin(std::string("[General]\r\nName=P\r\nUninstallKey=K\r\n") + row.readme +
                        "[Files]\r\n0=myplugin.dll\r\n")
            .startedForInstall();
        fresh.queueAnswers({Button::Yes, row.answer});
        runSetup(fresh);
        EXPECT_FALSE(fresh.hadUnexpectedMessageBox());
        EXPECT_EQ(fresh.shellOpens(), row.opens);
    }
}

// The readme, Tavik and the extraction folder open through the desktop's
// shell, as the desktop's user, while one runs; without one, directly; the
// same paths either way.
TEST_F(SetupRun, OpensGoThroughTheDesktopShellWhenThereIsOne) {
    const std::string plugins = kWorldHostPlugins;
    const std::string extractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
    for (const bool desktopShell : {true, false}) {
        for (const bool tavikInstalled : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "desktop shell " << desktopShell << ", Tavik " << tavikInstalled);
            MemoryPlatform fresh;
            PluginWorld freshWorld(fresh);
            if (tavikInstalled) freshWorld.withHost();
            freshWorld.withPlugin().startedForInstall();
            fresh.setDesktopShell(desktopShell);
            // One script serves both cases. Without Tavik the first Yes already accepts the
            // extraction and the second stays unused, which is why this test doesn't check for
            // leftover answers.
            fresh.queueAnswers({Button::Yes, Button::Yes});  // install and run Tavik, or extract
            runSetup(fresh);
            std::vector<std::string> opens = {extractFolder};
            if (tavikInstalled)
                opens = {plugins + "readme.txt", std::string(kWorldHostFolder) + "tavik.exe"};
            EXPECT_EQ(fresh.shellOpens(), opens);
            // The paths alone would look the same in both modes; the way each one was opened is
            // kept in the event list only.
            for (const Event& event : fresh.events()) {
                if (event.kind != EventKind::ShellOpen) continue;
                EXPECT_EQ(event.way, desktopShell ? OpenWay::DesktopShell : OpenWay::Direct)
                    << event.path;
            }
        }
    }
}

// The install question has three outcomes: Yes installs, No extracts the files to the desktop, and
// Cancel leaves everything as it was.
TEST_F(SetupRun, CancelChangesNothingAndNoExtracts) {
    world.withHost().withPlugin().startedForInstall();
    platform.queueAnswer(Button::Cancel);
    run();
    EXPECT_TRUE(platform.changes().empty());

    MemoryPlatform fresh;
    PluginWorld freshWorld(fresh);
    freshWorld.withHost().withPlugin().startedForInstall();
    // One answer is enough, because the extraction asks nothing more. The file in the sub folder
    // shows that the package's folder structure is kept.
    fresh.queueAnswer(Button::No);
    runSetup(fresh);
    const std::string extractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
    EXPECT_TRUE(fresh.fileExists(extractFolder + "sub\\data.bin"));
    EXPECT_FALSE(fresh.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
    EXPECT_FALSE(fresh.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
    EXPECT_EQ(fresh.shellOpens(), std::vector<std::string>{extractFolder});
}

TEST_F(SetupRun, NoPluginFolderExtracts) {
    // The argument false leaves out the PlugIns folder. Tavik itself is found, so the install
    // question still comes, and the missing folder is noticed only after the Yes.
    world.withHost(false).withPlugin().startedForInstall();
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_EQ(boxFirstLines(platform),
              (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                        "Cannot find Plug-In installing folder..."}));
    EXPECT_TRUE(platform.fileExists(std::string(kWorldDesktop) + "\\myplugin\\myplugin.dll"));
    // The program must not create the folder it failed to find; the files go to the desktop
    // instead.
    EXPECT_FALSE(platform.folderExists(kWorldHostPlugins));
}

TEST_F(SetupRun, RunningHostThatWillNotQuitStopsBeforeAnyChange) {
    world.withHost().withPlugin().startedForInstall();
    platform.addWindow(kHostWindowClass, WindowBehaviour::NeverCloses);
    // The answers are Yes to installing, Yes to closing Tavik, and Ok to the message that it could
    // not be closed.
    platform.queueAnswers({Button::Yes, Button::Yes, Button::Ok});
    run();
    EXPECT_EQ(
        boxFirstLines(platform),
        (std::vector<std::string>{"Start to install the \"My Plugin\"", "Tavik is still running",
                                  "Cannot quit Tavik.exe ... :-("}));
    // Tavik has to be gone before the first copy, because Windows refuses to overwrite a plug-in
    // file that a running program has loaded.
    EXPECT_TRUE(platform.changes().empty());
}

TEST_F(SetupRun, FailedHostCopyEndsWithoutRegistering) {
    world.withHost().withPlugin().startedForInstall();
    // The plug-in's three copies succeed; the description file's copy fails.
    logged.log().failCall(Operation::CopyFile, 4);
    // No answer follows the Yes because this failure shows no box: the run ends silently, without
    // a success message.
    platform.queueAnswer(Button::Yes);
    run();
    EXPECT_EQ(platform.messageBoxes().size(), 1u);
    // The files copied before the failure stay in place; what must not happen is an uninstall
    // entry that points to a description file which never reached Tavik's folder.
    EXPECT_TRUE(platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
    EXPECT_TRUE(platform.shellOpens().empty());
}

TEST_F(SetupRun, ReinstallSaysAlreadyInstalledAndRewritesTheEntry) {
    world.withHost().withPlugin().startedForInstall();
    // A file already lying where the first entry of [Files] will go is what makes the run say that
    // the plug-in exists; its old contents must be replaced all the same.
    platform.addFile(std::string(kWorldHostPlugins) + "myplugin.dll", "old code");
    platform.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "DisplayName", "Old");
    // The old command has to name this plug-in, or the run would abort over an entry that belongs
    // to another. "MyPlugin" in other letter case is still recognised as its own.
    platform.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString",
                             "\"C:\\Program Files\\Tavik\\setup.exe\" \"MyPlugin\" u");
    platform.queueAnswers({Button::Yes, Button::Ok, Button::No});
    run();
    EXPECT_EQ(boxFirstLines(platform),
              (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                        "\"My Plugin\" is already exists.",
                                        "Setup successfully complete."}));
    EXPECT_EQ(platform.fileContents(std::string(kWorldHostPlugins) + "myplugin.dll"),
              "plug-in code");
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "DisplayName"),
              "My Plugin");
}

// Keys left by an earlier, longer run are never read back.
TEST_F(SetupRun, RecordsOfAnEarlierRunEndWithThisRun) {
    std::string description = kWorldDescriptionText;
    description += "[DelFiles]\r\n";
    // Seven old records, keys 0 to 6, against four new ones: keys 0 to 3 are overwritten, and 4 to
    // 6 must be cleared as well, or a later uninstall would read on into them.
    for (int key = 0; key < 7; ++key) {
        description += std::to_string(key) + "=C:\\Users\\me\\Desktop\\myplugin\\old" +
                       std::to_string(key) + "\r\n";
    }
    world.withHost().withPlugin(description).startedForInstall();
    platform.queueAnswers({Button::Yes, Button::No});
    run();
    EXPECT_EQ(delFiles(platform, kWorldHostDescription), sampleRecords());
}

// A description file on read-only media takes no records; they go into its
// copy in the host folder, so that the uninstall finds them.
TEST_F(SetupRun, RecordsReachTheHostCopyFromReadOnlyMedia) {
    std::string description = kWorldDescriptionText;
    // Five shipped records against four of this run: key 4 would survive in the host copy if the
    // new records were merely written over the old ones.
    description +=
        "[DelFiles]\r\n0=C:\\elsewhere\\a\r\n1=C:\\elsewhere\\b\r\n2=C:\\elsewhere\\c\r\n"
        "3=C:\\elsewhere\\d\r\n4=C:\\elsewhere\\e\r\n";
    world.withHost().withPlugin(description).startedForInstall();
    platform.setImmutable(kWorldDescription);
    for (const auto& [name, contents] : PluginWorld::pluginFiles()) {
        // A file copied on Windows takes its read-only attribute along, so the flag has to be
        // cleared on the copy afterwards.
        platform.setReadOnly(kWorldSource + name);
    }
    platform.setReadOnly(std::string(kWorldSource) + "setup.exe");
    platform.queueAnswers({Button::Yes, Button::No});
    run();

    const std::string plugins = kWorldHostPlugins;
    EXPECT_EQ(delFiles(platform, kWorldHostDescription), sampleRecords());
    // The medium's own file keeps its shipped records, which shows that the right ones in the host
    // copy were written there and not copied.
    EXPECT_EQ(platform.profileValue(kWorldDescription, "DelFiles", "0"), "C:\\elsewhere\\a");
    // The copies are not read-only, so that they can be removed or replaced.
    for (const std::string& path : {plugins + "myplugin.dll", plugins + "sub\\data.bin", kHostSetup,
                                    std::string(kWorldHostDescription)}) {
        ASSERT_TRUE(platform.attributesOf(path).has_value()) << path;
        EXPECT_EQ(*platform.attributesOf(path) & kAttributeReadOnly, 0u) << path;
    }
}

// A package whose description file ships records naming Tavik's program and
// a desktop file, started in uninstall mode from its own folder: the records
// lie in no PlugIns folder, so nothing of them goes, nor the desktop.
TEST_F(SetupRun, UninstallOfShippedRecordsOutsideAnyPlugInsFolderDeletesNothingOfThem) {
    const std::string tavik = std::string(kWorldHostFolder) + "tavik.exe";
    const std::string notes = std::string(kWorldDesktop) + "\\notes.txt";
    // The third record starts with Tavik's plug-in folder but steps out of it through "..", and so
    // names tavik.exe again. A check of the path's beginning alone would let it pass.
    world.withHost()
        .withPlugin(std::string(kWorldDescriptionText) + "[DelFiles]\r\n0=" + tavik + "\r\n1=" +
                    notes + "\r\n2=" + std::string(kWorldHostPlugins) + "..\\tavik.exe\r\n")
        .startedAs(std::string(kWorldSource) + "setup.exe", "myplugin u");
    platform.addFile(notes, "my notes");
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    // Records that are passed over don't count as failures, so the run still reports success.
    EXPECT_EQ(firstLine(platform.messageBoxes().back().text), "Uninstall successfully complete.");
    EXPECT_TRUE(platform.fileExists(tavik));
    EXPECT_TRUE(platform.fileExists(notes));
    EXPECT_TRUE(platform.folderExists(kWorldDesktop));
    EXPECT_EQ(changed(platform, ChangeKind::FileDeleted, kWorldDescription),
              std::vector<std::string>{});
    EXPECT_TRUE(changed(platform, ChangeKind::FolderRemoved, "").empty());
}

// Read-only media whose host copy refuses the records too: the copy holds only
// the shipped records, so nothing is registered and the end is silent; an
// uninstall started from that copy all the same deletes none of what they name.
TEST_F(SetupRun, RecordsThatSettleNowhereRegisterNothing) {
    const std::string report = "C:\\Users\\me\\report.doc";
    const std::string tavik = std::string(kWorldHostFolder) + "tavik.exe";
    world.withHost()
        .withPlugin(std::string(kWorldDescriptionText) + "[DelFiles]\r\n0=" + report +
                    "\r\n1=" + tavik + "\r\n")
        .startedForInstall();
    platform.addFile(report, "my report");
    // The immutable source makes the first four writes fail by itself; the failure arranged below
    // then takes over for the host copy.
    platform.setImmutable(kWorldDescription);
    // The source file refuses its four records; from the fifth write on, the
    // host copy refuses them.
    logged.log().failCall(Operation::WriteProfileString, 5, FailMode::FromThenOn);
    platform.queueAnswer(Button::Yes);
    run();

    // Makes sure the arranged failure was actually reached. Otherwise the checks that follow would
    // say nothing about a host copy that refuses its records.
    ASSERT_FALSE(logged.log().injected().empty());
    EXPECT_EQ(boxFirstLines(platform),
              std::vector<std::string>{"Start to install the \"My Plugin\""});
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
    EXPECT_TRUE(platform.shellOpens().empty());
    // The host copy still has the two shipped records, exactly as it was copied; none of this
    // run's four got in.
    EXPECT_EQ(delFiles(platform, kWorldHostDescription),
              (std::vector<std::string>{"0=" + report, "1=" + tavik}));

    // The second half starts the uninstall from that copy. The failures are cleared so that the
    // files survive because of the program's own check and not because its writes are blocked.
    logged.log().clearFailures();
    world.startedAs(kHostSetup, "\"myplugin\" u");
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_TRUE(platform.fileExists(report));
    EXPECT_TRUE(platform.fileExists(tavik));
}

// An installation that would replace something of anyone else's aborts
// after the question and before any change: Tavik's own programs, another
// product's uninstall entry, another plug-in's description file of the same
// name. Its own earlier entry (whatever the length of its command) and copy
// are updated as always, and a key of its name that holds nothing is
// nobody's.
TEST_F(SetupRun, InstallThatWouldReplaceSomethingOfAnotherAbortsBeforeAnyChange) {
    const std::string otherEntry = "\"C:\\Other\\uninst.exe\" /S";
    struct Row {
        const char* name;
        // Runs after the usual world has been set up, so a row can overwrite parts of it: files,
        // registry values or the way the program is started.
        std::function<void(MemoryPlatform&, PluginWorld&)> arrange;
        bool aborts;
    };
    const Row rows[] = {
        {"setup program named tavik.exe",
         [](MemoryPlatform& p, PluginWorld& w) {
             // The program copies itself into Tavik's folder under its own file name. File names
             // ignore letter case on Windows, so TAVIK.EXE would replace tavik.exe.
             p.addFile(std::string(kWorldSource) + "TAVIK.EXE", "MZ setup");
             w.startedAs(std::string(kWorldSource) + "TAVIK.EXE", "myplugin");
         },
         true},
        {"setup program named like Tavik's uninstaller",
         [](MemoryPlatform& p, PluginWorld& w) {
             p.addFile(std::string(kWorldSource) + "Unins000.exe", "MZ setup");
             w.startedAs(std::string(kWorldSource) + "Unins000.exe", "myplugin");
         },
         true},
        {"setup program named like an unquoted uninstaller with arguments",
         [](MemoryPlatform& p, PluginWorld& w) {
             // The command has no quotes, and the folder itself contains a blank. Cut at the first
             // blank, it would end at "C:\\Program", and the name uninst.exe would not be noticed.
             p.setRegistryText(RegistryRoot::LocalMachine, kWorldHostUninstallKey,
                               "UninstallString", std::string(kWorldHostFolder) + "uninst.exe /x");
             p.addFile(std::string(kWorldSource) + "uninst.exe", "MZ setup");
             w.startedAs(std::string(kWorldSource) + "uninst.exe", "myplugin");
         },
         true},
        {"the uninstall key is another product's",
         [&](MemoryPlatform& p, PluginWorld&) {
             p.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString",
                               otherEntry);
         },
         true},
        {"the uninstall key is another plug-in's of this program",
         [](MemoryPlatform& p, PluginWorld&) {
             // The program path is the expected one; only the base name differs. Comparing just
             // the path would take another plug-in's entry for this one's.
             p.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString",
                               "\"C:\\Program Files\\Tavik\\setup.exe\" \"otherplugin\" u");
         },
         true},
        {"the uninstall key exists without a command",
         [](MemoryPlatform& p, PluginWorld&) {
             // Without a command nothing tells whose entry it is, so it is treated as someone
             // else's.
             p.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "DisplayName", "X");
         },
         true},
        {"Tavik's folder holds this base name for another plug-in",
         [](MemoryPlatform& p, PluginWorld&) {
             // The file has the same name but another UninstallKey. Replacing it would lose the
             // records of the other plug-in, whose files could then no longer be uninstalled.
             p.addFile(kWorldHostDescription,
                       "[General]\r\nName=Other\r\nUninstallKey=OtherKey\r\n[DelFiles]\r\n"
                       "0=C:\\Program Files\\Tavik\\PlugIns\\other.dll\r\n");
         },
         true},
        {"the uninstall key holds nothing",
         [](MemoryPlatform& p, PluginWorld&) {
             p.addRegistryKey(RegistryRoot::LocalMachine, kWorldEntryKey);
         },
         false},
        {"the uninstall key holds a subkey only",
         [](MemoryPlatform& p, PluginWorld&) {
             // A subkey counts as content even when the key has no values of its own, unlike the
             // empty key in the row before.
             p.addRegistryKey(RegistryRoot::LocalMachine, std::string(kWorldEntryKey) + "\\Sub");
         },
         true},
        {"its own earlier entry, from a Tavik folder of 234 characters",
         [](MemoryPlatform& p, PluginWorld&) {
             // "C:\\" and 231 letters make the 234 characters, and the whole command comes to 259.
             // It must be read completely, since the base name that identifies the owner stands at
             // its end.
             p.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString",
                               "\"C:\\" + std::string(231, 't') + "\\setup.exe\" \"myplugin\" u");
         },
         false},
        {"its own earlier entry, in another case",
         [](MemoryPlatform& p, PluginWorld&) {
             // The base name, the switch and a trailing blank may differ from what the program
             // writes itself; after the run the entry has the usual spelling again.
             p.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString",
                               "\"C:\\Program Files\\Tavik\\setup.exe\" \"MyPlugin\" U ");
         },
         false},
        {"its own earlier copy, its key in another case",
         [](MemoryPlatform& p, PluginWorld&) {
             // UninstallKey decides whose copy it is, compared without regard to case; a Name is
             // not needed for that.
             p.addFile(kWorldHostDescription, "[General]\r\nUninstallKey=mypluginkey\r\n");
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryPlatform machine;
        PluginWorld plugin(machine);
        plugin.withHost().withPlugin().startedForInstall();
        row.arrange(machine, plugin);
        // Taken after arrange(), so that the comparison covers what the row added as well.
        const auto before = machine.entries();
        const auto entryBefore =
            machine.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString");
        // Both outcomes use up two answers: in an aborting row the second goes to the abort box,
        // in the others to the question about starting Tavik.
        machine.queueAnswers({Button::Yes, Button::No});

        runSetup(machine);

        if (row.aborts) {
            EXPECT_EQ(boxFirstLines(machine),
                      (std::vector<std::string>{"Start to install the \"My Plugin\"",
                                                "Abort to setup..."}));
            EXPECT_TRUE(machine.ended());
            EXPECT_TRUE(machine.changes().empty());
            EXPECT_EQ(machine.entries(), before);
            EXPECT_EQ(
                machine.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString"),
                entryBefore);
            EXPECT_EQ(machine.fileContents(std::string(kWorldHostFolder) + "tavik.exe"),
                      "MZ tavik");
        } else {
            EXPECT_EQ(firstLine(machine.messageBoxes().back().text),
                      "Setup successfully complete.");
            EXPECT_EQ(
                machine.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString"),
                kUninstallCommand);
        }
    }
}

// A new version whose first file has a new name is installed into the data
// folder after an earlier one went into Tavik's own plug-in folder: the
// earlier files that remain there are carried into the records, so the
// uninstall removes both.
TEST_F(SetupRun, ReinstallIntoTheOtherFolderCarriesTheEarlierRecords) {
    const std::string host = kWorldHostPlugins;
    const std::string data = kWorldDataPlugins;
    std::string first = kWorldDescriptionText;
    // Replaces the 14 characters of "0=myplugin.dll". An earlier installation is recognised by the
    // first entry of [Files], so with old.dll there the new package will not be seen as already
    // installed.
    first.replace(first.find("0=myplugin.dll"), 14, "0=old.dll");
    world.withHost().withDataFolder().withPlugin(first).startedForInstall();
    platform.addFile(std::string(kWorldSource) + "old.dll", "old code");
    // The second answer is for the folder question that comes when a data folder exists: Yes takes
    // Tavik's own plug-in folder, No, as in the next run, the data folder.
    platform.queueAnswers({Button::Yes, Button::Yes, Button::No});
    run();
    ASSERT_TRUE(platform.fileExists(host + "old.dll"));

    platform.addFile(kWorldDescription, kWorldDescriptionText);
    platform.queueAnswers({Button::Yes, Button::No, Button::No});
    run();
    // The four new records come first, and the earlier ones follow from key 4 on. The earlier
    // record of myplugin.cfg is not carried over, because no such file exists in Tavik's own
    // folder.
    EXPECT_EQ(delFiles(platform, kWorldHostDescription),
              (std::vector<std::string>{"0=" + data + "myplugin.dll", "1=" + data + "sub\\data.bin",
                                        "2=" + data + "readme.txt", "3=" + data + "myplugin.cfg",
                                        "4=" + host + "old.dll", "5=" + host + "sub\\data.bin",
                                        "6=" + host + "readme.txt"}));

    // Cuts the program out of the registered command: its path plus three characters, the two
    // quotes around it and the blank, which leaves "myplugin" in quotes and the u.
    world.startedAs(kHostSetup, kUninstallCommand.substr(kHostSetup.size() + 3));
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    for (const std::string& path : {host + "old.dll", host + "sub\\data.bin", host + "readme.txt",
                                    data + "myplugin.dll", data + "readme.txt"}) {
        EXPECT_FALSE(platform.fileExists(path)) << path;
    }
    // Both folders belong to Tavik and its user, so they stay even though the plug-in's files are
    // gone from them.
    EXPECT_TRUE(platform.folderExists(host));
    EXPECT_TRUE(platform.folderExists(data));
}

// Two plug-ins that both ship common.dll: the first one's uninstall leaves it
// to the second, whose uninstall then takes it.
TEST_F(SetupRun, SharedFileStaysUntilTheLastPlugInThatPlacedItGoes) {
    const std::string common = std::string(kWorldHostPlugins) + "common.dll";
    world.withHost();
    // Each plug-in gets a source folder of its own but goes into the same Tavik on the same
    // platform, so the second installation finds common.dll already placed by the first.
    const auto install = [&](const std::string& base, const std::string& key) {
        const std::string source = "D:\\" + base + "\\";
        platform.addFile(source + "setup.exe", "MZ setup");
        platform.addFile(source + "common.dll", "shared");
        platform.addFile(source + base + ".dll", "own");
        platform.addFile(source + base + ".inf",
                         "[General]\r\nName=" + base + "\r\nUninstallKey=" + key +
                             "\r\n[Files]\r\n0=" + base + ".dll\r\n1=common.dll\r\n");
        world.startedAs(source + "setup.exe", base);
        platform.queueAnswers({Button::Yes, Button::No});
        run();
    };
    const auto uninstall = [&](const std::string& base) {
        world.startedAs(kHostSetup, "\"" + base + "\" u");
        platform.queueAnswers({Button::Yes, Button::Ok});
        run();
        EXPECT_EQ(firstLine(platform.messageBoxes().back().text),
                  "Uninstall successfully complete.");
    };
    install("alpha", "AlphaKey");
    install("beta", "BetaKey");

    uninstall("alpha");
    EXPECT_FALSE(platform.fileExists(std::string(kWorldHostPlugins) + "alpha.dll"));
    // The description file of beta in Tavik's folder still records common.dll, so the uninstall of
    // alpha has to leave it.
    EXPECT_TRUE(platform.fileExists(common));
    EXPECT_TRUE(platform.fileExists(std::string(kWorldHostPlugins) + "beta.dll"));

    uninstall("beta");
    EXPECT_FALSE(platform.fileExists(common));
    EXPECT_FALSE(platform.fileExists(std::string(kWorldHostPlugins) + "beta.dll"));
}

// An uninstall started from a package folder whose description file ships
// records: only files inside Tavik's own plug-in folders go, never another
// product's plug-ins, however the record is spelt.
TEST_F(SetupRun, ShippedRecordsReachOnlyTaviksPlugInFolders) {
    const std::string other = "C:\\Program Files\\OtherApp\\PlugIns\\core.dll";
    const std::string root = "C:\\PlugIns\\core.dll";
    const std::string mine = std::string(kWorldHostPlugins) + "myplugin.dll";
    // The first three records name the other product's file, with forward slashes and in other
    // letter case too. The next three name C:\\PlugIns\\core.dll: Windows drops the trailing dot,
    // and the last two of them depend on the current folder. The plug-in's own file comes last.
    const std::string records[] = {other,
                                   "C:/Program Files/OtherApp/PlugIns/core.dll",
                                   "c:\\program files\\otherapp\\plugins\\CORE.DLL",
                                   "C:\\PlugIns.\\core.dll",
                                   "C:PlugIns\\core.dll",
                                   "\\PlugIns\\core.dll",
                                   mine};
    std::string text = std::string(kWorldDescriptionText) + "[DelFiles]\r\n";
    for (std::size_t i = 0; i < std::size(records); ++i) {
        text += std::to_string(i) + "=" + records[i] + "\r\n";
    }
    world.withHost().withPlugin(text).startedAs(std::string(kWorldSource) + "setup.exe",
                                                "myplugin u");
    platform.setCurrentFolder("C:\\");
    for (const std::string& path : {other, root, mine}) platform.addFile(path, "bytes");
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_TRUE(platform.fileExists(other));
    EXPECT_TRUE(platform.fileExists(root));
    // This record has the last key, so its deletion also shows that the refused records are passed
    // over and don't stop the run.
    EXPECT_FALSE(platform.fileExists(mine));
}

// ---- what Windows and its tools see of an installation ----

std::string dword(std::uint32_t number) {
    // Gives the four bytes of a REG_DWORD as Windows stores it, lowest byte first: dword(4) is 04
    // 00 00 00. The cast keeps the low eight bits of each shifted value.
    std::string bytes;
    for (unsigned shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(number >> shift);
    return bytes;
}

// Every value of the entry, with its type, as Apps & Features and winget read it.
TEST_F(SetupRun, EntryShowsVersionPublisherIconLocationSizeAndDate) {
    struct Row {
        const char* what;
        std::string general;  // added to [General]
        bool dataFolder;      // installed into the data folder's PlugIns
        std::optional<std::string> version, publisher;
    };
    // Values are trimmed before they are stored, and a blank one is treated like a missing one:
    // the registry value is left out instead of being written empty.
    const Row rows[] = {
        {"both, trimmed", "Version=  2.0.1 \r\nPublisher=\tKestrava Works \r\n", false, "2.0.1",
         "Kestrava Works"},
        {"neither", "", false, std::nullopt, std::nullopt},
        {"blank version", "Version=\r\nPublisher=P\r\n", true, std::nullopt, "P"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform fresh;
        PluginWorld machine(fresh);
        machine.withHost();
        if (row.dataFolder) machine.withDataFolder();
        std::string description = kWorldDescriptionText;
        // Inserting right before [Files] puts the added lines at the end of the section in front
        // of it, [General].
        description.insert(description.find("[Files]"), row.general);
        machine.withPlugin(description).startedForInstall();
        // A single-digit day shows that InstallDate is padded with zeros: 5 December 2026 has to
        // become 20261205.
        fresh.setClock(FileTime{2026, 12, 5, 23, 59});
        // With a data folder there is one more question, where to install; the No to it picks the
        // data folder.
        if (row.dataFolder) {
            fresh.queueAnswers({Button::Yes, Button::No, Button::No});
        } else {
            fresh.queueAnswers({Button::Yes, Button::No});
        }
        runSetup(fresh);
        ASSERT_FALSE(fresh.hadUnexpectedMessageBox());
        const std::string plugins = row.dataFolder ? kWorldDataPlugins : kWorldHostPlugins;
        // The plug-in's three files: 12 + 12 + 7 bytes, one KiB rounded up.
        const std::pair<const char*, std::optional<RegistryEntry>> expected[] = {
            {"DisplayName", RegistryEntry{1, std::string("My Plugin") + '\0'}},
            {"UninstallString", RegistryEntry{1, kUninstallCommand + '\0'}},
            {"DisplayVersion",
             row.version ? std::optional<RegistryEntry>(RegistryEntry{1, *row.version + '\0'})
                         : std::nullopt},
            {"Publisher",
             row.publisher ? std::optional<RegistryEntry>(RegistryEntry{1, *row.publisher + '\0'})
                           : std::nullopt},
            {"DisplayIcon", RegistryEntry{1, std::string(kWorldHostFolder) + "tavik.exe,0" + '\0'}},
            {"InstallLocation", RegistryEntry{1, plugins + '\0'}},
            {"EstimatedSize", RegistryEntry{4, dword(1)}},
            {"InstallDate", RegistryEntry{1, std::string("20261205") + '\0'}},
            {"NoModify", RegistryEntry{4, dword(1)}},
            {"NoRepair", RegistryEntry{4, dword(1)}},
        };
        for (const auto& [name, value] : expected) {
            SCOPED_TRACE(name);
            const auto stored =
                fresh.registryValue(RegistryRoot::LocalMachine, kWorldEntryKey, name);
            // Checks both directions, a value that is missing and one that should not exist. It
            // has to be fatal because stored is dereferenced below.
            ASSERT_EQ(stored.has_value(), value.has_value());
            if (!value) continue;
            EXPECT_EQ(stored->type, value->type);
            EXPECT_EQ(stored->bytes, value->bytes);
        }
        // The new keys cost the run no pause: the same pauses as without them.
        MemoryPlatform plain;
        // The comparison run uses the same folders but the plain description without Version and
        // Publisher. Its third answer stays unused when there is no data folder, and that is not
        // checked.
        PluginWorld twin(plain);
        twin.withHost();
        if (row.dataFolder) twin.withDataFolder();
        twin.withPlugin().startedForInstall();
        plain.queueAnswers({Button::Yes, Button::No, Button::No});
        runSetup(plain);
        EXPECT_EQ(fresh.pauses(), plain.pauses());
    }
}

TEST_F(SetupRun, EstimatedSizeCountsThePlacedFilesInKiBRoundedUp) {
    world.withHost().withPlugin().startedForInstall();
    const std::string source = kWorldSource;
    // These replace the contents set by withPlugin(). 3000 + 1024 + 0 bytes are 4024, just under 4
    // KiB, so rounding down would store 3.
    platform.addFile(source + "myplugin.dll", std::string(3000, 'x'));
    platform.addFile(source + "sub\\data.bin", std::string(1024, 'y'));
    platform.addFile(source + "readme.txt", "");
    platform.queueAnswers({Button::Yes, Button::No});
    run();
    const auto size =
        platform.registryValue(RegistryRoot::LocalMachine, kWorldEntryKey, "EstimatedSize");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->bytes, dword(4));  // 4024 bytes
}

// A package downloaded and unpacked carries the mark of the web on every file.
TEST_F(SetupRun, InstalledCopiesLoseTheMarkOfTheWebExtractedOnesKeepIt) {
    world.withHost().withPlugin().startedForInstall();
    const std::string source = kWorldSource;
    std::vector<std::string> sources = {kWorldDescription, source + "setup.exe"};
    for (const auto& [name, contents] : PluginWorld::pluginFiles())
        sources.push_back(source + name);
    // Fatal, because a mark that was never set would let the check on the installed copies pass
    // without meaning anything.
    for (const std::string& path : sources) ASSERT_TRUE(platform.setZoneIdentifier(path));

    platform.queueAnswers({Button::Yes, Button::No});
    run();
    std::vector<std::string> installed = {kHostSetup, kWorldHostDescription};
    for (const auto& [name, contents] : PluginWorld::pluginFiles())
        installed.push_back(kWorldHostPlugins + name);
    for (const std::string& path : installed) {
        // Existence is checked first, since a file that is missing has no mark either.
        EXPECT_TRUE(platform.fileExists(path)) << path;
        EXPECT_FALSE(platform.hasZoneIdentifier(path)) << path;
    }
    // The mark is taken off the copies only; the package the user downloaded stays as it was.
    for (const std::string& path : sources) EXPECT_TRUE(platform.hasZoneIdentifier(path)) << path;

    // Declining the installation extracts to the desktop: not installed, still marked.
    MemoryPlatform fresh;
    PluginWorld machine(fresh);
    machine.withHost().withPlugin().startedForInstall();
    for (const auto& [name, contents] : PluginWorld::pluginFiles())
        ASSERT_TRUE(fresh.setZoneIdentifier(source + name));
    fresh.queueAnswer(Button::No);
    runSetup(fresh);
    for (const auto& [name, contents] : PluginWorld::pluginFiles()) {
        const std::string extracted = std::string(kWorldDesktop) + "\\myplugin\\" + name;
        EXPECT_TRUE(fresh.fileExists(extracted)) << extracted;
        EXPECT_TRUE(fresh.hasZoneIdentifier(extracted)) << extracted;
    }
}

// A scanner or a closing Tavik holds a file for a moment: the copy, the
// description-file write or the deletion is tried again, 250 ms apart, for
// 10 s; a hold that outlasts that ends as before, with MsgCopyFailed.
TEST_F(SetupRun, FileHeldForAMomentIsWrittenAfterAPause) {
    const std::string plugins = kWorldHostPlugins;
    struct Row {
        const char* what;
        std::string held;  // created before the run when absent
        unsigned refusals;
        bool installs;
    };
    // Tries 250 ms apart for 10 s are 40 repetitions. A file that refuses 40 times is written at
    // the last of them; one that refuses 41 times outlasts them.
    const Row rows[] = {
        // (myplugin.dll, the Files key 0, would tell an earlier installation.)
        {"plug-in file, three tries", plugins + "readme.txt", 3, true},
        {"plug-in file, the last try", plugins + "sub\\data.bin", 40, true},
        {"plug-in file, beyond 10 s", plugins + "sub\\data.bin", 41, false},
        {"setup.exe in Tavik's folder", kHostSetup, 5, true},
        {"description file, for its records", kWorldDescription, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform fresh;
        PluginWorld machine(fresh);
        machine.withHost().withPlugin().startedForInstall();
        // Only an existing file can be held open, so a target that isn't there yet gets an older
        // copy, which the installation then has to replace.
        if (!fresh.fileExists(row.held)) fresh.addFile(row.held, "old");
        ASSERT_TRUE(fresh.holdOpenFor(row.held, row.refusals));
        // The second answer is No to starting Tavik after a success, or Ok to the message about
        // the failed copy.
        fresh.queueAnswers({Button::Yes, row.installs ? Button::No : Button::Ok});
        runSetup(fresh);
        ASSERT_FALSE(fresh.hadUnexpectedMessageBox());
        EXPECT_EQ(fresh.answersLeft(), 0u);
        const std::vector<unsigned> pauses = fresh.pauses();
        const auto retries = std::count(pauses.begin(), pauses.end(), 250u);
        // Each refusal costs one pause until the limit is reached: 3 refusals give 3 pauses, 41
        // give 40.
        EXPECT_EQ(retries, std::min(row.refusals, 40u));
        if (row.installs) {
            EXPECT_EQ(firstLine(fresh.messageBoxes().back().text), "Setup successfully complete.");
            EXPECT_EQ(delFiles(fresh, kWorldHostDescription), sampleRecords());
            EXPECT_TRUE(fresh.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
        } else {
            // A copy that fails outright: the same boxes and changes,
            // the same pauses but for the tries.
            MemoryPlatform twin;
            PluginWorld machine2(twin);
            machine2.withHost().withPlugin().startedForInstall();
            twin.addFile(row.held, "old");
            LoggedPlatform twinLogged(twin);
            twinLogged.log().failCall(Operation::CopyFile, 2);  // sub\\data.bin, after myplugin.dll
            twin.queueAnswers({Button::Yes, Button::Ok});
            runSetup(twinLogged);
            EXPECT_EQ(boxTexts(fresh), boxTexts(twin));
            EXPECT_NE(boxTexts(fresh).back().find(row.held), std::string::npos);
            // Turns each change into its kind and path, so that two runs can be compared by what
            // they changed and in what order.
            const auto changeList = [](const MemoryPlatform& p) {
                std::vector<std::string> out;
                for (const Change& c : p.changes())
                    out.push_back(std::to_string(static_cast<int>(c.kind)) + " " + c.path);
                return out;
            };
            EXPECT_EQ(changeList(fresh), changeList(twin));
            std::vector<unsigned> withoutTries = pauses;
            // With the 250 ms pauses taken out, the rest must match the run whose copy failed at
            // once; the tries may cost time but alter nothing else.
            withoutTries.erase(std::remove(withoutTries.begin(), withoutTries.end(), 250u),
                               withoutTries.end());
            EXPECT_EQ(withoutTries, twin.pauses());
            EXPECT_EQ(fresh.fileContents(row.held), "old");
            EXPECT_FALSE(fresh.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
            // The program's own copy goes to Tavik's folder only after the plug-in's files, so a
            // failure among those must leave no setup.exe there.
            EXPECT_FALSE(fresh.fileExists(kHostSetup));
        }
    }
}

// ---- uninstall ----

class UninstallRun : public SetupRun {
protected:
    // Brings each test to the point after a successful installation. A data folder exists, so the
    // folder question comes, and the second Yes puts the files into Tavik's own plug-in folder.
    void SetUp() override {
        world.withHost().withDataFolder().withPlugin().startedForInstall();
        platform.queueAnswers({Button::Yes, Button::Yes, Button::No});
        runSetup(logged);
        // A fatal failure in SetUp() keeps the test body from running, so no uninstall is tried on
        // an installation that didn't succeed.
        ASSERT_EQ(
            platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString"),
            kUninstallCommand);
        // Started as the uninstall entry says.
        platform.setOwnPath(kHostSetup);
        // The registered text is used unchanged as the command line, so these tests also cover
        // whether the program can read the quoting it wrote itself.
        platform.setCommandLine(kUninstallCommand);
        installBoxes = platform.messageBoxes().size();
        installOpens = platform.shellOpens().size();
    }

    // Leaves out the boxes of the installation. When a test runs the uninstall more than once, the
    // result covers the boxes of all those runs.
    std::vector<std::string> uninstallFirstLines() {
        std::vector<std::string> lines = boxFirstLines(platform);
        return std::vector<std::string>(lines.begin() + installBoxes, lines.end());
    }

    // Both counts are taken at the end of SetUp(), because the platform goes on collecting boxes
    // and opened paths across runs.
    std::size_t installBoxes = 0;
    std::size_t installOpens = 0;
};

TEST_F(UninstallRun, RemovesEverythingRecordedAndKeepsThePluginFolder) {
    // The installation doesn't place myplugin.cfg but has recorded it, so it must go. The other
    // file is in no record, so it must stay although it lies in the same folder.
    platform.addFile(std::string(kWorldHostPlugins) + "myplugin.cfg", "written by the plug-in");
    platform.addFile(std::string(kWorldHostPlugins) + "other.dll", "another plug-in");
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_EQ(uninstallFirstLines(),
              (std::vector<std::string>{"Start to uninstall the \"My Plugin\"",
                                        "Uninstall successfully complete."}));
    // No is the default button, so pressing Enter by mistake doesn't start a deletion.
    EXPECT_EQ(platform.messageBoxes()[installBoxes].kind, DialogKind::QuestionYesNoDefaultNo);
    EXPECT_EQ(platform.messageBoxes()[installBoxes + 1].kind, DialogKind::InfoOk);
    const std::string plugins = kWorldHostPlugins;
    for (const char* name : {"myplugin.dll", "sub\\data.bin", "readme.txt", "myplugin.cfg"}) {
        EXPECT_FALSE(platform.fileExists(plugins + name)) << name;
    }
    // The sub folder was left empty by the deletion and goes too, unlike the plug-in folder
    // itself.
    EXPECT_FALSE(platform.folderExists(plugins + "sub"));
    EXPECT_TRUE(platform.fileExists(plugins + "other.dll"));
    EXPECT_FALSE(platform.fileExists(kWorldHostDescription));
    // The copy of the setup program stays: it is the program running here, and the uninstall
    // entries of other plug-ins start it as well.
    EXPECT_TRUE(platform.fileExists(kHostSetup));
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
    EXPECT_EQ(platform.shellOpens().size(), installOpens) << "the host is not started";
}

TEST_F(UninstallRun, PluginFolderStaysWhenItsLastFileGoes) {
    // Unlike the test before, nothing else lies in the plug-in folder, so it is empty at the end
    // and still must not be removed.
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_TRUE(platform.folderExists(kWorldHostPlugins));
    EXPECT_FALSE(platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
}

TEST_F(UninstallRun, AnythingButYesAbortsWithoutDeleting) {
    const Button rows[] = {Button::No, Button::None};
    for (const Button answer : rows) {
        SCOPED_TRACE(static_cast<int>(answer));
        MemoryPlatform fresh;
        PluginWorld freshWorld(fresh);
        freshWorld.withHost().withPlugin();
        // The installed state is laid down by hand, with just the files that the checks at the end
        // look for.
        fresh.addFile(kWorldHostDescription, kWorldDescriptionText);
        fresh.addFile(std::string(kWorldHostPlugins) + "myplugin.dll", "x");
        freshWorld.startedAs(kHostSetup, "\"myplugin\" u");
        LoggedPlatform logged(fresh);
        if (answer == Button::None) {
            // Button::None stands for a box that could not be shown. The failure applies to the
            // first call, the question, so that the abort box after it still appears.
            logged.log().failCall(Operation::MessageBox, 1);
        } else {
            fresh.queueAnswer(answer);
        }
        fresh.queueAnswer(Button::Ok);
        runSetup(logged);
        EXPECT_EQ(firstLine(fresh.messageBoxes().back().text), "Abort to setup...");
        EXPECT_EQ(fresh.exitCode(), std::optional<unsigned>(0));
        EXPECT_TRUE(logged.log().afterEnd().empty());
        EXPECT_TRUE(fresh.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
        EXPECT_TRUE(fresh.fileExists(kWorldHostDescription));
    }
}

TEST_F(UninstallRun, FailureKeepsEntryAndDescriptionAndCanBeRunAgain) {
    const std::string heldFile = std::string(kWorldHostPlugins) + "sub\\data.bin";
    // The file stays held until it is released below, so the repeated tries run out and the
    // deletion fails.
    platform.setHeldOpen(heldFile);
    platform.queueAnswers({Button::Yes, Button::Ok});
    run();
    EXPECT_EQ(uninstallFirstLines(),
              (std::vector<std::string>{"Start to uninstall the \"My Plugin\"",
                                        "Cannot delete some files."}));
    EXPECT_FALSE(platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
    EXPECT_TRUE(platform.fileExists(heldFile));
    // Files go in the order of the records, and the first failure stops the run: myplugin.dll is
    // gone, data.bin is held, and readme.txt after it is not touched.
    EXPECT_TRUE(platform.fileExists(std::string(kWorldHostPlugins) + "readme.txt"));
    // The description file and the entry are removed only after all the files, because both are
    // needed to start the uninstall again.
    EXPECT_TRUE(platform.fileExists(kWorldHostDescription));
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));

    platform.setHeldOpen(heldFile, false);
    platform.queueAnswers({Button::Yes, Button::Ok});
    // The second run meets a record whose file is already gone, myplugin.dll. That must not count
    // as a failure, or the uninstall could never be completed.
    run();
    EXPECT_EQ(firstLine(platform.messageBoxes().back().text), "Uninstall successfully complete.");
    EXPECT_FALSE(platform.fileExists(heldFile));
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));

    // A third run finds no description file and ends silently.
    const std::size_t boxes = platform.messageBoxes().size();
    // No answers are queued, so any box would be reported by the checks in run().
    run();
    EXPECT_EQ(platform.messageBoxes().size(), boxes);
}

TEST_F(UninstallRun, ClosesRunningHostFirst) {
    // The window disappears after three polls, so the program has to wait for it instead of giving
    // up at the first look.
    platform.addWindow(kHostWindowClass, WindowBehaviour::ClosesAfterPolls, 3);
    platform.queueAnswers({Button::Yes, Button::Yes, Button::Ok});
    run();
    EXPECT_EQ(
        uninstallFirstLines(),
        (std::vector<std::string>{"Start to uninstall the \"My Plugin\"", "Tavik is still running",
                                  "Uninstall successfully complete."}));
}

TEST_F(SetupRun, FileHeldForAMomentIsDeletedAfterAPause) {
    const std::string held = std::string(kWorldHostPlugins) + "sub\\data.bin";
    struct Row {
        const char* what;
        std::string held;
        unsigned refusals;
        bool uninstalls;
    };
    // The description file's copy is covered as well, since it is deleted in the same run and can
    // be held for a moment too.
    const Row rows[] = {
        {"plug-in file, two tries", held, 2, true},
        {"the description file's copy", kWorldHostDescription, 7, true},
        {"plug-in file, beyond 10 s", held, 41, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform fresh;
        PluginWorld machine(fresh);
        machine.withHost().withPlugin().startedForInstall();
        fresh.queueAnswers({Button::Yes, Button::No});
        runSetup(fresh);
        machine.startedAs(kHostSetup, "\"myplugin\" u");
        // The pauses of the installation are on the same platform, so the count of tries below
        // starts after them.
        const std::size_t before = fresh.pauses().size();
        ASSERT_TRUE(fresh.holdOpenFor(row.held, row.refusals));
        fresh.queueAnswers({Button::Yes, Button::Ok});
        runSetup(fresh);
        ASSERT_FALSE(fresh.hadUnexpectedMessageBox());
        const std::vector<unsigned> pauses = fresh.pauses();
        EXPECT_EQ(std::count(pauses.begin() + before, pauses.end(), 250u),
                  std::min(row.refusals, 40u));
        EXPECT_EQ(
            firstLine(fresh.messageBoxes().back().text),
            row.uninstalls ? "Uninstall successfully complete." : "Cannot delete some files.");
        // After a failure the held file and the entry are both still there, so that the uninstall
        // can be repeated; after a success both are gone.
        EXPECT_EQ(fresh.fileExists(row.held), !row.uninstalls);
        EXPECT_EQ(fresh.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey),
                  !row.uninstalls);
    }
}

}  // namespace
}  // namespace setup
