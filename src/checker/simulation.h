// The dry run: setup.exe's own runSetup, over the in-memory platform, on a
// simulated machine built from the package: first the installation from the
// package folder, then the uninstall command it registered. Gathers every
// box with its answer, every change to files, folders and registry, the
// removal records and the fixed pauses, as UTF-8 text; the reports of it
// are in simulation_report.h.
//
// Nothing of the real machine is touched: the package's bytes are copied
// into memory first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "checker/findings.h"
#include "checker/package.h"
#include "memory/memory_platform.h"
#include "platform/platform_services.h"

namespace setup {

// Where the simulated machine keeps things, unless the options say otherwise.
inline constexpr char kSimulatedHostFolder[] = "C:\\Program Files (x86)\\Tavik\\";
inline constexpr char kSimulatedDataFolder[] = "C:\\Users\\user\\Documents\\Tavik\\";
inline constexpr char kSimulatedDesktop[] = "C:\\Users\\user\\Desktop";
inline constexpr char kSimulatedSource[] = "D:\\Package\\";

struct MachineOptions {
    bool japaneseUser = false;  // language JPN and code page 932, else ENU and 1252
    bool tavikInstalled = true;
    bool hostPluginFolder = true;
    bool dataFolder = false;
    bool dataPluginFolder = false;
    bool tavikRunning = false;
    bool alreadyInstalled = false;
    // The plug-in's uninstall key already holds another product's entry.
    bool entryTaken = false;
    // Tavik's folder already holds the base name's description file of
    // another plug-in.
    bool baseNameTaken = false;
    // Another installed plug-in records every file of the Files list in
    // Tavik's plug-in folder (and placed them there).
    bool filesShared = false;
    // An earlier version of the plug-in, with files of other names, is
    // installed in the data folder's plug-in folder (which this makes).
    bool earlierInDataFolder = false;
    // Tavik's folder is also the drive T: (a drive letter mapped onto it),
    // and the uninstallation is started through it.
    bool tavikByDriveLetter = false;
    // An earlier copy of the plug-in's description file in Tavik's folder
    // records a file of another application (kAnotherApplicationFile).
    bool earlierRecordsOtherApp = false;
    // Another installed plug-in's copy records every file of the Files list
    // from its Delete list (it never placed them).
    bool deleteListedByOther = false;
    bool noArgument = false;  // started without the base name, as by a double-click
    // Tavik's folder and the package's, as bytes of the user's code page,
    // each ending with a backslash.
    std::string hostFolder = kSimulatedHostFolder;
    std::string sourceFolder = kSimulatedSource;
    // Answers in order; every box after them gets its default button.
    std::vector<Button> answers;
    // Stop after the installation: no uninstallation runs, and what stays on
    // the machine (left, lost) is not gathered.
    bool installOnly = false;
};

// yes,no,cancel,ok separated by commas; nothing when a word is none of them.
std::optional<std::vector<Button>> parseAnswers(const std::string& list);

// The button a box of the kind answers when the user just presses Enter.
Button defaultButton(DialogKind kind);

// One box as the user saw it.
struct SimulatedBox {
    std::string caption;  // UTF-8
    std::string icon;     // error, question, information
    std::vector<Button> buttons;
    Button defaultChoice = Button::None;
    std::string text;  // UTF-8, lines separated by "\n"
    Button answer = Button::None;
    bool byDefault = false;  // no answer was listed for it
};

// What one run did.
struct SimulatedRun {
    std::vector<SimulatedBox> boxes;
    std::vector<Change> changes;
    std::vector<std::string> opened;  // shell opens, UTF-8
    unsigned long long pausedMilliseconds = 0;
    bool aborted = false;  // ended by abortSetup
};

// Where the simulated machine's other plug-in and product keep things.
inline constexpr char kAnotherPluginCopy[] = "another plugin.inf";
inline constexpr char kAnotherApplicationFile[] = "C:\\Program Files\\OtherApp\\PlugIns\\core.dll";
// The drive letter --tavik-by-drive-letter maps onto Tavik's folder.
inline constexpr char kMappedHostDrive[] = "T:";
inline constexpr char kAnotherProductCommand[] =
    "\"C:\\Program Files\\Another Product\\uninstall.exe\"";

// One value of the uninstall entry: REG_SZ with its text (UTF-8), or
// REG_DWORD with its number in decimal.
struct SimulatedValue {
    std::string name;
    std::string type;
    std::string data;
};

struct Simulation {
    std::string sourceFolder;   // where the package lies, ending with a backslash, UTF-8
    std::string hostFolder;     // Tavik's folder, ending with a backslash, UTF-8
    bool setupStandIn = false;  // the package had no setup.exe, a stand-in was put there
    SimulatedRun install;
    std::vector<std::string> records;  // DelFiles of the host folder's copy, UTF-8
    std::optional<std::string> uninstallCommand;
    std::optional<std::string> displayName;
    // Every value of the entry, in the order written.
    std::vector<SimulatedValue> entryValues;
    std::optional<SimulatedRun> uninstall;
    // Files and folders the installation added that are still there after the
    // uninstallation, and files that were there before and are gone.
    std::vector<std::string> left;
    std::vector<std::string> lost;
    // Errors the machine's own state causes (entry-taken, base-name-taken).
    std::vector<Finding> findings;
    // An answer of the list that its box does not offer, in English: the
    // simulation stopped there and shows nothing that counts.
    std::optional<std::string> refusedAnswer;
};

// Runs both sequences on a fresh simulated machine.
Simulation runSimulation(const Package& package, const MachineOptions& options);

// What the checks ask of an installation alone: its boxes, and how many
// files it wrote in the folder (ASCII; the paths compared as the dry run
// shows them, without case).
struct InstallationOutcome {
    std::vector<SimulatedBox> boxes;
    unsigned filesWritten = 0;
};

// Runs the installation of runSimulation on a fresh simulated machine and
// nothing after it, gathering only the outcome: for a package of many files
// it keeps no copy of the changes and reads no record back.
InstallationOutcome runInstallation(const Package& package, const MachineOptions& options,
                                    const std::string& folder);

// Turns a folder as given on a command line (UTF-8) into the form of
// MachineOptions: bytes of the code page, one backslash at the end; nothing
// when it is empty, has no drive ("C:\\") or cannot be written in the code
// page.
std::optional<std::string> machineFolder(const std::string& utf8, CodePage codePage);

}  // namespace setup
