// Unattended runs over the in-memory platform: the switches, the exit code of
// every way a run ends, the answers an unattended run takes in place of the
// boxes, the setup lock, and the quiet uninstall command of the entry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cases/unattended_cases.h"
#include "common/run_outcome.h"
#include "driver/command_line.h"
#include "driver/setup_driver.h"
#include "host/host_environment.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "registration/registration.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";
const std::string kExtractFolder = std::string(kWorldDesktop) + "\\myplugin\\";

TEST(UnattendedSwitches, EachCommandLineGivesItsArguments) {
    for (const cases::SwitchCase& row : cases::kSwitchCases) {
        SCOPED_TRACE(std::string(row.what) + ": [" + row.arguments + "]");
        const RunArguments arguments = parseRunArguments(
            splitCommandLine(std::string("\"C:\\x\\setup.exe\" ") + row.arguments));
        EXPECT_EQ(arguments.baseName, row.baseName);
        EXPECT_EQ(arguments.runMode, row.runMode);
        EXPECT_EQ(arguments.unattended, row.unattended);
        EXPECT_EQ(arguments.logPath, row.logPath);
    }
}

// The message whose catalogue text the box shows: the one whose first
// fixed text is the longest start of it (every English text starts with a
// fixed text of its own, or with a value in quotes).
MessageId messageOf(const std::string& text) {
    MessageId best = MessageId::MsgAbort;
    std::size_t bestLength = 0;
    const std::vector<std::string> none;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const Message message = buildMessage(static_cast<MessageId>(i), false, none);
        if (message.text.empty()) continue;
        const std::string_view start = message.text[0].bytes;
        if (start.size() > bestLength && text.compare(0, start.size(), start) == 0) {
            best = static_cast<MessageId>(i);
            bestLength = start.size();
        }
    }
    return best;
}

// Answers every box as an unattended run answers its message.
void answerAsUnattended(MemoryPlatform& platform) {
    platform.setAnswerer([](const std::string& text, const std::string&, DialogKind) {
        return std::optional<Button>(unattendedAnswer(messageOf(text)));
    });
}

// One machine for one run: the platform, the world on it, and the run.
struct Machine {
    MemoryPlatform platform;
    LoggedPlatform logged{platform};  // what the runs run over
    PluginWorld world{platform};

    // The run's exit code as the process ends with it: the code endProcess
    // was given when it was called, else runSetup's.
    unsigned run() {
        const unsigned returned = runSetup(logged);
        EXPECT_TRUE(logged.log().afterEnd().empty()) << "the run went on after the process end";
        return platform.exitCode().value_or(returned);
    }

    // The sample plug-in installed interactively, then started as its
    // uninstall entry says, with the extra arguments.
    void installThenStartUninstall(const std::string& switches) {
        world.withHost().withPlugin().startedForInstall();
        platform.queueAnswers({Button::Yes, Button::No});
        runSetup(logged);
        ASSERT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
        world.startedAs(kHostSetup, "\"myplugin\" u " + switches);
    }
};

// A way to make a run end one way: the machine it runs on and its switches
// after the base name (the quiet switch is added by the test).
struct EndingCase {
    const char* what;
    RunOutcome outcome;
    std::function<void(Machine&, const std::string& quiet)> arrange;
};

std::vector<EndingCase> endingCases() {
    const std::string plugins = kWorldHostPlugins;
    const auto install = [](Machine& m, const std::string& quiet) {
        m.world.withHost().withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                                  "myplugin " + quiet);
    };
    return {
        {"installed", RunOutcome::Done, install},
        {"installed over a data folder, Tavik running and closing", RunOutcome::Done,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.world.withDataFolder();
             m.platform.addWindow(kHostWindowClass, WindowBehaviour::ClosesAfterPolls, 3);
         }},
        {"uninstalled", RunOutcome::Done,
         [](Machine& m, const std::string& quiet) { m.installThenStartUninstall(quiet); }},
        {"another setup runs", RunOutcome::SetupRunning,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.setSetupLockTaken(true);
         }},
        {"no such description file", RunOutcome::NoDescription,
         [](Machine& m, const std::string& quiet) {
             m.world.withHost().withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                                       "nosuchplugin " + quiet);
         }},
        {"switch alone, two description files", RunOutcome::NoDescription,
         [](Machine& m, const std::string& quiet) {
             m.world.withHost().withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                                       quiet);
             m.platform.addFile(kWorldSource + std::string("other.inf"),
                                "[General]\r\nName=Other\r\nUninstallKey=Other\r\n");
         }},
        {"second uninstall: no description file left", RunOutcome::NoDescription,
         [](Machine& m, const std::string& quiet) {
             m.installThenStartUninstall("");
             m.platform.queueAnswers({Button::Yes, Button::Ok});
             m.run();
             m.world.startedAs(kHostSetup, "\"myplugin\" u " + quiet);
         }},
        {"records that settle nowhere", RunOutcome::Failed,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.setImmutable(kWorldDescription);
             m.logged.log().failCall(Operation::WriteProfileString, 5, FailMode::FromThenOn);
         }},
        {"Tavik not installed", RunOutcome::HostNotInstalled,
         [](Machine& m, const std::string& quiet) {
             m.world.withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                            "myplugin " + quiet);
         }},
        {"no plug-in folder", RunOutcome::NoPluginFolder,
         [](Machine& m, const std::string& quiet) {
             m.world.withHost(false).withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                                            "myplugin " + quiet);
         }},
        {"Tavik won't quit", RunOutcome::HostWontQuit,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.addWindow(kHostWindowClass, WindowBehaviour::NeverCloses);
         }},
        {"Tavik won't quit, uninstall", RunOutcome::HostWontQuit,
         [](Machine& m, const std::string& quiet) {
             m.installThenStartUninstall(quiet);
             m.platform.addWindow(kHostWindowClass, WindowBehaviour::NeverCloses);
         }},
        {"a plug-in file held beyond the retries", RunOutcome::FileInUse,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.addFile(plugins + "sub\\data.bin", "old");
             m.platform.holdOpenFor(plugins + "sub\\data.bin", 41);
         }},
        {"setup.exe in Tavik's folder held", RunOutcome::FileInUse,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.addFile(kHostSetup, "old");
             m.platform.setHeldOpen(kHostSetup);
         }},
        {"a recorded file held, uninstall", RunOutcome::FileInUse,
         [=](Machine& m, const std::string& quiet) {
             m.installThenStartUninstall(quiet);
             m.platform.setHeldOpen(plugins + "sub\\data.bin");
         }},
        {"a listed file missing", RunOutcome::FileMissing,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.addFile(kWorldDescription,
                                "[General]\r\nName=My Plugin\r\nUninstallKey=MyPluginKey\r\n"
                                "[Files]\r\n0=myplugin.dll\r\n1=gone.dll\r\n");
         }},
        {"a copy refused", RunOutcome::CopyFailed,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.logged.log().failCall(Operation::CopyFile, 1);
         }},
        {"a folder refused", RunOutcome::CopyFailed,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.logged.log().failCall(Operation::CreateFolder, 1);
         }},
        {"the host copy refused", RunOutcome::CopyFailed,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.logged.log().failCall(Operation::CopyFile, 4);
         }},
        {"no Name", RunOutcome::Refused,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.addFile(kWorldDescription, "[General]\r\nUninstallKey=MyPluginKey\r\n");
         }},
        {"Tavik's own uninstall key", RunOutcome::Refused,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.addFile(kWorldDescription, "[General]\r\nName=X\r\nUninstallKey=Tavik\r\n");
         }},
        {"another product's entry", RunOutcome::Refused,
         [=](Machine& m, const std::string& quiet) {
             install(m, quiet);
             m.platform.setRegistryText(RegistryRoot::LocalMachine, kWorldEntryKey,
                                        "UninstallString", "C:\\Other\\uninstall.exe");
         }},
        {"a recorded file that cannot be deleted", RunOutcome::UninstallIncomplete,
         [](Machine& m, const std::string& quiet) {
             m.installThenStartUninstall(quiet);
             // The first deletion of the uninstall: the count goes on from the install.
             m.logged.log().failCall(Operation::DeleteFile,
                                     m.logged.log().count(Operation::DeleteFile) + 1);
         }},
    };
}

// Every ending an unattended run can have gives the table's exit code with
// no box at all; the same machine started without the switch, its boxes
// answered as the unattended run answers them, exits with 0 as always.
TEST(UnattendedRun, EveryEndingGivesTheCodeOfTheTable) {
    std::set<RunOutcome> covered;
    for (const EndingCase& row : endingCases()) {
        SCOPED_TRACE(row.what);
        covered.insert(row.outcome);
        Machine quiet;
        row.arrange(quiet, "/quiet");
        const std::size_t boxesBefore = quiet.platform.messageBoxes().size();
        const std::size_t opensBefore = quiet.platform.shellOpens().size();
        EXPECT_EQ(quiet.run(), runOutcomeRow(row.outcome).exitCode);
        EXPECT_EQ(quiet.platform.messageBoxes().size(), boxesBefore) << "a box was shown";
        EXPECT_EQ(quiet.logged.log().count(Operation::MessageBox), boxesBefore);
        EXPECT_EQ(quiet.platform.shellOpens().size(), opensBefore) << "something was opened";
        EXPECT_FALSE(quiet.platform.folderExists(kExtractFolder)) << "extracted";

        Machine interactive;
        row.arrange(interactive, "");
        answerAsUnattended(interactive.platform);
        const std::size_t shown = interactive.platform.messageBoxes().size();
        EXPECT_EQ(interactive.run(), 0u);
        EXPECT_FALSE(interactive.platform.hadUnexpectedMessageBox());
        if (row.outcome != RunOutcome::Done && row.outcome != RunOutcome::NoDescription &&
            row.outcome != RunOutcome::Failed) {
            EXPECT_GT(interactive.platform.messageBoxes().size(), shown)
                << "an interactive run says why it stopped";
        }
    }
    for (const RunOutcomeRow& outcome : kRunOutcomes) {
        if (outcome.unattended) {
            EXPECT_TRUE(covered.count(outcome.outcome)) << outcome.name << " has no case";
        }
    }
}

// The interactive-only endings exit with 0 and never happen unattended.
TEST(UnattendedRun, InteractiveEndingsExitWithZero) {
    const struct {
        const char* what;
        std::vector<Button> answers;
        bool host;
    } rows[] = {
        {"Cancel", {Button::Cancel}, true},
        {"No: extracted", {Button::No}, true},
        {"Tavik missing: extracted", {Button::Yes}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine m;
        if (row.host) m.world.withHost();
        m.world.withPlugin().startedForInstall();
        for (const Button answer : row.answers) m.platform.queueAnswer(answer);
        EXPECT_EQ(m.run(), 0u);
        EXPECT_EQ(m.platform.answersLeft(), 0u);
    }
    EXPECT_EQ(exitCodeOf(RunOutcome::Declined, false), 0u);
    EXPECT_EQ(exitCodeOf(RunOutcome::Extracted, false), 0u);
}

// An unattended run does what an interactive run does when each box is
// answered as the catalogue's unattended answer says: the same changes, the
// same pauses, but no box and no readme opened.
TEST(UnattendedRun, DoesWhatTheUnattendedAnswersDo) {
    const std::vector<EndingCase> rows = endingCases();
    for (const EndingCase& row : rows) {
        // Where the interactive run would extract, the unattended one does not.
        if (row.outcome == RunOutcome::NoPluginFolder || row.outcome == RunOutcome::SetupRunning)
            continue;
        SCOPED_TRACE(row.what);
        Machine quiet;
        row.arrange(quiet, "/S");
        quiet.run();
        Machine interactive;
        row.arrange(interactive, "");
        answerAsUnattended(interactive.platform);
        interactive.run();
        const auto changes = [](const MemoryPlatform& p) {
            std::vector<std::string> out;
            for (const Change& c : p.changes())
                out.push_back(std::to_string(static_cast<int>(c.kind)) + " " + c.path);
            return out;
        };
        EXPECT_EQ(changes(quiet.platform), changes(interactive.platform));
        EXPECT_EQ(quiet.platform.pauses(), interactive.platform.pauses());
        // The interactive run opens the readme; neither starts Tavik.
        for (const std::string& opened : interactive.platform.shellOpens()) {
            EXPECT_EQ(opened.find(kHostProgram), std::string::npos) << opened;
        }
    }
}

// The answers as the design of unattended runs names them.
TEST(UnattendedRun, EachQuestionTakesTheDeployingAdministratorsAnswer) {
    const struct {
        MessageId id;
        Button answer;
    } rows[] = {
        {MessageId::MsgConfirmInstall, Button::Yes},  {MessageId::MsgConfirmUninstall, Button::Yes},
        {MessageId::MsgHostRunning, Button::Yes},     {MessageId::MsgChooseFolder, Button::Yes},
        {MessageId::MsgAlreadyInstalled, Button::Ok}, {MessageId::MsgInstallDone, Button::No},
        {MessageId::MsgHostNotInstalled, Button::No}, {MessageId::MsgSetupRunning, Button::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(messageName(row.id));
        EXPECT_EQ(unattendedAnswer(row.id), row.answer);
    }
    // Every answer is a button of the message's own box.
    const std::vector<std::string> none;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const MessageId id = static_cast<MessageId>(i);
        SCOPED_TRACE(messageName(id));
        const DialogShape& shape = dialogShape(buildMessage(id, false, none).kind);
        const Button answer = unattendedAnswer(id);
        EXPECT_TRUE(answer == shape.buttons[0] || answer == shape.buttons[1] ||
                    answer == shape.buttons[2]);
        EXPECT_NE(answer, Button::None);
    }
}

// The folder choice of an unattended run is Tavik's own PlugIns folder,
// whatever the data folder holds; a reinstall goes where the plug-in is.
TEST(UnattendedRun, TakesTaviksOwnPlugInsFolder) {
    Machine fresh;
    fresh.world.withHost().withDataFolder().withPlugin().startedAs(
        kWorldSource + std::string("setup.exe"), "/quiet myplugin");
    EXPECT_EQ(fresh.run(), 0u);
    EXPECT_TRUE(fresh.platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
    EXPECT_FALSE(fresh.platform.fileExists(std::string(kWorldDataPlugins) + "myplugin.dll"));

    Machine again;
    again.world.withHost().withDataFolder().withPlugin().startedAs(
        kWorldSource + std::string("setup.exe"), "myplugin /VERYSILENT");
    again.platform.addFile(std::string(kWorldDataPlugins) + "myplugin.dll", "old");
    EXPECT_EQ(again.run(), 0u);
    EXPECT_EQ(again.platform.fileContents(std::string(kWorldDataPlugins) + "myplugin.dll"),
              "plug-in code");
}

// A second setup changes nothing: interactive, it says so in one error box;
// unattended, it exits 1618 without one. A lock the system cannot tell
// about stops nobody.
TEST(SetupLock, ASecondSetupChangesNothing) {
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        Machine m;
        m.world.withHost().withPlugin().startedForInstall();
        if (japanese) m.platform.setLanguage("JPN");
        m.platform.setSetupLockTaken(true);
        m.platform.queueAnswer(Button::Ok);
        EXPECT_EQ(m.run(), 0u);
        ASSERT_EQ(m.platform.messageBoxes().size(), 1u);
        const std::vector<std::string> none;
        const Message expected = buildMessage(MessageId::MsgSetupRunning, japanese, none);
        EXPECT_EQ(m.platform.messageBoxes()[0].caption, "Error");
        EXPECT_EQ(m.platform.messageBoxes()[0].kind, DialogKind::ErrorOk);
        EXPECT_EQ(m.platform.messageBoxes()[0].text, expected.text[0].bytes);
        EXPECT_TRUE(m.platform.changes().empty());
        EXPECT_EQ(m.logged.log().count(Operation::ReadProfileString), 0u);
    }
    Machine quiet;
    quiet.world.withHost().withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                                  "myplugin /quiet");
    quiet.platform.setSetupLockTaken(true);
    EXPECT_EQ(quiet.run(), 1618u);
    EXPECT_TRUE(quiet.platform.messageBoxes().empty());
    EXPECT_TRUE(quiet.platform.changes().empty());

    Machine unknown;
    unknown.world.withHost().withPlugin().startedAs(kWorldSource + std::string("setup.exe"),
                                                    "myplugin /quiet");
    unknown.logged.log().failCall(Operation::ClaimSetupLock, 1);
    EXPECT_EQ(unknown.run(), 0u);
    EXPECT_TRUE(unknown.platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
}

// The lock is claimed before anything else is looked at, once per run.
TEST(SetupLock, IsClaimedOnceBeforeTheFirstLook) {
    Machine m;
    m.world.withHost().withPlugin().startedForInstall();
    m.platform.queueAnswers({Button::Yes, Button::No});
    m.run();
    EXPECT_EQ(m.logged.log().count(Operation::ClaimSetupLock), 1u);
    const std::vector<PlatformCall>& calls = m.logged.log().calls();
    std::size_t lock = calls.size();
    std::size_t firstLook = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].operation == Operation::ClaimSetupLock) lock = i;
        if (firstLook == calls.size() &&
            (calls[i].operation == Operation::FindFile || calls[i].operation == Operation::OwnPath))
            firstLook = i;
    }
    EXPECT_LT(lock, firstLook);
    EXPECT_EQ(calls[lock].arguments, std::vector<std::string>{kSetupLockName});
}

// The entry's quiet command, read back from the registry and started as it
// stands, uninstalls without a box and exits with 0.
TEST(QuietUninstallString, UninstallsWithoutABox) {
    Machine m;
    m.world.withHost().withPlugin().startedForInstall();
    m.platform.queueAnswers({Button::Yes, Button::No});
    m.run();
    const auto command = m.platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey,
                                                 kQuietUninstallStringValue);
    const auto plain =
        m.platform.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, kUninstallStringValue);
    ASSERT_TRUE(command && plain);
    EXPECT_EQ(*command, *plain + " /quiet");
    const std::size_t boxes = m.platform.messageBoxes().size();
    m.platform.setOwnPath(kHostSetup);
    m.platform.setCommandLine(*command);
    EXPECT_EQ(m.run(), 0u);
    EXPECT_EQ(m.platform.messageBoxes().size(), boxes);
    EXPECT_FALSE(m.platform.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey));
    EXPECT_FALSE(m.platform.fileExists(std::string(kWorldHostPlugins) + "myplugin.dll"));
    EXPECT_FALSE(m.platform.fileExists(kWorldHostDescription));
}

}  // namespace
}  // namespace setup
