// Whole runs over the in-memory platform where the records could be lost or
// taken for another's: Tavik's folder reached by another path (a junction,
// another drive letter), a description file held while it is read, an
// earlier copy recording another application's files, a data folder's
// plug-in folder, and other plug-ins' records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/setup_driver.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/observations.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

const std::string kHost = kWorldHostFolder;
const std::string kPlugins = kWorldHostPlugins;
const std::string kHostSetup = kHost + "setup.exe";
const std::string kUninstall = "\"" + kHostSetup + "\" \"myplugin\" u";

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

// The first lines of the boxes from the nth on.
std::vector<std::string> linesFrom(const MemoryPlatform& platform, std::size_t first) {
    std::vector<std::string> lines;
    for (std::size_t i = first; i < platform.messageBoxes().size(); ++i) {
        lines.push_back(firstLine(platform.messageBoxes()[i].text));
    }
    return lines;
}

std::string messageText(MessageId id, const std::string& value = "") {
    const std::vector<std::string> values = {value};
    std::string text;
    for (const TextPiece& piece : buildMessage(id, false, values).text) text += piece.bytes;
    return firstLine(text);
}

// A machine with Tavik, the plug-in installed into Tavik's plug-in folder.
struct Installed {
    Installed() {
        world.withHost().withPlugin().startedForInstall();
        platform.queueAnswers({Button::Yes, Button::No});
        runSetup(platform);
        EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
        boxes = platform.messageBoxes().size();
    }
    // Runs the program once more, as started from the path with the arguments.
    void runAs(const std::string& program, const std::string& arguments,
               std::initializer_list<Button> answers) {
        boxes = platform.messageBoxes().size();
        changes = platform.changes().size();
        world.startedAs(program, arguments);
        platform.queueAnswers(answers);
        runSetup(logged);
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
        EXPECT_EQ(platform.answersLeft(), 0u);
    }
    std::vector<std::string> lines() const { return linesFrom(platform, boxes); }
    bool changedNothing() const { return platform.changes().size() == changes; }

    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what runAs runs over
    PluginWorld world{platform};
    std::size_t boxes = 0;
    std::size_t changes = 0;
};

// Tavik's copy started by another path to Tavik's folder is Tavik's copy: it
// never installs (which would clear the records), also when the folders'
// identity cannot be read and their texts are the same.
TEST(SetupRecords, TaviksCopyByAnyPathNeverInstalls) {
    struct Row {
        const char* what;
        std::string program;
        std::string arguments;
        bool identityFails = false;
    };
    const Row rows[] = {
        {"a junction onto Tavik's folder", "C:\\Links\\Tavik\\setup.exe", "myplugin"},
        {"another drive letter onto it", "T:\\setup.exe", "myplugin"},
        {"a double-click through the drive letter", "T:\\setup.exe", ""},
        {"the same spelling, identity unreadable", kHostSetup, "myplugin", true},
        {"another spelling, identity unreadable",
         "c:\\PROGRA~1\\..\\Program Files\\Tavik\\setup.exe", "myplugin", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Installed machine;
        MemoryPlatform& platform = machine.platform;
        platform.addFolder("C:\\Links");
        ASSERT_TRUE(platform.addLink("C:\\Links\\Tavik", kHost));
        ASSERT_TRUE(platform.mapDrive("T:", kHost));
        const auto records = delFiles(platform, kWorldHostDescription);
        ASSERT_EQ(records.size(), 4u);
        if (row.identityFails)
            machine.logged.log().failCall(Operation::FileIdentity, 1, FailMode::FromThenOn);
        machine.runAs(row.program, row.arguments, {Button::Ok});
        EXPECT_EQ(machine.lines(),
                  std::vector<std::string>{messageText(MessageId::MsgStartWithName)});
        EXPECT_TRUE(machine.changedNothing());
        EXPECT_EQ(delFiles(platform, kWorldHostDescription), records);
    }
}

// The uninstall started through another path to Tavik's folder reads
// Tavik's copy as its own: its records reach a data folder the setting no
// longer names.
TEST(SetupRecords, UninstallThroughAnotherPathTrustsTaviksCopy) {
    for (const std::string& program : {std::string("T:\\setup.exe"), kHostSetup}) {
        SCOPED_TRACE(program);
        MemoryPlatform platform;
        PluginWorld world(platform);
        world.withHost().withDataFolder().withPlugin().startedForInstall();
        platform.queueAnswers({Button::Yes, Button::No, Button::No});  // into the data folder
        runSetup(platform);
        const std::string placed = std::string(kWorldDataPlugins) + "myplugin.dll";
        ASSERT_TRUE(platform.fileExists(placed));
        platform.setRegistryText(RegistryRoot::CurrentUser, kWorldSettingsKey, "DataDir",
                                 "C:\\Users\\me\\Elsewhere");
        ASSERT_TRUE(platform.mapDrive("T:", kHost));
        const std::size_t boxes = platform.messageBoxes().size();
        world.startedAs(program, "\"myplugin\" u");
        platform.queueAnswers({Button::Yes, Button::Ok});
        runSetup(platform);
        EXPECT_EQ(linesFrom(platform, boxes),
                  (std::vector<std::string>{"Start to uninstall the \"My Plugin\"",
                                            "Uninstall successfully complete."}));
        EXPECT_FALSE(platform.fileExists(placed));
        EXPECT_TRUE(platform.folderExists(kWorldDataPlugins)) << "a data folder's PlugIns stays";
    }
}

// A run that placed nothing leaves the description file's records as they were.
TEST(SetupRecords, RecordsAreNeverClearedByARunThatPlacedNothing) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    world.withHost().withPlugin(std::string(kWorldDescriptionText) + "[DelFiles]\r\n0=" + kPlugins +
                                "old.dll\r\n1=" + kPlugins + "old.dat\r\n");
    world.startedForInstall();
    ASSERT_TRUE(platform.deleteFile(std::string(kWorldSource) + "myplugin.dll"));
    const auto records = delFiles(platform, kWorldDescription);
    platform.queueAnswers({Button::Yes, Button::Ok});
    runSetup(platform);
    EXPECT_EQ(firstLine(platform.messageBoxes().back().text),
              messageText(MessageId::MsgFileMissing, "myplugin.dll"));
    EXPECT_EQ(delFiles(platform, kWorldDescription), records);
}

// A description file held while it is read (a scanner): a hold of a moment
// is waited for and the run goes on as without it; a hold beyond the wait
// ends the installation as for a missing file, naming the description file,
// and the uninstallation as failed, the entry, the copy and the records kept.
TEST(SetupRecords, DescriptionFileHeldWhileReadIsWaitedForOrFailsTheRun) {
    struct Row {
        const char* what;
        bool uninstall;
        unsigned refusals;  // from the run's question on
    };
    const Row rows[] = {
        {"install, held 3 s", false, 12},
        {"install, held beyond the wait", false, MemoryPlatform::kHeldUntilLetGo},
        {"uninstall, held 3 s", true, 12},
        {"uninstall, held beyond the wait", true, MemoryPlatform::kHeldUntilLetGo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        PluginWorld world(platform);
        world.withHost().withPlugin().startedForInstall();
        const std::string held = row.uninstall ? kWorldHostDescription : kWorldDescription;
        if (row.uninstall) {
            platform.queueAnswers({Button::Yes, Button::No});
            runSetup(platform);
            world.startedAs(kHostSetup, "\"myplugin\" u");
        }
        const auto records = delFiles(platform, kWorldHostDescription);
        const std::size_t boxes = platform.messageBoxes().size();
        const bool letGo = row.refusals != MemoryPlatform::kHeldUntilLetGo;
        // The hold begins while the question is shown, as a scanner's would
        // at any moment; each answer is the question's Yes, then Ok or No.
        platform.setAnswerer([&](const std::string& text, const std::string&,
                                 DialogKind kind) -> std::optional<Button> {
            if (text.rfind("Start to", 0) == 0) {
                platform.holdAgainstReading(held, row.refusals);
                return Button::Yes;
            }
            return kind == DialogKind::QuestionYesNo ? Button::No : Button::Ok;
        });
        runSetup(platform);
        const std::vector<std::string> lines = linesFrom(platform, boxes);
        ASSERT_FALSE(lines.empty());
        const bool entry = platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey);
        const std::vector<unsigned> pauses = platform.pauses();
        if (!row.uninstall && letGo) {
            EXPECT_EQ(lines.back(), "Setup successfully complete.");
            EXPECT_EQ(delFiles(platform, kWorldHostDescription).size(), 4u);
            EXPECT_TRUE(platform.fileExists(kPlugins + "sub\\data.bin"));
        } else if (!row.uninstall) {
            EXPECT_EQ(lines.back(), messageText(MessageId::MsgFileMissing, "myplugin.inf"));
            EXPECT_FALSE(entry);
            EXPECT_FALSE(platform.fileExists(kHostSetup));
        } else if (letGo) {
            EXPECT_EQ(lines.back(), "Uninstall successfully complete.");
            EXPECT_FALSE(platform.fileExists(kPlugins + "myplugin.dll"));
            EXPECT_FALSE(platform.fileExists(kWorldHostDescription));
            EXPECT_FALSE(entry);
        } else {
            EXPECT_EQ(lines.back(), messageText(MessageId::MsgUninstallFailed));
            EXPECT_TRUE(entry);
            EXPECT_TRUE(platform.fileExists(kPlugins + "myplugin.dll"));
            platform.holdAgainstReading(held, 0);
            EXPECT_EQ(delFiles(platform, kWorldHostDescription), records);
        }
        EXPECT_GT(std::count(pauses.begin(), pauses.end(), 250u), 0) << "the hold was waited for";
        EXPECT_LE(std::count(pauses.begin(), pauses.end(), 250u), 40 + 1 + 40 * !letGo);
    }
}

// An earlier copy in Tavik's folder records files outside Tavik's plug-in
// folders (another application's): a reinstall does not carry them, so the
// uninstall leaves them; the earlier version's file in the data folder goes.
TEST(SetupRecords, CarriedRecordsStayInsideTaviksPlugInFolders) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    world.withHost().withDataFolder().withPlugin().startedForInstall();
    const std::string others = "C:\\Program Files\\OtherApp\\PlugIns\\core.dll";
    const std::string earlier = std::string(kWorldDataPlugins) + "old.dll";
    platform.addFile(others, "another application's");
    platform.addFile(earlier, "an earlier version");
    platform.addFile(kWorldHostDescription, std::string(kWorldDescriptionText) +
                                                "[DelFiles]\r\n0=" + others + "\r\n1=" + earlier +
                                                "\r\n");
    platform.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString",
                             kUninstall);
    platform.queueAnswers({Button::Yes, Button::Yes, Button::No});
    runSetup(platform);
    EXPECT_EQ(
        delFiles(platform, kWorldHostDescription),
        (std::vector<std::string>{"0=" + kPlugins + "myplugin.dll",
                                  "1=" + kPlugins + "sub\\data.bin", "2=" + kPlugins + "readme.txt",
                                  "3=" + kPlugins + "myplugin.cfg", "4=" + earlier}));

    world.startedAs(kHostSetup, "\"myplugin\" u");
    platform.queueAnswers({Button::Yes, Button::Ok});
    runSetup(platform);
    EXPECT_EQ(firstLine(platform.messageBoxes().back().text), "Uninstall successfully complete.");
    EXPECT_TRUE(platform.fileExists(others));
    EXPECT_FALSE(platform.fileExists(earlier));
}

// Another plug-in's copy: its Delete list naming our files keeps none of
// them; its records of the files it placed do; its many records cost the
// uninstall no pauses.
TEST(SetupRecords, OnlyFilesAnotherPlugInPlacedAreShared) {
    const auto uninstallPause = [](const std::string& otherCopy) {
        Installed machine;
        MemoryPlatform& platform = machine.platform;
        if (!otherCopy.empty()) platform.addFile(kHost + "other.inf", otherCopy);
        const unsigned long long before = platform.totalPause();
        machine.runAs(kHostSetup, "\"myplugin\" u", {Button::Yes, Button::Ok});
        EXPECT_EQ(machine.lines().back(), "Uninstall successfully complete.");
        return std::make_pair(platform.totalPause() - before,
                              platform.fileExists(kPlugins + "myplugin.dll"));
    };
    const auto [alone, keptAlone] = uninstallPause("");
    EXPECT_FALSE(keptAlone);

    std::string deleteList =
        "[General]\r\nName=Other\r\nUninstallKey=Other\r\n[Files]\r\n0=other.dll\r\n"
        "[DelFiles]\r\n0=" +
        kPlugins + "other.dll\r\n";
    for (unsigned key = 1; key <= 300; ++key) {
        deleteList += std::to_string(key) + "=" + kPlugins +
                      (key == 150 ? "myplugin.dll" : "o" + std::to_string(key)) + "\r\n";
    }
    const auto [withDeleteList, keptByDeleteList] = uninstallPause(deleteList);
    EXPECT_FALSE(keptByDeleteList) << "a Delete record of another's shares nothing";
    EXPECT_EQ(withDeleteList, alone) << "another's 300 records cost no pause";

    const auto [withPlaced, keptByPlaced] = uninstallPause(
        "[Files]\r\n0=MyPlugin.dll\r\n[DelFiles]\r\n0=" + kPlugins + "myplugin.dll\r\n");
    EXPECT_TRUE(keptByPlaced) << "a file another placed stays";
    (void)withPlaced;

    // Another's copy that stays held against reading may share any file:
    // the uninstall fails before deleting anything, entry and copy kept.
    Installed machine;
    MemoryPlatform& platform = machine.platform;
    platform.addFile(kHost + "other.inf", "[Files]\r\n0=other.dll\r\n");
    ASSERT_TRUE(platform.holdAgainstReading(kHost + "other.inf"));
    machine.runAs(kHostSetup, "\"myplugin\" u", {Button::Yes, Button::Ok});
    EXPECT_EQ(machine.lines().back(), messageText(MessageId::MsgUninstallFailed));
    EXPECT_TRUE(platform.fileExists(kPlugins + "myplugin.dll"));
    EXPECT_TRUE(platform.fileExists(kWorldHostDescription));
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
}

}  // namespace
}  // namespace setup
