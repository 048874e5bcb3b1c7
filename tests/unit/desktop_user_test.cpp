// The user a run installs for: the desktop's owner when another account
// than the process's owns it (an elevation by another account's password),
// no user for a service account's unattended run without a desktop, the
// process's account otherwise. Wine runs every process as one account, so
// these runs stand over the in-memory platform, whose desktop owner is set
// apart from the process's account.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/run_outcome.h"
#include "driver/setup_driver.h"
#include "host/host_environment.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "support/observations.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

constexpr char kUserSid[] = "S-1-5-21-1004336348-1177238915-682003330-1002";
constexpr char kSystemSid[] = "S-1-5-18";
// The desktop user's own data folder and Desktop; the world's (the
// administrator's, whose account the process runs as) stay beside them.
constexpr char kUserDataFolder[] = "C:\\Users\\standard\\TavikData";
constexpr char kUserDataPlugins[] = "C:\\Users\\standard\\TavikData\\PlugIns\\";
constexpr char kUserDesktop[] = "C:\\Users\\standard\\Desktop";

const std::string kUserSettingsKey = std::string(kUserSid) + "\\" + kWorldSettingsKey;

std::vector<std::string> boxTexts(const MemoryPlatform& platform) {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : platform.messageBoxes()) texts.push_back(box.text);
    return texts;
}

TEST(RunUser, FollowsTheDesktopsOwnerAndTheAccount) {
    const DesktopOwner other{DesktopOwnerKind::OtherAccount, kUserSid, kMemoryAccountSid};
    const DesktopOwner none{DesktopOwnerKind::NoDesktop, "", kSystemSid};
    struct Row {
        const char* what;
        std::optional<DesktopOwner> owner;  // nothing: the lookup fails
        bool unattended;
        PluginUser who;
        std::string sid;
    };
    const Row rows[] = {
        {"the process's account", DesktopOwner{{}, "", kMemoryAccountSid}, false,
         PluginUser::ProcessAccount, ""},
        {"another account", other, false, PluginUser::OtherDesktopUser, kUserSid},
        {"another account, unattended", other, true, PluginUser::OtherDesktopUser, kUserSid},
        {"another account, SYSTEM",
         DesktopOwner{DesktopOwnerKind::OtherAccount, kUserSid, kSystemSid}, true,
         PluginUser::OtherDesktopUser, kUserSid},
        {"cannot tell", std::nullopt, true, PluginUser::ProcessAccount, ""},
        {"SYSTEM without a desktop, unattended", none, true, PluginUser::NoUser, ""},
        {"LocalService without a desktop, unattended",
         DesktopOwner{DesktopOwnerKind::NoDesktop, "", "S-1-5-19"}, true, PluginUser::NoUser, ""},
        {"NetworkService without a desktop, unattended",
         DesktopOwner{DesktopOwnerKind::NoDesktop, "", "S-1-5-20"}, true, PluginUser::NoUser, ""},
        // Someone answers the boxes: a desktop is there, whatever the shell.
        {"SYSTEM without a desktop, interactive", none, false, PluginUser::ProcessAccount, ""},
        // A person's account keeps its own settings (a logon script before the shell, Wine).
        {"a person's account without a desktop, unattended",
         DesktopOwner{DesktopOwnerKind::NoDesktop, "", kMemoryAccountSid}, true,
         PluginUser::ProcessAccount, ""},
        {"a SID that only begins like SYSTEM's",
         DesktopOwner{DesktopOwnerKind::NoDesktop, "", "S-1-5-180"}, true,
         PluginUser::ProcessAccount, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        LoggedPlatform logged(platform);
        if (row.owner) {
            platform.setDesktopOwner(*row.owner);
        } else {
            logged.log().failCall(Operation::DesktopOwner, 1);
        }
        const RunUser user = findRunUser(logged, row.unattended);
        EXPECT_EQ(user.who, row.who);
        EXPECT_EQ(user.sid, row.sid);
    }
}

TEST(RunUser, DataFolderIsTheUsersOwnSetting) {
    struct Row {
        const char* what;
        RunUser user;
        std::string folder;
    };
    const Row rows[] = {
        {"the process's account", RunUser{}, std::string(kWorldDataFolder) + "\\"},
        {"the desktop's user", RunUser{PluginUser::OtherDesktopUser, kUserSid},
         std::string(kUserDataFolder) + "\\"},
        // Her hive without the setting: no data folder, never the administrator's.
        {"a desktop user without the setting",
         RunUser{PluginUser::OtherDesktopUser, "S-1-5-21-1-2-3-1003"}, ""},
        {"no user", RunUser{PluginUser::NoUser, ""}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        platform.setRegistryText(RegistryRoot::CurrentUser, kWorldSettingsKey, "DataDir",
                                 kWorldDataFolder);
        platform.setRegistryText(RegistryRoot::Users, kUserSettingsKey, "DataDir", kUserDataFolder);
        EXPECT_EQ(findDataFolder(platform, row.user), row.folder);
    }
}

// A machine where a standard user's desktop runs the program elevated by an
// administrator's password: Tavik with both users' data folders.
class OverTheShoulder : public ::testing::Test {
protected:
    void SetUp() override {
        platform.setDesktopOwner({DesktopOwnerKind::OtherAccount, kUserSid, kMemoryAccountSid},
                                 std::string(kUserDesktop));
        platform.addFolder(kUserDesktop);
        platform.setRegistryText(RegistryRoot::Users, kUserSettingsKey, "DataDir", kUserDataFolder);
        platform.addFolder(kUserDataPlugins);
    }

    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what the runs run over
    PluginWorld world{platform};
};

TEST_F(OverTheShoulder, TheFolderChoiceOffersTheDesktopUsersDataFolder) {
    world.withHost().withDataFolder().withPlugin().startedForInstall();
    platform.queueAnswers({Button::Yes, Button::No, Button::No});
    runSetup(logged);
    ASSERT_EQ(platform.messageBoxes().size(), 3u);
    const std::string& choice = platform.messageBoxes()[1].text;
    EXPECT_NE(choice.find(kUserDataPlugins), std::string::npos) << choice;
    EXPECT_EQ(choice.find(kWorldDataPlugins), std::string::npos) << choice;
    EXPECT_EQ(platform.fileContents(std::string(kUserDataPlugins) + "myplugin.dll"),
              "plug-in code");
    EXPECT_FALSE(platform.fileExists(std::string(kWorldDataPlugins) + "myplugin.dll"));

    // The uninstall, elevated the same way, may delete in her data folder.
    world.startedAs(std::string(kWorldHostFolder) + "setup.exe", "myplugin u");
    platform.queueAnswers({Button::Yes, Button::Ok});
    runSetup(logged);
    EXPECT_FALSE(platform.fileExists(std::string(kUserDataPlugins) + "myplugin.dll"));
    EXPECT_FALSE(platform.hadUnexpectedMessageBox());
}

TEST_F(OverTheShoulder, AnExtractionGoesToTheDesktopUsersDesktop) {
    world.withPlugin().startedForInstall();
    platform.queueAnswer(Button::Yes);  // Tavik is not installed: extract
    runSetup(logged);
    const std::string extractFolder = std::string(kUserDesktop) + "\\myplugin\\";
    EXPECT_EQ(platform.fileContents(extractFolder + "myplugin.dll"), "plug-in code");
    EXPECT_EQ(platform.shellOpens(), std::vector<std::string>{extractFolder});
    EXPECT_FALSE(platform.folderExists(std::string(kWorldDesktop) + "\\myplugin"));
}

// Where her Desktop cannot be found, the extraction goes where it always went.
TEST_F(OverTheShoulder, WithoutTheUsersDesktopTheProcesssOwnIsTaken) {
    world.withPlugin().startedForInstall();
    logged.log().failCall(Operation::DesktopOwnerFolder, 1);
    platform.queueAnswer(Button::Yes);
    runSetup(logged);
    const std::string extractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
    EXPECT_EQ(platform.shellOpens(), std::vector<std::string>{extractFolder});
}

// Unattended runs started by a deployment agent as SYSTEM, with no one
// logged on, or while a user's desktop runs.
TEST(UnattendedRunUser, ServiceAccountWithoutADesktopTakesTaviksOwnFolderOnly) {
    struct Row {
        const char* what;
        DesktopOwner owner;
        bool hostPlugins;
        RunOutcome outcome;
        std::string target;  // where myplugin.dll goes; empty: nowhere
    };
    const DesktopOwner system{DesktopOwnerKind::NoDesktop, "", kSystemSid};
    const Row rows[] = {
        {"SYSTEM, no one logged on", system, true, RunOutcome::Done, kWorldHostPlugins},
        // The data folder the account's own settings name is no one's.
        {"SYSTEM, no one logged on, no PlugIns in Tavik's folder", system, false,
         RunOutcome::NoPluginFolder, ""},
        // A person's account keeps its settings without a shell, as before.
        {"a person's account without a shell, no PlugIns in Tavik's folder",
         DesktopOwner{DesktopOwnerKind::NoDesktop, "", kMemoryAccountSid}, false, RunOutcome::Done,
         kWorldDataPlugins},
        // SYSTEM while she is logged on: her own data folder.
        {"SYSTEM beside her desktop, no PlugIns in Tavik's folder",
         DesktopOwner{DesktopOwnerKind::OtherAccount, kUserSid, kSystemSid}, false,
         RunOutcome::Done, kUserDataPlugins},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        PluginWorld world(platform);
        world.withHost(row.hostPlugins).withDataFolder().withPlugin();
        world.startedAs(std::string(kWorldSource) + "setup.exe", "myplugin /quiet");
        platform.setDesktopOwner(row.owner);
        platform.setRegistryText(RegistryRoot::Users, kUserSettingsKey, "DataDir", kUserDataFolder);
        platform.addFolder(kUserDataPlugins);
        const unsigned returned = runSetup(platform);
        EXPECT_EQ(platform.exitCode().value_or(returned), runOutcomeRow(row.outcome).exitCode);
        EXPECT_TRUE(platform.messageBoxes().empty());
        for (const std::string folder : {kWorldHostPlugins, kWorldDataPlugins, kUserDataPlugins}) {
            EXPECT_EQ(platform.fileExists(folder + "myplugin.dll"), folder == row.target) << folder;
        }
    }
}

// Oracle: a desktop owned by the process's own account, or an owner the
// system cannot tell, gives the run exactly as it always was: the same
// boxes, changes and opens as a run on a platform that was never told.
TEST(RunUser, TheProcesssOwnDesktopChangesNothingOfARun) {
    struct Script {
        const char* what;
        bool host;
        std::vector<Button> answers;
    };
    const Script scripts[] = {
        {"install into the data folder", true, {Button::Yes, Button::No, Button::No}},
        {"install into Tavik's folder", true, {Button::Yes, Button::Yes, Button::Yes}},
        {"extract", false, {Button::Yes}},
    };
    const auto runOn = [](MemoryPlatform& platform, PlatformServices& runner,
                          const Script& script) {
        PluginWorld world(platform);
        if (script.host) world.withHost();
        world.withDataFolder().withPlugin().startedForInstall();
        for (const Button answer : script.answers) platform.queueAnswer(answer);
        runSetup(runner);
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.what);
        MemoryPlatform plain;
        runOn(plain, plain, script);
        for (const bool failing : {false, true}) {
            SCOPED_TRACE(failing ? "owner unknown" : "owner the process's account");
            MemoryPlatform told;
            told.setDesktopOwner({DesktopOwnerKind::ProcessAccount, "", "S-1-5-21-9-9-9-500"},
                                 std::string("C:\\Elsewhere"));
            LoggedPlatform logged(told);
            if (failing) logged.log().failCall(Operation::DesktopOwner, 1, FailMode::FromThenOn);
            runOn(told, logged, script);
            EXPECT_EQ(boxTexts(told), boxTexts(plain));
            EXPECT_EQ(told.shellOpens(), plain.shellOpens());
            ASSERT_EQ(told.changes().size(), plain.changes().size());
            for (std::size_t i = 0; i < plain.changes().size(); ++i) {
                EXPECT_EQ(told.changes()[i].path, plain.changes()[i].path) << i;
                EXPECT_EQ(told.changes()[i].kind, plain.changes()[i].kind) << i;
            }
        }
    }
}

}  // namespace
}  // namespace setup
