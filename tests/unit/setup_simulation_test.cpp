// setup-check --simulate: the boxes a user meets on each kind of machine,
// and the oracle over generated packages that the checks and the simulation
// agree: a package without errors installs and uninstalls cleanly, and each
// error shows the failure its finding announces.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "checker/checks.h"
#include "checker/line_scanner.h"
#include "checker/simulation.h"
#include "checker/simulation_report.h"

namespace setup {
namespace {

// The readme is not listed under Files and a.cfg is not shipped, so the sample covers three
// sources of records. An installation records a.dll and sub\b.dat from Files, then readme.txt,
// then a.cfg from Delete. Those four, in that order, are what the tests below expect, so a changed
// line here changes their lists too.
const char kSample[] =
    "[General]\r\nName=Sample\r\nUninstallKey=SampleKey\r\nReadme=readme.txt\r\n"
    "[Files]\r\n0=a.dll\r\n1=sub\\b.dat\r\n[Delete]\r\n0=a.cfg\r\n";

// The description is held twice, in descriptionBytes and as the contents of the first file, and
// both must carry the same bytes. A test that changes it replaces both and relies on the
// description file being at index 0. The base name changes the .inf file's name but not the Name
// or UninstallKey written inside it.
Package samplePackage(const std::string& baseName = "p") {
    Package package;
    package.baseName = baseName;
    package.descriptionBytes = kSample;
    package.files = {{baseName + ".inf", kSample},
                     {"a.dll", "A"},
                     {"sub\\b.dat", "B"},
                     {"readme.txt", "R"},
                     {"setup.exe", "MZ"}};
    return package;
}

// The first line of each box, then its answer.
std::vector<std::string> boxesOf(const SimulatedRun& run) {
    std::vector<std::string> out;
    for (const SimulatedBox& box : run.boxes) {
        // A text of one line has no '\n', so find gives npos and substr takes it whole. A box
        // "Start to install the "Sample"", a line break and "OK?", answered Yes, becomes: Start to
        // install the "Sample" -> Yes.
        out.push_back(box.text.substr(0, box.text.find('\n')) + " -> " +
                      (box.answer == Button::Yes      ? "Yes"
                       : box.answer == Button::No     ? "No"
                       : box.answer == Button::Ok     ? "OK"
                       : box.answer == Button::Cancel ? "Cancel"
                                                      : "None"));
    }
    return out;
}

// One row drives one simulation: the options build the machine, and the two lists are compared in
// full, in order, with what boxesOf makes of the installation and the uninstallation. An
// additional box fails a row just as a missing one does.
struct MachineRow {
    const char* name;
    MachineOptions options;
    std::vector<std::string> install;
    std::vector<std::string> uninstall;  // empty: no uninstall run
};

// gtest prints a parameter through this operator. Without it a failing row would be shown as the
// raw bytes of the struct instead of its name.
std::ostream& operator<<(std::ostream& out, const MachineRow& row) { return out << row.name; }

// Lets a table row change a few options in place and keep the defaults of the rest. The parameter
// is a plain function pointer, so the lambdas passed must not capture anything.
MachineOptions machine(void (*change)(MachineOptions&)) {
    MachineOptions options;
    change(options);
    return options;
}

// Rows whose installation ends without installing leave the last list empty, which makes the test
// demand that no uninstallation ran at all. A row whose answers run out goes on with each box's
// default.
const MachineRow kMachines[] = {
    {"defaults: each box's default, Yes at the uninstall question",
     {},
     {"Start to install the \"Sample\" -> Yes", "Setup successfully complete. -> Yes"},
     {"Start to uninstall the \"Sample\" -> Yes", "Uninstall successfully complete. -> OK"}},
    {"answers given, then the defaults",
     machine([](MachineOptions& o) {
         // One list serves both runs. Yes starts the installation, No closes its last box and the
         // third answer, Yes, starts the uninstallation. The closing box of the uninstallation
         // finds the list used up and takes its default, OK.
         o.answers = {Button::Yes, Button::No, Button::Yes};
     }),
     {"Start to install the \"Sample\" -> Yes", "Setup successfully complete. -> No"},
     {"Start to uninstall the \"Sample\" -> Yes", "Uninstall successfully complete. -> OK"}},
    {"no Tavik: extraction offered",
     machine([](MachineOptions& o) { o.tavikInstalled = false; }),
     {"Tavik is not installed. -> Yes"},
     {}},
    {"Tavik running",
     machine([](MachineOptions& o) { o.tavikRunning = true; }),
     {"Start to install the \"Sample\" -> Yes", "Tavik is still running -> Yes",
      "Setup successfully complete. -> Yes"},
     {"Start to uninstall the \"Sample\" -> Yes", "Uninstall successfully complete. -> OK"}},
    {"both plug-in folders: the choice",
     machine([](MachineOptions& o) {
         // Both options are needed for the question to appear. The No answers the question about
         // Tavik's PlugIns folder and does not end the run: the installation still completes, and
         // its last box, beyond the two answers, takes the default Yes.
         o.dataFolder = o.dataPluginFolder = true;
         o.answers = {Button::Yes, Button::No};
     }),
     {"Start to install the \"Sample\" -> Yes",
      "Are you ready to install under the Tavik\\PlugIns folder? -> No",
      "Setup successfully complete. -> Yes"},
     {"Start to uninstall the \"Sample\" -> Yes", "Uninstall successfully complete. -> OK"}},
    {"no plug-in folder at all",
     machine([](MachineOptions& o) {
         // The data folder exists here but dataPluginFolder is not set. The expected box shows
         // that a data folder alone is no place to install into.
         o.hostPluginFolder = false;
         o.dataFolder = true;
     }),
     {"Start to install the \"Sample\" -> Yes", "Cannot find Plug-In installing folder... -> OK"},
     {}},
    {"already installed",
     machine([](MachineOptions& o) { o.alreadyInstalled = true; }),
     {"Start to install the \"Sample\" -> Yes", "\"Sample\" is already exists. -> OK",
      "Setup successfully complete. -> Yes"},
     {"Start to uninstall the \"Sample\" -> Yes", "Uninstall successfully complete. -> OK"}},
};

// Adds nothing to the base class. It gives the suite its name, and each row becomes a test of its
// own with a fresh simulation, so one failing machine does not hide the others.
class SimulatedMachines : public ::testing::TestWithParam<MachineRow> {};

TEST_P(SimulatedMachines, ShowTheBoxesInOrderWithTheirAnswers) {
    const MachineRow& row = GetParam();
    const Simulation simulation = runSimulation(samplePackage(), row.options);
    EXPECT_EQ(boxesOf(simulation.install), row.install);
    // Checks both directions: an uninstallation that ran though the row lists no boxes fails as
    // well as one that did not run though the row lists some. The if below then only guards the
    // dereference.
    ASSERT_EQ(simulation.uninstall.has_value(), !row.uninstall.empty());
    if (simulation.uninstall) {
        EXPECT_EQ(boxesOf(*simulation.uninstall), row.uninstall);
    }
}

// The suite name must be that of the TEST_P above, in the same namespace. Without this line the
// tests of the fixture would have no rows to run over.
INSTANTIATE_TEST_SUITE_P(Rows, SimulatedMachines, ::testing::ValuesIn(kMachines));

// A base name with a blank is started as a shortcut starts it, in double
// quotes: setup.exe finds "My Plugin.inf", installs and registers the entry
// that starts it so again.
TEST(Simulation, StartsABaseNameWithABlankInQuotes) {
    // The blank matters in two places: the description file is "My Plugin.inf", and the command
    // that is registered must pass the name back as one argument.
    const Package package = samplePackage("My Plugin");
    MachineOptions options;
    options.answers = {Button::Yes, Button::No, Button::Yes};
    const Simulation simulation = runSimulation(package, options);
    EXPECT_EQ(boxesOf(simulation.install),
              (std::vector<std::string>{"Start to install the \"Sample\" -> Yes",
                                        "Setup successfully complete. -> No"}));
    // Three copied files and the Delete entry a.cfg. The base name has no part in the records, so
    // the count is the same as for the package named "p".
    EXPECT_EQ(simulation.records.size(), 4u);
    // The path and the base name each have their own quotes. Without those around My Plugin the
    // command line would split at the blank into two arguments, and the u would no longer come
    // second.
    EXPECT_EQ(simulation.uninstallCommand,
              "\"" + std::string(kSimulatedHostFolder) + "setup.exe\" \"My Plugin\" u");
    ASSERT_TRUE(simulation.uninstall);
    EXPECT_TRUE(simulation.lost.empty());
    EXPECT_EQ(simulation.left,
              (std::vector<std::string>{std::string(kSimulatedHostFolder) + "setup.exe"}));
}

// Follows one installation and its uninstallation through the fields of the result, then checks
// that the same facts reach the English report.
TEST(Simulation, ShowsRecordsEntryAndWhatTheUninstallLeaves) {
    MachineOptions options;
    options.answers = {Button::Yes, Button::No, Button::Yes};
    const Simulation simulation = runSimulation(samplePackage(), options);
    const std::string plugins = std::string(kSimulatedHostFolder) + "PlugIns\\";
    // The order is part of the expectation: the Files entries by key, then the readme, then the
    // Delete entries. The entry a.cfg is recorded although the installation never makes that file.
    EXPECT_EQ(simulation.records,
              (std::vector<std::string>{plugins + "a.dll", plugins + "sub\\b.dat",
                                        plugins + "readme.txt", plugins + "a.cfg"}));
    EXPECT_EQ(simulation.uninstallCommand,
              "\"" + std::string(kSimulatedHostFolder) + "setup.exe\" \"p\" u");
    EXPECT_EQ(simulation.displayName, "Sample");
    // The program's copy stays in Tavik's folder by design; nothing else.
    EXPECT_EQ(simulation.left,
              (std::vector<std::string>{std::string(kSimulatedHostFolder) + "setup.exe"}));
    // The lists left and lost are opposites. What the runs added and did not take away is in left;
    // what stood on the machine before them and is gone afterwards is in lost. A machine with
    // nothing of the plug-in on it beforehand must lose nothing.
    EXPECT_TRUE(simulation.lost.empty());
    const std::string report = formatSimulation(simulation, ReportLanguage::English);
    // The report is searched for parts rather than compared whole, so its layout may change around
    // them. The star follows the button that is the default of its box.
    EXPECT_NE(report.find("file deleted: " + plugins + "sub\\b.dat"), std::string::npos) << report;
    EXPECT_NE(report.find("Yes* No Cancel"), std::string::npos) << report;
    // The readme is reported as opened although the completion box was answered No in this run.
    EXPECT_NE(report.find("opened: " + plugins + "readme.txt"), std::string::npos) << report;
}

// Machines where others' things stand in the way: another product's entry
// under the key or another plug-in's description file of the base name stop
// the installation before any change, with an error each; files another
// plug-in shares stay at the uninstall; an earlier version elsewhere goes with it.
TEST(Simulation, OthersThingsOnTheMachine) {
    // Three machines, each with its own options, so that nothing set for one reaches the next. The
    // two folders are spelled out because the last case has records in both of them.
    const std::string plugins = std::string(kSimulatedHostFolder) + "PlugIns\\";
    const std::string data = std::string(kSimulatedDataFolder) + "PlugIns\\";
    // Exactly one of the two obstacles is set in each pass: true stands for the entry under the
    // key, false for the description file of the same base name. Both have to lead to the same
    // kind of stop and differ in the finding's code.
    for (const bool entry : {true, false}) {
        MachineOptions options;
        options.entryTaken = entry;
        options.baseNameTaken = !entry;
        options.answers = {Button::Yes};
        const Simulation simulation = runSimulation(samplePackage(), options);
        EXPECT_TRUE(simulation.install.aborted);
        EXPECT_TRUE(simulation.install.changes.empty());
        // An assertion, because the next line indexes the list. The size of one also rules out
        // that a single obstacle is announced twice.
        ASSERT_EQ(simulation.findings.size(), 1u);
        EXPECT_EQ(simulation.findings[0].code,
                  entry ? FindingCode::EntryTaken : FindingCode::BaseNameTaken);
        EXPECT_TRUE(hasErrors(simulation.findings));
    }
    {
        MachineOptions options;
        options.filesShared = true;
        // The shared first file makes the plug-in count as installed.
        options.answers = {Button::Yes, Button::Ok, Button::No, Button::Yes};
        // The four answers meet four boxes: Yes starts the installation, Ok closes the box saying
        // that the plug-in already exists, No closes the completion box and Yes starts the
        // uninstallation. Without the Ok the later answers would move up one box.
        const Simulation simulation = runSimulation(samplePackage(), options);
        ASSERT_TRUE(simulation.uninstall);
        std::vector<std::string> deleted;
        for (const Change& change : simulation.uninstall->changes) {
            // Removed folders and registry changes are passed over; the comparison below is about
            // files and the order of their deletion.
            if (change.kind == ChangeKind::FileDeleted) deleted.push_back(change.path);
        }
        // Of the recorded files a.dll and sub\b.dat are shared and stay. The file readme.txt is
        // not, so it goes, and the description file follows last. a.cfg causes no deletion because
        // it was never made.
        EXPECT_EQ(deleted, (std::vector<std::string>{plugins + "readme.txt",
                                                     std::string(kSimulatedHostFolder) + "p.inf"}));
        EXPECT_TRUE(simulation.lost.empty());
    }
    {
        MachineOptions options;
        // The earlier version lies in the data folder while the new files go to Tavik's PlugIns
        // folder. Its two files are carried into the new records after the four of this
        // installation, and that is how the uninstallation finds them.
        options.earlierInDataFolder = true;
        options.answers = {Button::Yes, Button::Yes, Button::No, Button::Yes};
        const Simulation simulation = runSimulation(samplePackage(), options);
        EXPECT_EQ(simulation.records,
                  (std::vector<std::string>{plugins + "a.dll", plugins + "sub\\b.dat",
                                            plugins + "readme.txt", plugins + "a.cfg",
                                            data + "old a.dll", data + "old sub\\b.dat"}));
        // These things stood on the machine before the run, so removing them counts as lost,
        // though here it is what is wanted. The folder is written with its closing backslash and
        // stands directly before the file inside it. The earlier description file is replaced by
        // the installation and then deleted by the uninstallation.
        EXPECT_EQ(simulation.lost,
                  (std::vector<std::string>{std::string(kSimulatedHostFolder) + "p.inf",
                                            data + "old a.dll", data + "old sub\\",
                                            data + "old sub\\b.dat"}));
    }
}

// The dry run shows the records that stay true: an uninstallation started
// through another drive letter onto Tavik's folder removes everything; an
// earlier copy's record of another application's file is neither carried
// nor deleted; another plug-in's Delete list shares none of the files.
TEST(Simulation, RecordsStayTrueOnTheMachinesOptions) {
    const std::string host = kSimulatedHostFolder;
    const std::string plugins = host + "PlugIns\\";
    // The records of the sample package in an installation without anything carried. Two of the
    // cases below compare with this list, and the last one relies on a.cfg being at index 3.
    const std::vector<std::string> ownRecords = {plugins + "a.dll", plugins + "sub\\b.dat",
                                                 plugins + "readme.txt", plugins + "a.cfg"};
    {
        MachineOptions options;
        // The registered command keeps the spelling the installation was run with, T:\, while the
        // path left over is given in Tavik's real folder. The two have to be recognized as one
        // folder, or the run would not take the records for its own.
        options.tavikByDriveLetter = true;
        const Simulation simulation = runSimulation(samplePackage(), options);
        ASSERT_TRUE(simulation.uninstall);
        EXPECT_EQ(simulation.uninstallCommand, "\"T:\\setup.exe\" \"p\" u");
        EXPECT_EQ(simulation.uninstall->boxes.back().text, "Uninstall successfully complete.");
        EXPECT_EQ(simulation.left, std::vector<std::string>{host + "setup.exe"});
        EXPECT_TRUE(simulation.lost.empty());

        // The package started from Tavik's folder through the drive letter
        // is Tavik's copy, which never installs.
        options.sourceFolder = "T:\\";
        // The options are used a second time on purpose: tavikByDriveLetter is still set, so T:
        // leads to Tavik's folder and the package is started from there.
        const Simulation fromTaviks = runSimulation(samplePackage(), options);
        ASSERT_EQ(fromTaviks.install.boxes.size(), 1u);
        // 26 is the length of the text compared with, so this is a test of the beginning of the
        // box. Anything after it may be worded differently without failing here.
        EXPECT_EQ(fromTaviks.install.boxes[0].text.substr(0, 26), "Start setup.exe with the n");
        EXPECT_TRUE(fromTaviks.install.changes.empty());
        // Nothing was installed, so no uninstallation follows; the single box above was the whole
        // simulation.
        EXPECT_FALSE(fromTaviks.uninstall);
    }
    {
        MachineOptions options;
        // The earlier copy's description names a file of another application. The records must
        // equal the plug-in's own four, which shows that the foreign one was dropped at the
        // installation and could not reach the uninstallation.
        options.earlierRecordsOtherApp = true;
        const Simulation simulation = runSimulation(samplePackage(), options);
        EXPECT_EQ(simulation.records, ownRecords);
        ASSERT_TRUE(simulation.uninstall);
        // The earlier copy's p.inf was on the machine beforehand and is gone at the end, so it is
        // the one path expected here. The other application's file would appear beside it if it
        // had been deleted.
        EXPECT_EQ(simulation.lost, std::vector<std::string>{host + "p.inf"})
            << "another application's file stays";
    }
    {
        MachineOptions options;
        options.deleteListedByOther = true;
        const Simulation simulation = runSimulation(samplePackage(), options);
        ASSERT_TRUE(simulation.uninstall);
        std::vector<std::string> deleted;
        for (const Change& change : simulation.uninstall->changes) {
            if (change.kind == ChangeKind::FileDeleted) deleted.push_back(change.path);
        }
        // The expected deletions are derived from the records: a.cfg is taken out because a record
        // without a file causes no deletion, and the description file is added at the end. That
        // leaves a.dll, sub\b.dat, readme.txt and p.inf.
        std::vector<std::string> expected = ownRecords;
        expected.erase(expected.begin() + 3);  // a.cfg, never made
        expected.push_back(host + "p.inf");
        EXPECT_EQ(deleted, expected);
        EXPECT_EQ(simulation.left, std::vector<std::string>{host + "setup.exe"});
    }
}

TEST(Simulation, DecodesJapaneseBoxesAndShiftJisNamesForTheTerminal) {
    // The sample's description is replaced in both places that hold it, the field and the file at
    // index 0, so that the installation and anything reading the field see the same name.
    Package package = samplePackage();
    // 表 (0x95 0x5C): its second byte is a backslash.
    package.descriptionBytes =
        "[General]\r\nName=\x95\x5C\r\nUninstallKey=K\r\n[Files]\r\n0=a.dll\r\n";
    package.files.setContents(0, package.descriptionBytes);
    MachineOptions options;
    // Selects the Japanese texts and the code page in which the two bytes of the name are one
    // character. Read as single bytes, the second would be a path delimiter.
    options.japaneseUser = true;
    const Simulation simulation = runSimulation(package, options);
    ASSERT_FALSE(simulation.install.boxes.empty());
    // Eight bytes of UTF-8: a quote, three bytes of the name, a quote and the three bytes of the
    // character after it. Cutting at a multiple of whole characters matters, since substr counts
    // bytes.
    EXPECT_EQ(simulation.install.boxes[0].text.substr(0, 8), "\"\xE8\xA1\xA8\"\xE3\x81\xAE");
    EXPECT_EQ(simulation.displayName, "\xE8\xA1\xA8");
}

// ---- The oracle over generated packages ----

// One generated package and the file names it ships.
struct Generated {
    Package package;
    // Holds the values of the lines, not their keys, including those behind a gap. The test
    // demands that each of them is placed when the checks find no error, so a line that is skipped
    // and leaves its file out must have been given an error.
    std::vector<std::string> filesKeys;  // the Files values as written, in line order
};

// Makes a package from the numbers drawn, in a fixed order. Another draw anywhere in here shifts
// those that follow and so changes the later packages of the run. The remainder is used instead of
// a standard distribution, whose results may differ between libraries; mt19937 itself gives the
// same numbers everywhere. The argument of pick must not be zero.
Generated generate(std::mt19937& random) {
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::vector<std::string> shipped = {"a.dll",         "b.dll",      "sub\\c.dat",
                                              "sub\\d\\e.dat", "readme.txt", "JP.txt"};
    // Entries: good ones, and each kind of problem setup.exe stops at.
    const std::vector<std::string> entries = {
        "a.dll",      "b.dll",        "sub\\c.dat", "SUB\\D\\E.DAT", "missing.dll",
        "..\\up.dll", "C:\\abs.dll",  "*.dll",      "sub\\\\c.dat",  "readme.txt",
        "con",        "sub\\nul.txt", "sub\\..",    "a?.dll"};
    std::string text = "[General]\r\n";
    // 0 writes no Name line, 1 a blank one and 2 to 5 a good one, so four packages in six have a
    // usable name.
    const std::size_t name = pick(6);
    if (name > 0) text += name == 1 ? "Name= \r\n" : "Name=Gen\r\n";
    // 0 writes no UninstallKey line, 1 to 3 one bad form each, and 4 to 11 a good key: eight in
    // twelve. Together with the name about 4/6 * 8/12 = 4/9 of the packages get past the General
    // section, which leaves enough of them to exercise the file list.
    const std::size_t key = pick(12);
    if (key == 1) text += "UninstallKey=\r\n";
    if (key == 2) text += "UninstallKey=tavik\r\n";
    if (key == 3) text += "UninstallKey=Gen\\Key\r\n";
    if (key > 3) text += "UninstallKey=GenKey\r\n";
    // 0 leaves the readme out, 1 names a shipped file, 2 one that is not shipped, and 3 adds a
    // shipped Japanese readme to the good one.
    const std::size_t readme = pick(4);
    if (readme == 1) text += "Readme=readme.txt\r\n";
    if (readme == 2) text += "Readme=nofile.txt\r\n";
    if (readme == 3) text += "Readme=readme.txt\r\nReadmeJPN=JP.txt\r\n";

    Generated generated;
    text += "[Files]\r\n";
    // From 0 to 4 lines. With 0 the section header stands there without a key, which is a case of
    // its own for the checks.
    const std::size_t count = pick(5);
    for (std::size_t i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        const std::size_t shape = pick(12);
        // Besides a gap this can make a duplicate. When the line for i = 0 is written with key 1
        // and the line for i = 1 keeps its own number, key 1 occurs twice and key 0 not at all.
        if (shape == 0) number = std::to_string(i + 1);  // a gap
        if (shape == 1) number = "0" + number;           // a leading zero
        // Shapes 0 to 3 take one of the first four entries, which are good ones; the others draw
        // from the whole list. An unusual key thus always comes with a good value, so that its
        // effect is not covered by a bad entry on the same line.
        const std::string value = entries[shape < 4 ? pick(4) : pick(entries.size())];
        text += number + "=" + value + "\r\n";
        generated.filesKeys.push_back(value);
    }
    // Deletions: a file of its own, one out of the folder, a file the
    // installation placed, one in a folder it made.
    const std::vector<std::string> deletions = {"x.cfg", "..\\x.cfg", "sub\\c.dat",
                                                "SUB\\D\\x.cfg"};
    // About one package in three has a Delete list, with a single entry under key 0, so gaps do
    // not occur in it here.
    if (pick(3) == 0) text += "[Delete]\r\n0=" + deletions[pick(deletions.size())] + "\r\n";
    generated.package.baseName = "gen";
    generated.package.descriptionBytes = text;
    generated.package.files.push_back({"gen.inf", text});
    generated.package.files.push_back({"setup.exe", "MZ"});
    // Each file's contents are its own name. The description was added first and setup.exe second,
    // as the installation needs both beside the listed files.
    for (const std::string& file : shipped) generated.package.files.push_back({file, file});
    return generated;
}

bool hasCode(const std::vector<Finding>& findings, FindingCode code) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const Finding& finding) { return finding.code == code; });
}

// rfind with position 0 can match at the very beginning only, so this asks whether a box starts
// with the text, not whether the text occurs somewhere in it.
bool boxShown(const SimulatedRun& run, const std::string& start) {
    return std::any_of(run.boxes.begin(), run.boxes.end(),
                       [&](const SimulatedBox& box) { return box.text.rfind(start, 0) == 0; });
}

// Lower case with doubled backslashes merged, as the system names the file.
std::string lower(std::string_view view) {
    std::string text(view);
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F may have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Each pass removes one backslash of the first pair and searches again from the start, so
    // longer runs shrink to one as well: three in a row need two passes. The text gets shorter
    // every time, which ends the loop.
    for (std::size_t at; (at = text.find("\\\\")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// Each generated package goes through the checks and through a simulated installation, and the two
// results are held against each other. A clean package must install and uninstall in full. A
// failing one is followed to the stop it announces, then to the lines that are not read, then to
// the lists that come out empty or are refused.
TEST(ChecksAndSimulationAgree, OverGeneratedPackages) {
    // The fixed seed makes each run meet the same 600 packages, so a failure can be repeated.
    std::mt19937 random(20261220);
    const std::string plugins = lower(std::string(kSimulatedHostFolder) + "PlugIns\\");
    unsigned clean = 0;
    unsigned failing = 0;
    for (int round = 0; round < 600; ++round) {
        const Generated generated = generate(random);
        const std::vector<Finding> findings = checkPackage(generated.package, "");
        MachineOptions yesToAll;
        yesToAll.answers = std::vector<Button>(8, Button::Yes);
        const Simulation simulation = runSimulation(generated.package, yesToAll);
        // The packages exist nowhere but in memory, so the description, the findings and the
        // simulation are gathered as the trace of the round. A failing expectation prints them.
        std::string shown = generated.package.descriptionBytes;
        for (const Finding& finding : findings) {
            shown += formatFindingLine(finding, ReportLanguage::English) + "\n";
        }
        SCOPED_TRACE(shown + formatSimulation(simulation, ReportLanguage::English));
        // Paths are folded with lower because an entry such as SUB\D\E.DAT may differ in case from
        // the path that is written. A set is enough here, as membership is asked for; where the
        // order counts a separate list is built below.
        std::set<std::string> written;
        for (const Change& change : simulation.install.changes) {
            if (change.kind == ChangeKind::FileWritten) written.insert(lower(change.path));
        }

        if (!hasErrors(findings)) {
            ++clean;
            EXPECT_FALSE(boxShown(simulation.install, "Abort")) << "aborted";
            for (const SimulatedBox& box : simulation.install.boxes) EXPECT_NE(box.icon, "error");
            // Every listed file placed.
            for (const std::string& entry : generated.filesKeys) {
                // The entry is folded in the same way as the written paths. For sub\\c.dat, with
                // two backslashes, the path looked up ends in sub\c.dat.
                EXPECT_TRUE(written.count(plugins + lower(entry))) << entry;
            }
            // Every placed file removed, nothing else touched.
            ASSERT_TRUE(simulation.uninstall);
            EXPECT_TRUE(boxShown(*simulation.uninstall, "Uninstall successfully complete."));
            // Only the program's copy stays, and the empty folders the
            // checks announce.
            std::vector<std::string> expectedLeft = {std::string(kSimulatedHostFolder) +
                                                     "setup.exe"};
            // The finding gives the full path of the folder, in the form the simulation uses in
            // left. The list is sorted afterwards because the two are compared element by element.
            for (const Finding& finding : findings) {
                if (finding.code == FindingCode::FolderLeft)
                    expectedLeft.emplace_back(finding.values[0]);
            }
            std::sort(expectedLeft.begin(), expectedLeft.end());
            EXPECT_EQ(simulation.left, expectedLeft);
            EXPECT_TRUE(simulation.lost.empty());
            continue;
        }
        ++failing;
        // These errors are looked at first, since the run ends on them before anything is copied.
        // Findings about the file list may exist too but have no effect then, and for that reason
        // the round is over after these checks.
        if (hasCode(findings, FindingCode::NameMissing) ||
            hasCode(findings, FindingCode::UninstallKeyMissing) ||
            hasCode(findings, FindingCode::UninstallKeyHost) ||
            hasCode(findings, FindingCode::UninstallKeyBackslash)) {
            EXPECT_TRUE(simulation.install.aborted);
            EXPECT_TRUE(boxShown(simulation.install, "Abort to setup..."));
            EXPECT_TRUE(written.empty());
            continue;
        }
        // The first failing entry of the copy order names the box setup.exe stops with.
        const Finding* first = nullptr;
        // Looks for the stop that the run meets first, which is the one with the lowest
        // copyPosition and need not come first among the findings. With positions 3 and 1 the
        // second is chosen; of two equal ones the earlier finding stays.
        for (const Finding& finding : findings) {
            const FindingCode code = finding.code;
            if (code != FindingCode::EntryEscapes && code != FindingCode::EntryWildcard &&
                code != FindingCode::EntryNoFile && code != FindingCode::FileMissing &&
                code != FindingCode::InstallFails) {
                continue;
            }
            // The machine of this test is not a Japanese one, so a stop that happens on a Japanese
            // system alone cannot show in its boxes.
            if (finding.systems == Systems::Japanese) continue;
            if (!first || finding.copyPosition < first->copyPosition) first = &finding;
        }
        // Without a stop, the errors of the package are of other kinds, for example lines that are
        // not read. The installation may then run to its end, and the checks further down apply.
        if (first) {
            // The first error box is the one the first stop announces.
            std::string announced = first->code == FindingCode::EntryEscapes ||
                                            first->code == FindingCode::EntryWildcard
                                        ? "Fail to copy file...\n"
                                        : "File not exists...\n";
            const auto box =
                std::find_if(simulation.install.boxes.begin(), simulation.install.boxes.end(),
                             [](const SimulatedBox& shownBox) { return shownBox.icon == "error"; });
            // Ends the test if there is no error box, because the iterator is dereferenced next.
            ASSERT_NE(box, simulation.install.boxes.end()) << codeName(first->code);
            std::string text = box->text;
            // This finding carries the text of the box itself, with blanks where the box has line
            // breaks. The breaks are replaced in a copy so that the two can be compared.
            if (first->code == FindingCode::InstallFails) {
                announced = first->values[0];
                std::replace(text.begin(), text.end(), '\n', ' ');
            }
            EXPECT_EQ(text.rfind(announced, 0), 0u) << codeName(first->code) << ": " << text;
            // Exactly the files copied before the stop, in order.
            std::vector<std::string> copiedBefore;
            // Turns the entries listed by the finding into folded full paths. The installation's
            // writes are folded likewise and limited to the PlugIns folder, which leaves out files
            // written elsewhere.
            for (const std::string& copied : copiedFiles(*first))
                copiedBefore.push_back(plugins + lower(copied));
            std::vector<std::string> copiedInOrder;
            for (const Change& change : simulation.install.changes) {
                if (change.kind == ChangeKind::FileWritten &&
                    lower(change.path).rfind(plugins, 0) == 0)
                    copiedInOrder.push_back(lower(change.path));
            }
            // For this finding the text of the box is compared but not the list of copied files.
            if (first->code != FindingCode::InstallFails) {
                EXPECT_EQ(copiedBefore, copiedInOrder);
            }
            // Registration comes after the copying, so a stop while copying must leave no
            // uninstall command behind.
            EXPECT_FALSE(simulation.uninstallCommand) << "registered after a failed copy";
        }
        // Lines setup.exe never reads: their files are not installed unless
        // another line lists them.
        const ScannedFile scan =
            scanDescription(generated.package.descriptionBytes, CodePage::Western);
        // Three reasons for a line to be skipped: its key comes after a gap, is not written as a
        // plain decimal number, or repeats an earlier key.
        for (const Finding& finding : findings) {
            if (finding.code != FindingCode::KeyAfterGap &&
                finding.code != FindingCode::KeyNotDecimal &&
                finding.code != FindingCode::KeyDuplicate) {
                continue;
            }
            const ScannedSection* files = firstSection(scan, "Files");
            ASSERT_NE(files, nullptr);
            for (const ScannedKey& key : files->keys) {
                // The finding knows its line but not the value, so the line number leads back to
                // the scanned key. A key without a value names no file and is passed over.
                if (key.line() != finding.line || !key.value()) continue;
                // With 0=a.dll and 2=a.dll the second line is not read, yet a.dll is installed
                // because of the first. Such a file proves nothing about the skipped line, so it
                // is left out of the check.
                const bool listedElsewhere = std::any_of(
                    files->keys.begin(), files->keys.end(), [&](const ScannedKey& other) {
                        return other.line() != key.line() && other.value() &&
                               lower(*other.value()) == lower(*key.value());
                    });
                // The file readme.txt may be placed on account of the Readme line, even if the
                // line that lists it is not read.
                if (!listedElsewhere && lower(*key.value()) != "readme.txt") {
                    EXPECT_FALSE(written.count(plugins + lower(*key.value()))) << *key.value();
                }
            }
        }
        // A list that installs nothing of the plug-in, yet the entry is registered.
        if (hasCode(findings, FindingCode::FilesEmpty)) {
            // The two readme files are missing from this list on purpose, since a readme may be
            // copied although the list gives nothing.
            for (const char* file : {"a.dll", "b.dll", "sub\\c.dat", "sub\\d\\e.dat"}) {
                EXPECT_FALSE(written.count(plugins + file)) << file;
            }
            // The entry can be expected only if the empty list is the sole error. Another error
            // may be one that stops the run before it registers anything.
            const auto errors = std::count_if(findings.begin(), findings.end(), [](const auto& f) {
                return f.severity == Severity::Error;
            });
            if (errors == 1) {
                EXPECT_TRUE(simulation.uninstallCommand) << "files-empty: no entry registered";
            }
        }
        if (hasCode(findings, FindingCode::DeleteEscapes)) {
            // A refused Delete entry must not get into the records, where the uninstallation would
            // follow it out of the folder. The two dots are what the generated entry of that kind
            // contains.
            for (const std::string& record : simulation.records) {
                EXPECT_EQ(record.find(".."), std::string::npos) << record;
            }
        }
    }
    // The generator reaches both sides.
    EXPECT_GT(clean, 20u);
    // Each round adds to one of the two counters, so they sum to 600. The floors fail the test
    // when a change of the generator leaves one side nearly empty, in which case the checks of
    // that side would pass without having tested much.
    EXPECT_GT(failing, 80u);
}

// ---- What the checks say is copied, against what the installation copies ----

// A package whose Files and Delete lists are written key by key, one line
// each, so that each finding's line names its key.
struct ListRow {
    const char* name;
    std::string readme;                                      // General/Readme, "" for none
    std::string readmeJapanese;                              // General/ReadmeJPN, "" for none
    // Pairs in a vector rather than a map, so that the lines keep the order of the row, and a key
    // may be missing, repeated or out of order.
    std::vector<std::pair<std::string, std::string>> files;  // key, value
    std::vector<std::pair<std::string, std::string>> deletes;
    // A listed file that does not appear here is one the installation stops at. A file that
    // appears here without being listed must be reported as unlisted.
    std::vector<std::string> shipped;  // beside p.inf and setup.exe
};

std::ostream& operator<<(std::ostream& out, const ListRow& row) { return out << row.name; }

// Stands before the rows because they copy it while they are initialized, and objects of one
// source file are initialized in the order of their definition.
const std::vector<std::string> kListShipped = {"a.dll", "b.dll", "c.dll", "readme.txt"};

// The rows turn on how a readme that is not listed takes the first free number. With 0=a.dll,
// 2=b.dll and 4=c.dll the readme becomes number 1, so the list goes on to b.dll and ends at the
// missing 3: a.dll, readme.txt and b.dll are copied, c.dll is not. If the readme is already
// listed, or there is none, the first gap ends the list.
const ListRow kListRows[] = {
    {"plain list with its readme",
     "readme.txt",
     "",
     {{"0", "a.dll"}, {"1", "b.dll"}},
     {},
     kListShipped},
    {"a gap the readme fills",
     "readme.txt",
     "",
     {{"0", "a.dll"}, {"2", "b.dll"}, {"4", "c.dll"}},
     {},
     kListShipped},
    {"a gap after the readme was listed",
     "readme.txt",
     "",
     {{"0", "README.TXT"}, {"2", "b.dll"}},
     {},
     kListShipped},
    {"the readme listed after the gap it filled",
     "readme.txt",
     "",
     {{"0", "a.dll"}, {"2", "Readme.txt"}, {"3", "b.dll"}},
     {},
     kListShipped},
    {"no key 0, with a readme",
     "readme.txt",
     "",
     {{"1", "a.dll"}, {"2", "b.dll"}},
     {},
     kListShipped},
    {"no key 0, without a readme", "", "", {{"1", "a.dll"}}, {}, kListShipped},
    {"a gap without a readme", "", "", {{"0", "a.dll"}, {"2", "b.dll"}}, {}, kListShipped},
    {"a blank key without a readme",
     "",
     "",
     {{"0", "a.dll"}, {"1", "  "}, {"2", "b.dll"}},
     {},
     kListShipped},
    {"no Files at all, a readme", "readme.txt", "", {}, {}, kListShipped},
    {"stop at the first entry",
     "readme.txt",
     "",
     {{"0", "gone.dll"}, {"1", "a.dll"}},
     {},
     kListShipped},
    {"stop in the middle, a later stop too",
     "readme.txt",
     "",
     {{"0", "a.dll"}, {"1", "gone.dll"}, {"2", "b.dll"}, {"3", "lost.dll"}},
     {},
     kListShipped},
    {"stop after the readme filled a gap",
     "readme.txt",
     "",
     {{"0", "a.dll"}, {"2", "gone.dll"}, {"3", "b.dll"}},
     {},
     kListShipped},
    {"stop after each system's own readme filled a gap",
     "readme.txt",
     "readme_ja.txt",
     {{"0", "a.dll"}, {"2", "b.dll"}, {"3", "gone.dll"}},
     {},
     {"a.dll", "b.dll", "readme.txt", "readme_ja.txt"}},
    {"stop at the Japanese readme only",
     "readme.txt",
     "nofile_ja.txt",
     {{"0", "a.dll"}, {"1", "b.dll"}},
     {},
     kListShipped},
    {"stop at the readme that fills the gap",
     "nofile.txt",
     "",
     {{"0", "a.dll"}, {"1", "b.dll"}},
     {},
     kListShipped},
    {"stop at an entry leading out",
     "",
     "",
     {{"0", "a.dll"}, {"1", "..\\x.dll"}, {"2", "b.dll"}},
     {},
     kListShipped},
    {"stop at a wildcard",
     "readme.txt",
     "",
     {{"0", "a.dll"}, {"1", "b.dll"}, {"2", "*.dll"}},
     {},
     kListShipped},
    {"stop at the folder itself", "", "", {{"0", "a.dll"}, {"1", "."}}, {}, kListShipped},
    {"a stop after the end is never reached",
     "",
     "",
     {{"0", "a.dll"}, {"1", "b.dll"}, {"3", "gone.dll"}},
     {},
     kListShipped},
    {"Delete list with a gap and a refused entry",
     "readme.txt",
     "",
     {{"0", "a.dll"}},
     {{"0", "a.cfg"}, {"1", "..\\out.cfg"}, {"2", "b.cfg"}, {"4", "late.cfg"}},
     kListShipped},
    {"Delete without key 0", "", "", {{"0", "a.dll"}}, {{"1", "a.cfg"}}, kListShipped},
    {"Delete with a wildcard and a folder entry",
     "",
     "",
     {{"0", "a.dll"}},
     {{"0", "*.cfg"},
      {"1", "sub\\x.cfg"},
      {"2", "."},
      {"3", "sub\\con"},
      {"4", "sub"},
      {"5", "c.cfg"}},
     kListShipped},
};

// The checks of a list row and simulated installations on typical machines,
// answered Yes: on an English and a Japanese one, every stop the checks give
// that system lists exactly the files the installation copies before its
// error box; on the English one, without a stop, the files the checks
// leave unlisted are the ones not copied, each readme record is where the
// checks say, and the Delete entries the checks neither refuse nor find
// unread are the records after the copies.
class ListWalks : public ::testing::TestWithParam<ListRow> {};

// Builds the package line by line while counting, runs the checks once, and then installs on a
// Japanese and on an English machine. Findings are tied to entries by line number, so text and
// line must always advance together.
TEST_P(ListWalks, TheChecksTellWhatTheInstallationCopies) {
    const ListRow& row = GetParam();
    std::string text = "[General]\r\nName=P\r\nUninstallKey=PKey\r\n";  // lines 1-3
    unsigned line = 3;
    if (!row.readme.empty()) text += "Readme=" + row.readme + "\r\n", ++line;
    if (!row.readmeJapanese.empty()) text += "ReadmeJPN=" + row.readmeJapanese + "\r\n", ++line;
    // Ordered by line, which is also the order of the Delete keys in the rows. The expected
    // records are built by walking through it.
    std::map<unsigned, std::string> deleteLines;  // line -> entry
    const auto section = [&](const char* name, const auto& keys,
                             std::map<unsigned, std::string>* lines) {
        // A row without keys gets no section header either, which is how the row without any Files
        // section comes about.
        if (keys.empty()) return;
        text += std::string("[") + name + "]\r\n";
        ++line;
        for (const auto& [key, value] : keys) {
            text += key + "=" + value + "\r\n";
            if (lines)
                (*lines)[++line] = value;
            else
                ++line;
        }
    };
    section("Files", row.files, nullptr);
    section("Delete", row.deletes, &deleteLines);
    Package package;
    package.baseName = "p";
    package.descriptionBytes = text;
    package.files = {{"p.inf", text}, {"setup.exe", "MZ"}};
    for (const std::string& file : row.shipped) package.files.push_back({file, file});

    const std::vector<Finding> findings = checkPackage(package, "");
    std::string shown = text;
    for (const Finding& finding : findings)
        shown += formatFindingLine(finding, ReportLanguage::English) + "\n";
    SCOPED_TRACE(shown);
    // Each stop in these rows has to be announced by a finding that names its entry, not by the
    // general one, whose list of copied files the test above leaves unchecked.
    EXPECT_FALSE(hasCode(findings, FindingCode::InstallFails));

    const std::string plugins = std::string(kSimulatedHostFolder) + "PlugIns\\";
    // What one machine gives back. The Japanese run is judged inside the lambda alone; the English
    // one is also examined after it.
    struct Installation {
        Simulation simulation;
        std::vector<std::string> copied;  // in order, as the entries name them
        unsigned stops = 0;               // the checks give this system
    };
    // Installs on the machine and holds the system's stops against it.
    const auto installOn = [&](bool japaneseUser) {
        // The expectations are inside the lambda, so calling it is already a check. They do not
        // end the test, and the second machine is still tried when the first one fails.
        Installation run;
        MachineOptions options;
        options.answers = std::vector<Button>(8, Button::Yes);
        // The uninstallation is left out, as the comparisons need the copies, the boxes and the
        // records of the installation.
        options.installOnly = true;
        options.japaneseUser = japaneseUser;
        run.simulation = runSimulation(package, options);
        SCOPED_TRACE(formatSimulation(run.simulation, ReportLanguage::English));
        for (const Change& change : run.simulation.install.changes) {
            // Cutting the folder off gives names relative to PlugIns, as the findings list them.
            // Files written into Tavik's own folder do not have the prefix and are left out.
            if (change.kind == ChangeKind::FileWritten && change.path.rfind(plugins, 0) == 0)
                run.copied.push_back(change.path.substr(plugins.size()));
        }
        const bool errorBox =
            std::any_of(run.simulation.install.boxes.begin(), run.simulation.install.boxes.end(),
                        [](const SimulatedBox& box) { return box.icon == "error"; });
        // A finding that holds for both systems has neither of the two values compared here and is
        // checked on each machine. One that is limited to the other system is skipped.
        const Systems other = japaneseUser ? Systems::English : Systems::Japanese;
        for (const Finding& finding : findings) {
            if (finding.copyPosition == 0 || finding.systems == other) continue;
            ++run.stops;
            // A second stop later in the list is held to the same files as the first, because the
            // run never gets there. With a.dll, gone.dll, b.dll and lost.dll just a.dll is copied,
            // and a finding for lost.dll that has a copy position must say so too.
            EXPECT_EQ(copiedFiles(finding), run.copied)
                << codeName(finding.code) << " at " << finding.line
                << (japaneseUser ? " on a Japanese system" : " on an English system");
        }
        // Works both ways: an error box that no finding announced fails, and so does an announced
        // stop that shows no error box.
        EXPECT_EQ(run.stops > 0, errorBox);
        return run;
    };
    installOn(true);
    const Installation english = installOn(false);
    // After a stop there is no complete installation, so the comparisons of unlisted files and
    // records below would have nothing to go by.
    if (english.stops > 0) return;
    const Simulation& simulation = english.simulation;
    const std::vector<std::string>& copied = english.copied;

    // Without a stop: the shipped files the checks call unlisted are exactly
    // the ones not copied.
    std::set<std::string> copiedLower;
    // Folded because a row may list README.TXT while the package ships readme.txt.
    for (const std::string& file : copied) copiedLower.insert(lower(file));
    for (const std::string& file : row.shipped) {
        const bool unlisted = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.code == FindingCode::FileUnlisted && f.values[0] == file;
        });
        // The two sides are truth values that must differ: a shipped file is either reported as
        // unlisted or copied, never both and never neither.
        EXPECT_NE(unlisted, copiedLower.count(lower(file)) > 0) << file;
    }
    // Files copied plus shipped files not copied must give the number shipped. In the plain list
    // that is a.dll, b.dll and readme.txt plus c.dll: 3 + 1 = 4. A copied file from outside the
    // package would make it 5.
    EXPECT_EQ(copiedLower.size() + std::count_if(row.shipped.begin(), row.shipped.end(),
                                                 [&](const std::string& file) {
                                                     return !copiedLower.count(lower(file));
                                                 }),
              row.shipped.size())
        << "a file copied that the package does not ship";
    // The readme's records are where the checks put them.
    for (const Finding& finding : findings) {
        if (finding.code != FindingCode::ReadmeCopied) continue;
        // The finding gives the number of the record as text and the path expected there. The
        // bound is asserted before the number is used as an index.
        const unsigned record = static_cast<unsigned>(std::stoul(std::string(finding.values[2])));
        ASSERT_LT(record, simulation.records.size());
        EXPECT_EQ(simulation.records[record], finding.values[1]);
    }
    // The Delete entries recorded after the copies, in key order.
    std::vector<std::string> recordedDeletes;
    for (const auto& [deleteLine, entry] : deleteLines) {
        const bool left = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.line == deleteLine &&
                   (f.code == FindingCode::KeyAfterGap || f.code == FindingCode::DeleteEscapes ||
                    f.code == FindingCode::DeleteWildcard || f.code == FindingCode::DeleteNoFile);
        });
        if (!left) recordedDeletes.push_back(plugins + entry);
    }
    // Must hold before the next statement, which would otherwise move an iterator past the end.
    // The copies fill the first places of the records; the rest has to be the Delete entries
    // exactly.
    ASSERT_GE(simulation.records.size(), copied.size());
    EXPECT_EQ(std::vector<std::string>(simulation.records.begin() + copied.size(),
                                       simulation.records.end()),
              recordedDeletes);
}

INSTANTIATE_TEST_SUITE_P(Rows, ListWalks, ::testing::ValuesIn(kListRows));

}  // namespace
}  // namespace setup

namespace setup {
namespace {

// A single answer is given for several boxes, so the first is answered from the list and the later
// ones by default. The flag byDefault has to tell them apart.
TEST(Simulation, MarksTheAnswersThatAreDefaults) {
    MachineOptions options;
    options.answers = {Button::Yes};
    const Simulation simulation = runSimulation(samplePackage(), options);
    ASSERT_EQ(simulation.install.boxes.size(), 2u);
    EXPECT_FALSE(simulation.install.boxes[0].byDefault);
    EXPECT_TRUE(simulation.install.boxes[1].byDefault);
    const std::string report = formatSimulation(simulation, ReportLanguage::English);
    // The uninstall question by default: Yes, though its default button is No.
    ASSERT_TRUE(simulation.uninstall);
    ASSERT_FALSE(simulation.uninstall->boxes.empty());
    EXPECT_TRUE(simulation.uninstall->boxes[0].byDefault);
    EXPECT_EQ(simulation.uninstall->boxes[0].answer, Button::Yes);
    EXPECT_EQ(simulation.uninstall->boxes[0].defaultChoice, Button::No);
    // The report must say how to refuse the uninstallation, because in a simulation without a
    // further answer this question is taken as Yes.
    EXPECT_NE(report.find("list a no for it in --answers"), std::string::npos) << report;
    EXPECT_TRUE(simulation.lost.empty());
}

}  // namespace
}  // namespace setup

// ---- The machine's folders as options, and the report as JSON ----

namespace setup {
namespace {

// One folder as typed and the form expected from machineFolder. No value means that the folder is
// refused, either for its shape or because its name cannot be written in the code page.
struct FolderRow {
    const char* given;  // UTF-8, as on a command line
    CodePage codePage;
    std::optional<std::string> expected;  // bytes of the code page
};

std::ostream& operator<<(std::ostream& out, const FolderRow& row) {
    // Names the code page by its number, since the same folder occurs in the rows with both code
    // pages and different results.
    return out << "\"" << row.given << "\" in "
               << (row.codePage == CodePage::Japanese ? 932 : 1252);
}

const FolderRow kFolders[] = {
    {"C:\\Program Files\\Tavik", CodePage::Western, "C:\\Program Files\\Tavik\\"},
    {"C:\\Program Files\\Tavik\\", CodePage::Western, "C:\\Program Files\\Tavik\\"},
    {"C:\\", CodePage::Western, "C:\\"},
    {"C:", CodePage::Western, std::nullopt},
    {"", CodePage::Western, std::nullopt},
    {"Tavik\\", CodePage::Western, std::nullopt},
    {"\\\\server\\share\\", CodePage::Western, std::nullopt},
    {"C:\\Tavik\\\\", CodePage::Western, std::nullopt},
    {"C:\\\\Tavik", CodePage::Western, std::nullopt},
    // 表 is 0x95 0x5C in 932: its second byte is no delimiter, so one is added.
    {"C:\\\xE8\xA1\xA8", CodePage::Japanese, std::string("C:\\\x95\x5C\\")},
    {"C:\\\xE8\xA1\xA8\\", CodePage::Japanese, std::string("C:\\\x95\x5C\\")},
    {"C:\\\xE8\xA1\xA8\\\\", CodePage::Japanese, std::nullopt},
    {"C:\\\xE8\xA1\xA8", CodePage::Western, std::nullopt},  // no form in 1252
    {"C:\\caf\xC3\xA9", CodePage::Western, std::string("C:\\caf\xE9\\")},
};

class MachineFolders : public ::testing::TestWithParam<FolderRow> {};

TEST_P(MachineFolders, TakeADriveFolderAndEndItWithOneBackslash) {
    const FolderRow& row = GetParam();
    EXPECT_EQ(machineFolder(row.given, row.codePage), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineFolders, ::testing::ValuesIn(kFolders));

// Every part of the report in Tavik's and the package's folders as given,
// here one whose name ends with the byte 0x5C.
TEST(Simulation, InstallsFromAndIntoTheFoldersGiven) {
    MachineOptions options;
    options.japaneseUser = true;
    // The option takes the bytes of the code page, with the closing backslash already there. The
    // results are in UTF-8, so the same folder is spelled with other bytes in host below.
    options.hostFolder = "C:\\\x95\x5C\\";
    options.sourceFolder = "E:\\pkg\\";
    // The answers cover both boxes of the installation and the question of the uninstallation. The
    // closing box, whose Japanese text is expected further down, takes its default, OK.
    options.answers = {Button::Yes, Button::Yes, Button::Yes};
    const Simulation simulation = runSimulation(samplePackage(), options);
    const std::string host = "C:\\\xE8\xA1\xA8\\";
    EXPECT_EQ(simulation.sourceFolder, "E:\\pkg\\");
    EXPECT_EQ(simulation.hostFolder, host);
    EXPECT_EQ(simulation.records,
              (std::vector<std::string>{host + "PlugIns\\a.dll", host + "PlugIns\\sub\\b.dat",
                                        host + "PlugIns\\readme.txt", host + "PlugIns\\a.cfg"}));
    EXPECT_EQ(simulation.uninstallCommand, "\"" + host + "setup.exe\" \"p\" u");
    ASSERT_TRUE(simulation.uninstall);
    EXPECT_EQ(boxesOf(*simulation.uninstall).back(),
              "\xE3\x82\xA2\xE3\x83\xB3\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83"
              "\xBC\xE3\x83\xAB\xE3\x81\xAF\xE6\xAD\xA3\xE5\xB8\xB8\xE3\x81\xAB\xE7\xB5\x82\xE4"
              "\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82 -> OK");
    EXPECT_EQ(simulation.left, (std::vector<std::string>{host + "setup.exe"}));
    EXPECT_TRUE(simulation.lost.empty());
}

// Finds the part anywhere in the text, so a list of parts does not check the order they come in.
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SimulationJson, HoldsTheBoxesRecordsEntryAndRemovals) {
    MachineOptions options;
    options.answers = {Button::Yes, Button::No, Button::No};  // the uninstallation refused
    options.hostFolder = "C:\\T\\";
    const std::string json = formatSimulationJson(runSimulation(samplePackage(), options));
    const std::vector<std::string> parts = {
        "\"hostFolder\": \"C:\\\\T\\\\\"",
        "\"sourceFolder\": \"D:\\\\Package\\\\\"",
        // Lines as \n, quotes escaped, the buttons in order with the focus.
        "\"text\": \"Start to install the \\\"Sample\\\"\\u000a",
        "\"buttons\": [\"yes\", \"no\", \"cancel\"], \"default\": \"yes\"",
        "\"answer\": \"no\", \"byDefault\": false",
        "\"default\": \"no\", \"text\": \"Start to uninstall the \\\"Sample\\\"\\u000aOK?\", "
        "\"answer\": \"no\", \"byDefault\": false",
        "\"records\": [\"C:\\\\T\\\\PlugIns\\\\a.dll\", \"C:\\\\T\\\\PlugIns\\\\sub\\\\b.dat\", "
        "\"C:\\\\T\\\\PlugIns\\\\readme.txt\", \"C:\\\\T\\\\PlugIns\\\\a.cfg\"]",
        "\"displayName\": \"Sample\"",
        "\"uninstallString\": \"\\\"C:\\\\T\\\\setup.exe\\\" \\\"p\\\" u\"",
        // The uninstallation aborted: nothing removed, the plug-in stays.
        "\"removed\": []",
        "\"left\": [\"C:\\\\T\\\\p.inf\", \"C:\\\\T\\\\PlugIns\\\\a.dll\"",
    };
    for (const std::string& part : parts) EXPECT_TRUE(holds(json, part)) << part << "\n" << json;

    options.answers = {Button::Yes, Button::No, Button::Yes};
    const std::string removing = formatSimulationJson(runSimulation(samplePackage(), options));
    // The order is that of the removal: the folder sub goes once the file in it is gone and before
    // the next record, and the description file goes last. The entry a.cfg is recorded but missing
    // here, because no such file existed.
    EXPECT_TRUE(holds(removing,
                      "\"removed\": [\"C:\\\\T\\\\PlugIns\\\\a.dll\", "
                      "\"C:\\\\T\\\\PlugIns\\\\sub\\\\b.dat\", \"C:\\\\T\\\\PlugIns\\\\sub\", "
                      "\"C:\\\\T\\\\PlugIns\\\\readme.txt\", \"C:\\\\T\\\\p.inf\"]"))
        << removing;
    // The closing bracket belongs to the check: it shows that nothing besides setup.exe is listed.
    EXPECT_TRUE(holds(removing, "\"left\": [\"C:\\\\T\\\\setup.exe\"]")) << removing;
}

}  // namespace
}  // namespace setup
