// The log of a run (/log FILE) over the in-memory platform: it names every
// change in the words of setup-check's dry run, every box with its answer,
// the start and the end; it changes nothing else about the run, and without
// /log nothing is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checker/simulation_names.h"
#include "driver/setup_driver.h"
#include "host/host_environment.h"
#include "messages/messages.h"
#include "platform/memory_platform.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

// Runs setup over the in-memory platform and compares the text of its log with what the platform
// itself recorded: changes, boxes, shell opens and exit code. logCases feeds both table tests,
// once to compare the log with the run and once to compare logged runs with an unlogged one. The
// helpers cut the log into lists that can be compared whole. Each run needs the same order: build
// the world, apply the row's arrange step, set the command line, queue the answers, then call
// runSetup.
const char kLog[] = "C:\\Logs\\setup.log";
const std::string kSetup = std::string(kWorldSource) + "setup.exe";
const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";

// Splits at CRLF. A closing CRLF adds no empty last line, so "a\r\nb\r\n" gives a and b, while an
// empty line in between is kept. Empty text gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // Without a further CRLF, end is npos and the count is far too large; substr then stops at
        // the end of the text.
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The changes the platform recorded since `from`, as the dry run words them.
std::vector<std::string> changesInDryRunWords(const MemoryPlatform& platform, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < platform.changes().size(); ++i) {
        const Change& change = platform.changes()[i];
        std::string where = change.path;
        // A registry path is recorded apart from its root and value name, so the three are joined
        // here: root LocalMachine, path "Software\X" and value "V" give "HKLM\Software\X : V". A
        // change without a value name gets no suffix.
        if (isRegistryChange(change.kind)) {
            where = (change.root == RegistryRoot::LocalMachine ? "HKLM\\" : "HKCU\\") + where;
            if (!change.valueName.empty()) where += " : " + change.valueName;
        }
        out.push_back(std::string(changeKindName(change.kind, ReportLanguage::English)) + ": " +
                      where);
    }
    return out;
}

// The log's lines that name a change, without their details in parentheses.
std::vector<std::string> loggedChanges(const std::vector<std::string>& lines) {
    // These must match the English change names followed by ": ". A logged change whose word is
    // absent here is skipped, and the comparison with the platform's list then fails.
    static const char* const words[] = {
        "file written: ",           "file deleted: ",        "folder created: ",
        "folder removed: ",         "attributes set: ",      "registry key created: ",
        "registry value written: ", "registry key deleted: "};
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        for (const char* word : words) {
            if (line.rfind(word, 0) != 0) continue;
            // Cuts at the first " (", so a path in a new row must not contain one. Without
            // details, find gives npos and the whole line is kept.
            const std::size_t detail = line.find(" (");
            out.push_back(line.substr(0, detail));
        }
    }
    return out;
}

// Returns what follows the prefix, in log order: "end: exit code 0" with "end: " gives "exit code
// 0".
std::vector<std::string> startingWith(const std::vector<std::string>& lines, const char* start) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) out.push_back(line.substr(std::string(start).size()));
    }
    return out;
}

struct LogCase {
    const char* what;
    std::string arguments;  // after the program, before /log
    // Runs after the host and plug-in are in place and before the measured command line is set. It
    // may run setup itself, as the uninstall row does.
    std::function<void(MemoryPlatform&, PluginWorld&)> arrange;
    // In the order the boxes come. The first test fails if one is left over, so a row must list
    // exactly as many as its run takes.
    std::vector<Button> answers;
};

std::vector<LogCase> logCases() {
    return {
        {"install", "myplugin", [](MemoryPlatform&, PluginWorld&) {}, {Button::Yes, Button::Yes}},
        {"install, Tavik running and closing",
         "myplugin",
         [](MemoryPlatform& p, PluginWorld& w) {
             // With the data folder and the window in place the run takes four answers, against
             // two for the plain install.
             w.withDataFolder();
             p.addWindow(kHostWindowClass, WindowBehaviour::ClosesAfterPolls, 2);
         },
         {Button::Yes, Button::Yes, Button::No, Button::No}},
        {"unattended install", "/quiet myplugin", [](MemoryPlatform&, PluginWorld&) {}, {}},
        {"a copy that fails",
         "myplugin",
         [](MemoryPlatform& p, PluginWorld&) { p.failCall(Operation::CopyFile, 2); },
         {Button::Yes, Button::Ok}},
        {"uninstall",
         "\"myplugin\" u",
         [](MemoryPlatform& p, PluginWorld& w) {
             // Installs first, so that there is something to uninstall. These two answers belong
             // to that first run; the row's own are queued later, for the uninstall. startedAs
             // then makes the host folder's setup.exe the running program.
             p.queueAnswers({Button::Yes, Button::No});
             runSetup(p);
             w.startedAs(kHostSetup, "");
         },
         {Button::Yes, Button::Ok}},
        {"unattended refusal",
         "myplugin /S",
         [](MemoryPlatform& p, PluginWorld&) {
             p.addFile(kWorldDescription, "[General]\r\nUninstallKey=MyPluginKey\r\n");
         },
         {}},
    };
}

// Each change the platform records stands in the log as the dry run words
// it, in order; each box with its answer; each open; the start and the end
// with the exit code the run gives.
TEST(RunLog, NamesEveryChangeBoxAndOpenInTheDryRunsWords) {
    for (const LogCase& row : logCases()) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        PluginWorld world(platform);
        world.withHost().withPlugin().startedForInstall();
        platform.addFolder("C:\\Logs");
        row.arrange(platform, world);
        // Read after arrange, which may have changed the program, as the uninstall row does.
        const std::string program = platform.ownPath();
        world.startedAs(program, row.arguments + " /log " + kLog);
        // Counted after arrange, so that what an earlier run in it changed, showed or opened is
        // not expected in this log.
        const std::size_t changesBefore = platform.changes().size();
        const std::size_t boxesBefore = platform.messageBoxes().size();
        const std::size_t opensBefore = platform.shellOpens().size();
        for (const Button answer : row.answers) platform.queueAnswer(answer);
        const unsigned returned = runSetup(platform);
        // An exit code recorded by the platform goes before the value runSetup returns.
        const unsigned code = platform.exitCode().value_or(returned);
        EXPECT_EQ(platform.answersLeft(), 0u);

        const std::vector<std::string> lines = linesOf(platform.logText(kLog).value_or(""));
        // A missing log reads as empty text and gives no lines; stopping here keeps front() and
        // back() off an empty vector.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front().rfind("start: setup.exe ", 0), 0u) << lines.front();
        EXPECT_NE(lines.front().find("; command line: \"" + program + "\" " + row.arguments),
                  std::string::npos)
            << lines.front();
        EXPECT_EQ(lines.back(), "end: exit code " + std::to_string(code));
        EXPECT_EQ(startingWith(lines, "end: ").size(), 1u);

        EXPECT_EQ(loggedChanges(lines), changesInDryRunWords(platform, changesBefore));

        const std::vector<std::string> boxes = startingWith(lines, "box ");
        // Any slash in the row's arguments counts as unattended, "/quiet" and "/S" alike. The /log
        // switch is added outside row.arguments and so does not count.
        const bool unattended = row.arguments.find('/') != std::string::npos;
        if (!unattended) {
            // Must hold before the loop, which uses one index for both lists.
            ASSERT_EQ(boxes.size(), platform.messageBoxes().size() - boxesBefore);
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const MessageBoxRecord& box = platform.messageBoxes()[boxesBefore + i];
                std::string text = box.text;
                // A box takes one log line, so each CR in its text is expected as a space: "a\rb"
                // is looked for as "a b".
                for (std::size_t at; (at = text.find('\r')) != std::string::npos;)
                    text.replace(at, 1, " ");
                EXPECT_NE(boxes[i].find(": " + text + ": answer: " +
                                        buttonName(box.answer, ReportLanguage::English)),
                          std::string::npos)
                    << boxes[i];
            }
        } else {
            // Nothing is shown, yet the log still has box lines, each marked as unattended.
            EXPECT_TRUE(platform.messageBoxes().size() == boxesBefore);
            EXPECT_FALSE(boxes.empty());
            for (const std::string& box : boxes) {
                EXPECT_NE(box.find(" (unattended)"), std::string::npos) << box;
            }
        }
        const std::vector<std::string> opens = platform.shellOpens();
        EXPECT_EQ(startingWith(lines, "opened: "),
                  std::vector<std::string>(opens.begin() + opensBefore, opens.end()));
    }
}

// A box line: its id, caption, icon, buttons with the focus marked, text
// and answer; in UTF-8, the Japanese texts too.
TEST(RunLog, ABoxLineNamesTheMessageItsShapeAndAnswer) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    world.withHost().withPlugin().startedAs(kSetup, std::string("myplugin /log ") + kLog);
    platform.addFolder("C:\\Logs");
    platform.setLanguage("JPN");
    // Cancelling the first box ends the run, which is why a single box line is expected.
    platform.queueAnswers({Button::Cancel});
    runSetup(platform);
    const std::vector<std::string> lines = linesOf(platform.logText(kLog).value_or(""));
    ASSERT_EQ(startingWith(lines, "box ").size(), 1u);
    // Compared whole, not searched: the text is Japanese, but the answer is still named in
    // English.
    EXPECT_EQ(startingWith(lines, "box ")[0],
              "MsgConfirmInstall: \"My Plugin\"のインストールをはじめます。 よろしいですか? "
              "「いいえ」を押すと解凍のみ行います: answer: Cancel");
}

// The log changes nothing else: a run with it, and one whose log cannot be
// written, change, show, pause and end as the run without it.
TEST(RunLog, ChangesNothingElseAboutTheRun) {
    for (const LogCase& row : logCases()) {
        SCOPED_TRACE(row.what);
        struct Seen {
            std::vector<std::string> changes;
            std::vector<std::string> boxes;
            std::vector<unsigned> pauses;
            unsigned code = 0;
        };
        // Each call builds its own platform, so the runs share nothing. The log argument is empty
        // or starts with a blank, as it is joined straight to the row's arguments.
        const auto runWith = [&](const std::string& log, bool failing) {
            MemoryPlatform platform;
            PluginWorld world(platform);
            world.withHost().withPlugin().startedForInstall();
            platform.addFolder("C:\\Logs");
            row.arrange(platform, world);
            world.startedAs(platform.ownPath(), row.arguments + log);
            // Refuses every log line from the first on, not just one.
            if (failing) platform.failCall(Operation::AppendLogLine, 1, FailMode::FromThenOn);
            for (const Button answer : row.answers) platform.queueAnswer(answer);
            const unsigned returned = runSetup(platform);
            // Counts from 0, unlike the first test: what arrange changed is the same in both runs
            // compared.
            Seen seen{changesInDryRunWords(platform, 0),
                      {},
                      platform.pauses(),
                      platform.exitCode().value_or(returned)};
            for (const MessageBoxRecord& box : platform.messageBoxes())
                seen.boxes.push_back(box.text);
            // A refused call is counted too, which shows that the failing run did try to log.
            // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
            EXPECT_EQ(platform.callCount(Operation::AppendLogLine) > 0, !log.empty());
            EXPECT_EQ(platform.logText(kLog).has_value(), !log.empty() && !failing);
            return seen;
        };
        const Seen plain = runWith("", false);
        for (const bool failing : {false, true}) {
            SCOPED_TRACE(failing ? "log refused" : "logged");
            const Seen logged = runWith(std::string(" /log ") + kLog, failing);
            EXPECT_EQ(logged.changes, plain.changes);
            EXPECT_EQ(logged.boxes, plain.boxes);
            EXPECT_EQ(logged.pauses, plain.pauses);
            EXPECT_EQ(logged.code, plain.code);
        }
    }
}

}  // namespace
}  // namespace setup
