// The call log as a wrapper over another platform: every interface function
// is counted as its own operation of the table, an injected failure gives the
// failure value without reaching the platform below (which, as a witness,
// records a failed box, open or close request), and without injection a
// whole run over it makes the same changes, boxes and events as over the
// machine alone.
#include "memory/logged_platform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "driver/setup_driver.h"
#include "memory/memory_platform.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

// One call of each interface function, by the operation it must count as.
struct CallRow {
    Operation operation;
    std::function<void(PlatformServices&)> call;
};

std::vector<CallRow> oneCallEach() {
    const std::vector<TextPiece> text = {{"text"}};
    return {
        {Operation::ReadProfileString, [](auto& p) { p.readProfileString("S", "K", 10, "C:\\a"); }},
        {Operation::WriteProfileString,
         [](auto& p) { p.writeProfileString("S", "K", "v", "C:\\a"); }},
        {Operation::DeleteProfileKey, [](auto& p) { p.deleteProfileKey("S", "K", "C:\\a"); }},
        {Operation::ReadRegistryValue,
         [](auto& p) {
             p.readRegistryValue(RegistryRoot::CurrentUser, "K", "V", RegistryView::Default);
         }},
        {Operation::ExpandEnvironment, [](auto& p) { p.expandEnvironment("%A%"); }},
        {Operation::WriteRegistryTexts,
         [](auto& p) {
             p.writeRegistryTexts(RegistryRoot::CurrentUser, "K", {{"V", "t"}});
         }},
        {Operation::DeleteRegistryKey,
         [](auto& p) { p.deleteRegistryKey(RegistryRoot::CurrentUser, "K"); }},
        {Operation::ProbeRegistryKey,
         [](auto& p) { p.probeRegistryKey(RegistryRoot::CurrentUser, "K"); }},
        {Operation::RegistryKeyContents,
         [](auto& p) { p.registryKeyContents(RegistryRoot::CurrentUser, "K"); }},
        {Operation::Attributes, [](auto& p) { p.attributes("C:\\a"); }},
        {Operation::SetAttributes, [](auto& p) { p.setAttributes("C:\\a", 0); }},
        {Operation::FindFile, [](auto& p) { p.findFile("C:\\a"); }},
        {Operation::FindNames, [](auto& p) { p.findNames("C:\\*"); }},
        {Operation::FullPath, [](auto& p) { p.fullPath("a"); }},
        {Operation::FileIdentity, [](auto& p) { p.fileIdentity("C:\\a"); }},
        {Operation::OpenForReading, [](auto& p) { p.openForReading("C:\\a"); }},
        {Operation::CopyFile, [](auto& p) { p.copyFile("C:\\a", "C:\\b"); }},
        {Operation::DeleteFile, [](auto& p) { p.deleteFile("C:\\a"); }},
        {Operation::CreateFolder, [](auto& p) { p.createFolder("C:\\d"); }},
        {Operation::RemoveFolder, [](auto& p) { p.removeFolder("C:\\d"); }},
        {Operation::DesktopFolder, [](auto& p) { p.desktopFolder(); }},
        {Operation::DesktopOwner, [](auto& p) { p.desktopOwner(); }},
        {Operation::DesktopOwnerFolder, [](auto& p) { p.desktopOwnerFolder(); }},
        {Operation::ShellOpen, [](auto& p) { p.shellOpen("C:\\a"); }},
        {Operation::FindWindow, [](auto& p) { p.findWindow("Class"); }},
        {Operation::AskWindowToClose, [](auto& p) { p.askWindowToClose(1); }},
        {Operation::MessageBox,
         [text](auto& p) { p.messageBox(text, "Caption", DialogKind::InfoOk); }},
        {Operation::UserLanguage, [](auto& p) { p.userLanguage(); }},
        {Operation::ClaimSetupLock, [](auto& p) { p.claimSetupLock(); }},
        {Operation::LowerCase, [](auto& p) { p.lowerCase("A"); }},
        {Operation::LocalDate, [](auto& p) { p.localDate(); }},
        {Operation::OwnPath, [](auto& p) { p.ownPath(); }},
        {Operation::CommandLine, [](auto& p) { p.commandLine(); }},
        {Operation::Pause, [](auto& p) { p.pause(1); }},
        {Operation::EndProcess, [](auto& p) { p.endProcess(0); }},
    };
}

// The table and the interface meet here: a function counted as another
// operation, or an operation no function counts, fails.
TEST(LoggedPlatform, EveryFunctionCountsItsOwnOperationOnce) {
    const std::vector<CallRow> rows = oneCallEach();
    ASSERT_EQ(rows.size(), kOperationCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(operationName(rows[i].operation));
        EXPECT_EQ(static_cast<std::size_t>(rows[i].operation), i) << "rows in the table's order";
        MemoryPlatform memory;
        memory.setAnswerer([](auto&, auto&, DialogKind) { return Button::Ok; });
        LoggedPlatform below(memory);
        LoggedPlatform logged(below, nullptr);
        rows[i].call(logged);
        EXPECT_EQ(logged.log().total(), 1u);
        EXPECT_EQ(logged.log().count(rows[i].operation), 1u);
        EXPECT_EQ(below.log().count(rows[i].operation), 1u) << "passed on";
    }
}

// A failed call does not reach the platform below; after the process end no
// failable call does.
TEST(LoggedPlatform, FailedCallsAndCallsAfterTheEndStayAbove) {
    for (const CallRow& row : oneCallEach()) {
        if (!canFail(row.operation)) continue;
        SCOPED_TRACE(operationName(row.operation));
        MemoryPlatform memory;
        LoggedPlatform below(memory);
        LoggedPlatform logged(below, nullptr);
        logged.log().failCall(row.operation, 1, FailMode::Once);
        row.call(logged);
        EXPECT_EQ(logged.log().injected().size(), 1u);
        EXPECT_EQ(below.log().count(row.operation), 0u);

        MemoryPlatform ended;
        LoggedPlatform endedBelow(ended);
        LoggedPlatform afterEnd(endedBelow, nullptr);
        afterEnd.endProcess(0);
        row.call(afterEnd);
        EXPECT_EQ(afterEnd.log().afterEnd(), std::vector<Operation>{row.operation});
        EXPECT_EQ(endedBelow.log().count(row.operation), 0u);
        EXPECT_EQ(afterEnd.exitCode(), 0u);
    }
}

std::vector<std::string> changeTexts(const std::vector<Change>& changes) {
    std::vector<std::string> texts;
    for (const Change& change : changes) {
        texts.push_back(std::to_string(static_cast<int>(change.kind)) + "|" +
                        std::to_string(static_cast<int>(change.root)) + "|" + change.path + "|" +
                        change.valueName);
    }
    return texts;
}

std::vector<std::string> boxTexts(const std::vector<MessageBoxRecord>& boxes) {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : boxes) {
        texts.push_back(box.caption + "|" + box.text + "|" + (box.failed ? "failed" : "shown"));
    }
    return texts;
}

std::vector<std::string> eventTexts(const std::vector<Event>& events) {
    std::vector<std::string> texts;
    for (const Event& event : events) {
        texts.push_back(std::to_string(static_cast<int>(event.kind)) + "|" +
                        std::to_string(event.number) + "|" + event.path + "|" +
                        (event.failed ? "failed" : "done"));
    }
    return texts;
}

// Two forms that must agree: an install and its uninstall over the machine
// alone and over the wrapper (which decides nothing of its own), and a
// failure of each box, open and close request in turn, which the machine
// below records as failed where the user would have seen it.
TEST(LoggedPlatform, PassesEveryCallOnAndTheMachineRecordsWhatFailedAbove) {
    const auto answer = [](const std::string&, const std::string&, DialogKind kind) {
        return std::optional<Button>(
            kind == DialogKind::ErrorOk || kind == DialogKind::InfoOk ? Button::Ok : Button::Yes);
    };
    const auto machine = [&](MemoryPlatform& memory) {
        PluginWorld world(memory);
        world.withHost().withPlugin().startedForInstall();
        memory.setAnswerer(answer);
    };
    const auto uninstallNext = [](MemoryPlatform& memory) {
        memory.setOwnPath(std::string(kWorldHostFolder) + "setup.exe");
        memory.setCommandLine(
            memory.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString")
                .value_or(""));
    };
    MemoryPlatform alone;
    machine(alone);
    MemoryPlatform below;
    machine(below);
    LoggedPlatform logged(below);
    for (const char* run : {"install", "uninstall"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(runSetup(logged), runSetup(alone));
        EXPECT_EQ(changeTexts(below.changes()), changeTexts(alone.changes()));
        EXPECT_EQ(boxTexts(below.messageBoxes()), boxTexts(alone.messageBoxes()));
        EXPECT_EQ(eventTexts(below.events()), eventTexts(alone.events()));
        EXPECT_EQ(below.exitCode(), alone.exitCode());
        uninstallNext(alone);
        uninstallNext(below);
    }
    ASSERT_GT(logged.log().count(Operation::MessageBox), 1u);

    const std::vector<TextPiece> text = {{"text"}};
    MemoryPlatform witness;
    witness.setDesktopShell(false);
    LoggedPlatform failing(witness);
    failing.log().failCall(Operation::MessageBox, 1);
    failing.log().failCall(Operation::ShellOpen, 1);
    failing.log().failCall(Operation::AskWindowToClose, 1);
    EXPECT_EQ(failing.messageBox(text, "Caption", DialogKind::InfoOk), Button::None);
    EXPECT_EQ(failing.shellOpen("C:\\a.txt"), OpenWay::NotOpened);
    failing.askWindowToClose(0x1000);
    EXPECT_EQ(boxTexts(witness.messageBoxes()), std::vector<std::string>{"Caption|text|failed"});
    EXPECT_EQ(eventTexts(witness.events()),
              (std::vector<std::string>{"0|0||failed", "1|0|C:\\a.txt|failed", "4|0||failed"}));
    EXPECT_TRUE(witness.closeRequests().empty());
    EXPECT_EQ(witness.shellOpens(), std::vector<std::string>{"C:\\a.txt"});

    // A platform below that is no witness hears nothing of them.
    MemoryPlatform deaf;
    LoggedPlatform plain(deaf, nullptr);
    plain.log().failCall(Operation::MessageBox, 1);
    plain.messageBox(text, "Caption", DialogKind::InfoOk);
    EXPECT_TRUE(deaf.messageBoxes().empty());
}

}  // namespace
}  // namespace setup
