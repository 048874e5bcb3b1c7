// The call log as a wrapper over another platform: every interface function
// is counted as its own operation of the table, an injected failure gives the
// failure value without reaching the platform below, and over MemoryPlatform
// a whole run with the Nth call failing makes the same calls and changes as
// the in-memory platform's own injection of that failure.
#include "platform/logged_platform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "driver/setup_driver.h"
#include "platform/memory_platform.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

// One call of each interface function, by the operation it must count as.
struct CallRow {
    // Must equal the row's index in the list, because the first test compares the two. A new
    // operation therefore goes into the list at its place in the table, not at the end.
    Operation operation;
    std::function<void(PlatformServices&)> call;
};

// The paths, keys and handles need not exist on the platform. The tests that use this list look at
// counts and logs, so a call that only gives its failure value serves as well. Results are
// dropped, since the rows hold functions returning void.
std::vector<CallRow> oneCallEach() {
    // Captured by value in the MessageBox row: the returned rows outlive this local, so a
    // reference to it would dangle.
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
    // Equal size, together with the index check in the loop, shows that each operation of the
    // table stands in the list exactly once. Either check alone would let a missing or a doubled
    // row through.
    ASSERT_EQ(rows.size(), kOperationCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(operationName(rows[i].operation));
        EXPECT_EQ(static_cast<std::size_t>(rows[i].operation), i) << "rows in the table's order";
        // A new pair for each row, so that the counts start at zero and the row that ends the
        // process does not turn later rows into calls after the end.
        MemoryPlatform memory;
        memory.setAnswerer([](auto&, auto&, DialogKind) { return Button::Ok; });
        LoggedPlatform logged(memory);
        rows[i].call(logged);
        // The total catches a function that counts itself twice or also counts another operation;
        // the count by operation in the next check catches one filed under the wrong name.
        EXPECT_EQ(logged.log().total(), 1u);
        EXPECT_EQ(logged.log().count(rows[i].operation), 1u);
        EXPECT_EQ(memory.callCount(rows[i].operation), 1u) << "passed on";
    }
}

// A failed call does not reach the platform below; after the process end no
// failable call does.
TEST(LoggedPlatform, FailedCallsAndCallsAfterTheEndStayAbove) {
    for (const CallRow& row : oneCallEach()) {
        // Operations such as pause or lowerCase have no failure value, so there is no failure to
        // inject for them.
        if (!canFail(row.operation)) continue;
        SCOPED_TRACE(operationName(row.operation));
        MemoryPlatform memory;
        LoggedPlatform logged(memory);
        // The number counts calls of this operation alone, from 1, so it is the single call made
        // below that fails.
        logged.log().failCall(row.operation, 1, FailMode::Once);
        row.call(logged);
        EXPECT_EQ(logged.log().injected().size(), 1u);
        EXPECT_EQ(memory.callCount(row.operation), 0u);

        MemoryPlatform ended;
        LoggedPlatform afterEnd(ended);
        // The end goes through the wrapper, so the wrapper knows of it and must hold back the next
        // call itself: it lists the call under afterEnd and the platform below counts nothing.
        afterEnd.endProcess(0);
        row.call(afterEnd);
        EXPECT_EQ(afterEnd.log().afterEnd(), std::vector<Operation>{row.operation});
        EXPECT_EQ(ended.callCount(row.operation), 0u);
        EXPECT_EQ(afterEnd.exitCode(), 0u);
    }
}

// Flattens each change to kind, root, path and value name joined by bars, the enumerators as
// numbers. Two runs can then be compared as lists of strings, and a mismatch prints readably.
std::vector<std::string> changeTexts(const std::vector<Change>& changes) {
    std::vector<std::string> texts;
    for (const Change& change : changes) {
        texts.push_back(std::to_string(static_cast<int>(change.kind)) + "|" +
                        std::to_string(static_cast<int>(change.root)) + "|" + change.path + "|" +
                        change.valueName);
    }
    return texts;
}

// A call with arguments a and b and result r becomes the operation's name followed by |a|b=r, and
// one without a result ends in =-. Arguments and results are thus compared along with the order of
// the calls.
std::vector<std::string> callTexts(const std::vector<PlatformCall>& calls) {
    std::vector<std::string> texts;
    for (const PlatformCall& call : calls) {
        std::string text = operationName(call.operation);
        for (const std::string& argument : call.arguments) text += "|" + argument;
        texts.push_back(text + "=" + call.result.value_or("-"));
    }
    return texts;
}

// Two forms that must agree: the Nth call failed by the wrapper and by the
// in-memory platform's own log, for every N of an install and of its
// uninstall, once and from then on.
TEST(LoggedPlatform, FailuresAboveMatchTheInMemoryPlatformsOwn) {
    // Both forms get the same answers, so a difference between them cannot come from a box: Ok
    // where the box only informs, Yes where it asks.
    const auto answer = [](const std::string&, const std::string&, DialogKind kind) {
        return std::optional<Button>(
            kind == DialogKind::ErrorOk || kind == DialogKind::InfoOk ? Button::Ok : Button::Yes);
    };
    // Brings a platform to the same starting point each time. For the uninstall it first runs a
    // whole install without failures, then takes the program path and the command line from what
    // that install left. The record is emptied last, so that it holds only the run under test.
    const auto machine = [&](MemoryPlatform& memory, bool uninstall) {
        PluginWorld world(memory);
        world.withHost().withPlugin().startedForInstall();
        memory.setAnswerer(answer);
        memory.setCallBudget(20000);
        if (uninstall) {
            runSetup(memory);
            memory.setOwnPath(std::string(kWorldHostFolder) + "setup.exe");
            memory.setCommandLine(
                memory.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString")
                    .value_or(""));
        }
        memory.callLog().clear();
    };
    for (const bool uninstall : {false, true}) {
        MemoryPlatform plain;
        machine(plain, uninstall);
        const CallMark start = plain.callLog().mark();
        runSetup(plain);
        const std::size_t calls = plain.callLog().countSince(start);
        // Guards the loops below: a run that stopped early would leave only a few values of N and
        // the test would pass having compared next to nothing.
        ASSERT_GT(calls, 50u);
        for (const FailMode mode : {FailMode::Once, FailMode::FromThenOn}) {
            for (std::size_t n = 1; n <= calls; ++n) {
                SCOPED_TRACE((uninstall ? "uninstall, call " : "install, call ") +
                             std::to_string(n) + (mode == FailMode::Once ? " once" : " on"));
                MemoryPlatform own;
                machine(own, uninstall);
                const std::size_t before = own.callLog().total();
                // The platform's own log has already counted the calls made while preparing,
                // whereas the wrapper's log starts empty. If preparing took 120 calls, the
                // platform's call 121 is the wrapper's call 1.
                own.failOverallCall(before + n, mode);
                const unsigned ownCode = runSetup(own);

                MemoryPlatform below;
                machine(below, uninstall);
                LoggedPlatform logged(below);
                logged.log().failOverallCall(n, mode);
                const unsigned loggedCode = runSetup(logged);

                ASSERT_EQ(loggedCode, ownCode);
                ASSERT_EQ(callTexts(logged.log().calls()),
                          callTexts(std::vector<PlatformCall>(own.callLog().calls())));
                // Changes are read from the platform below, where the wrapper's calls take effect.
                // Equal calls with unequal changes would mean that a failed call had still been
                // passed on.
                ASSERT_EQ(changeTexts(below.changes()), changeTexts(own.changes()));
            }
        }
    }
}

}  // namespace
}  // namespace setup
