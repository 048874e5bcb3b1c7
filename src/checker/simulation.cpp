// The simulated machine and its runs. The runs are the product's own
// runSetup; the machine's answers come through the in-memory platform's box
// answerer, which gives the listed answers in order and then each box's
// default button. The reports of a simulation are apart
// (simulation_report.h).
#include "checker/simulation.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "checker/code_page_text.h"
#include "checker/simulation_names.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "driver/command_line.h"
#include "driver/setup_driver.h"
#include "files/list_walk.h"
#include "host/host_environment.h"
#include "memory/ansi_text.h"
#include "registration/registration.h"

namespace setup {

namespace {

const char* iconName(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Error:
            return "error";
        case DialogIcon::Question:
            return "question";
        case DialogIcon::Information:
            return "information";
    }
    return "error";
}

// The machine: the package in its source folder, Tavik and its settings.
struct Machine {
    explicit Machine(const MachineOptions& options)
        : codePage(options.japaneseUser ? CodePage::Japanese : CodePage::Western),
          memory(codePage) {}

    CodePage codePage;
    MemoryPlatform memory;
    // The plug-in's base name as the machine's own programs have it (the
    // package's names are UTF-8); set with the package.
    std::string baseName;
};

// The Files entries of the package's description file, in key order up to the
// first blank key, as setup.exe reads them.
std::vector<std::string> filesEntries(const MemoryPlatform& memory,
                                      const std::string& description) {
    std::vector<std::string> entries;
    walkList(
        [&](unsigned key) {
            return trim(memory.profileValue(description, kSectionFiles, decimalKey(key))
                            .value_or(std::string()));
        },
        [&](unsigned, const std::string& entry) {
            entries.push_back(entry);
            return true;
        });
    return entries;
}

// A description file of the given key listing the files and holding the records.
std::string copyText(const std::string& name, const std::string& key,
                     const std::vector<std::string>& records,
                     const std::vector<std::string>& files = {}) {
    std::string text = "[General]\r\nName=" + name + "\r\nUninstallKey=" + key + "\r\n";
    const auto list = [&](const char* section, const std::vector<std::string>& values) {
        text += std::string("[") + section + "]\r\n";
        for (std::size_t i = 0; i < values.size(); ++i) {
            text += std::to_string(i) + "=" + values[i] + "\r\n";
        }
    };
    if (!files.empty()) list(kSectionFiles, files);
    list(kSectionDelFiles, records);
    return text;
}

// What others (another product, another plug-in, an earlier version) left on
// the machine, as the options ask.
void arrangeOthers(MemoryPlatform& memory, const std::string& baseName,
                   const MachineOptions& options) {
    const std::string& host = options.hostFolder;
    const std::string description = options.sourceFolder + baseName + ".inf";
    const std::string key =
        trim(memory.profileValue(description, kSectionGeneral, "UninstallKey").value_or(""));
    const std::string entry = std::string(kUninstallRoot) + "\\" + key;
    const std::string hostPlugins = host + kPluginFolderName + "\\";
    if (options.entryTaken && !key.empty()) {
        memory.setRegistryText(RegistryRoot::LocalMachine, entry, kDisplayNameValue,
                               "Another Product");
        memory.setRegistryText(RegistryRoot::LocalMachine, entry, kUninstallStringValue,
                               kAnotherProductCommand);
    }
    if (options.baseNameTaken) {
        memory.addFile(host + baseName + ".inf",
                       copyText("Another Plug-In", "AnotherPlugIn", {hostPlugins + "another.dll"}));
    }
    if (options.filesShared && options.tavikInstalled && options.hostPluginFolder) {
        std::vector<std::string> records;
        const std::vector<std::string> files = filesEntries(memory, description);
        for (const std::string& file : files) {
            records.push_back(hostPlugins + file);
            memory.addFile(records.back(), "placed by another plug-in");
        }
        memory.addFile(host + kAnotherPluginCopy,
                       copyText("Another Plug-In", "AnotherPlugIn", records, files));
    }
    if (options.deleteListedByOther && options.tavikInstalled && options.hostPluginFolder) {
        std::vector<std::string> records = {hostPlugins + "another.dll"};
        memory.addFile(records.back(), "placed by another plug-in");
        for (const std::string& file : filesEntries(memory, description)) {
            records.push_back(hostPlugins + file);
        }
        memory.addFile(host + kAnotherPluginCopy,
                       copyText("Another Plug-In", "AnotherPlugIn", records, {"another.dll"}));
    }
    if (options.earlierRecordsOtherApp && !key.empty() && options.tavikInstalled) {
        memory.addFile(kAnotherApplicationFile, "another application's");
        memory.addFile(host + baseName + ".inf",
                       copyText("Earlier", key, {kAnotherApplicationFile}));
        memory.setRegistryText(RegistryRoot::LocalMachine, entry, kUninstallStringValue,
                               "\"" + host + "setup.exe\" \"" + baseName + "\" u");
    }
    if (options.earlierInDataFolder && !key.empty()) {
        const std::string folder = std::string(kSimulatedDataFolder) + kPluginFolderName + "\\";
        std::vector<std::string> records;
        for (const std::string& file : filesEntries(memory, description)) {
            records.push_back(folder + "old " + file);
            memory.addFile(records.back(), "an earlier version");
        }
        memory.addFile(host + baseName + ".inf", copyText("Earlier", key, records));
        memory.setRegistryText(RegistryRoot::LocalMachine, entry, kUninstallStringValue,
                               "\"" + host + "setup.exe\" \"" + baseName + "\" u");
    }
}

void buildMachine(Machine& machine, const Package& package, const MachineOptions& options,
                  bool& standIn) {
    MemoryPlatform& memory = machine.memory;
    memory.setLanguage(options.japaneseUser ? "JPN" : "ENU");
    memory.addFolder(kSimulatedDesktop);
    memory.setDesktopFolder(std::string(kSimulatedDesktop));
    const std::string& source = options.sourceFolder;
    const std::string& host = options.hostFolder;
    // Mapped first: a package folder on the drive lies in Tavik's folder.
    if (options.tavikByDriveLetter && options.tavikInstalled) {
        memory.addFolder(host);
        memory.mapDrive(kMappedHostDrive, host);
    }
    placePackage(memory, package, machine.codePage, source);
    machine.baseName = listedName(package.baseName, machine.codePage);
    const std::string& baseName = machine.baseName;
    standIn = !memory.fileExists(source + "setup.exe");
    if (standIn) memory.addFile(source + "setup.exe", "MZ");
    memory.setOwnPath(source + "setup.exe");
    // As a shortcut or a command prompt starts it: a base name with blanks
    // in double quotes, or the program would take only its first word.
    const bool blanks = baseName.find_first_of(" \t") != std::string::npos;
    memory.setCommandLine("\"" + source + "setup.exe\"" +
                          (options.noArgument ? ""
                           : blanks           ? " \"" + baseName + "\""
                                              : " " + baseName));
    if (options.tavikInstalled) {
        memory.setRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey, kUninstallStringValue,
                               host + "unins000.exe");
        memory.addFile(host + kHostProgram, "MZ");
        memory.addFile(host + "unins000.exe", "MZ");
        if (options.hostPluginFolder) memory.addFolder(host + kPluginFolderName);
    }
    if (options.tavikRunning) memory.addWindow(kHostWindowClass, WindowBehaviour::ClosesAtOnce);

    arrangeOthers(memory, baseName, options);
    if (options.dataFolder || options.earlierInDataFolder) {
        memory.setRegistryText(RegistryRoot::CurrentUser, kHostSettingsKey, kHostDataFolderValue,
                               kSimulatedDataFolder);
        memory.addFolder(kSimulatedDataFolder);
        if (options.dataPluginFolder || options.earlierInDataFolder) {
            memory.addFolder(std::string(kSimulatedDataFolder) + kPluginFolderName);
        }
    }
}

// Runs runSetup once and gathers what happened from the platform's logs,
// counting from their lengths before the run.
// In the uninstall run the question that opens it is answered Yes when no
// answer is listed for it: the user who starts the uninstallation means it,
// whatever the box's own default.
// keepChanges false leaves the run's changes out (they stay in the
// platform's log): a caller that only counts them need not copy them.
SimulatedRun runOnce(Machine& machine, std::vector<Button>& answers, std::size_t& nextAnswer,
                     std::optional<std::string>* refused = nullptr, bool uninstallRun = false,
                     bool keepChanges = true) {
    MemoryPlatform& memory = machine.memory;
    const std::size_t boxesBefore = memory.messageBoxes().size();
    const std::size_t eventsBefore = memory.events().size();
    const std::size_t changesBefore = memory.changes().size();
    std::vector<bool> byDefault;
    memory.setAnswerer([&](const std::string&, const std::string&,
                           DialogKind kind) -> std::optional<Button> {
        const bool first = byDefault.empty();
        byDefault.push_back(nextAnswer >= answers.size());
        const auto& buttons = dialogShape(kind).buttons;
        if (nextAnswer < answers.size()) {
            const Button answer = answers[nextAnswer++];
            const bool offered =
                std::find(std::begin(buttons), std::end(buttons), answer) != std::end(buttons);
            if (!offered && refused && !*refused) {
                std::string offers;
                for (const Button button : buttons) {
                    if (button == Button::None) continue;
                    offers +=
                        (offers.empty() ? "" : ", ") + buttonName(button, ReportLanguage::English);
                }
                *refused = "answer " + std::to_string(nextAnswer) + " (" +
                           buttonName(answer, ReportLanguage::English) +
                           ") is no button of its box, which offers " + offers;
            }
            return answer;
        }
        if (uninstallRun && first &&
            std::find(std::begin(buttons), std::end(buttons), Button::Yes) != std::end(buttons)) {
            return Button::Yes;
        }
        return defaultButton(kind);
    });
    runSetup(memory);
    memory.setAnswerer(nullptr);

    SimulatedRun run;
    const auto& boxes = memory.messageBoxes();
    for (std::size_t i = boxesBefore; i < boxes.size(); ++i) {
        const MessageBoxRecord& record = boxes[i];
        SimulatedBox box;
        box.caption = displayUtf8(record.caption, machine.codePage);
        const DialogShape& shape = dialogShape(record.kind);
        box.icon = iconName(shape.icon);
        for (const Button button : shape.buttons) {
            if (button != Button::None) box.buttons.push_back(button);
        }
        box.defaultChoice = shape.focus;
        for (const RecordedPiece& piece : record.pieces) {
            const CodePage pieceCodePage =
                piece.codePage == TextCodePage::Japanese ? CodePage::Japanese : machine.codePage;
            box.text += displayUtf8(piece.bytes, pieceCodePage);
        }
        std::replace(box.text.begin(), box.text.end(), '\r', '\n');
        box.answer = record.answer;
        box.byDefault = i - boxesBefore < byDefault.size() && byDefault[i - boxesBefore];
        run.boxes.push_back(std::move(box));
    }
    const auto& events = memory.events();
    for (std::size_t i = eventsBefore; i < events.size(); ++i) {
        const Event& event = events[i];
        if (event.kind == EventKind::Pause) run.pausedMilliseconds += event.number;
        if (event.kind == EventKind::ShellOpen) {
            run.opened.push_back(displayUtf8(event.path, machine.codePage));
        }
        if (event.kind == EventKind::EndProcess) run.aborted = true;
    }
    if (keepChanges) {
        const auto& changes = memory.changes();
        run.changes.assign(changes.begin() + static_cast<std::ptrdiff_t>(changesBefore),
                           changes.end());
    }
    return run;
}

// A fresh machine as the options shape it, with the earlier installation
// already run when they ask for one.
std::unique_ptr<Machine> preparedMachine(const Package& package, const MachineOptions& options,
                                         bool& standIn) {
    auto machine = std::make_unique<Machine>(options);
    buildMachine(*machine, package, options, standIn);
    if (options.alreadyInstalled) {
        // An earlier installation with every box's default, from a copy of
        // the package that is then put back as shipped.
        std::vector<Button> none;
        std::size_t next = 0;
        runOnce(*machine, none, next, nullptr, false, false);
        if (machine->memory.ended()) {
            machine = std::make_unique<Machine>(options);
            buildMachine(*machine, package, options, standIn);
        } else {
            placePackage(machine->memory, package, machine->codePage, options.sourceFolder);
        }
    }
    return machine;
}

std::vector<std::string> difference(const std::vector<std::string>& a,
                                    const std::vector<std::string>& b, CodePage codePage) {
    const std::set<std::string> inB(b.begin(), b.end());
    std::vector<std::string> out;
    for (const std::string& entry : a) {
        if (!inB.count(entry)) out.push_back(displayUtf8(entry, codePage));
    }
    return out;
}

}  // namespace

std::optional<std::vector<Button>> parseAnswers(const std::string& list) {
    std::vector<Button> answers;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(',', begin);
        if (end == std::string::npos) end = list.size();
        const std::string word = asciiLowerCase(trim(list.substr(begin, end - begin)));
        if (const std::optional<Button> answer = answerNamed(word)) {
            answers.push_back(*answer);
        } else if (!(word.empty() && list.empty())) {
            return std::nullopt;
        }
        begin = end + 1;
    }
    return answers;
}

Button defaultButton(DialogKind kind) { return dialogShape(kind).focus; }

Simulation runSimulation(const Package& package, const MachineOptions& options) {
    Simulation simulation;
    const auto machine = preparedMachine(package, options, simulation.setupStandIn);
    MemoryPlatform& memory = machine->memory;
    simulation.sourceFolder = displayUtf8(options.sourceFolder, machine->codePage);
    simulation.hostFolder = displayUtf8(options.hostFolder, machine->codePage);
    // What stays is gathered for a whole run only (a cross-check that stops
    // after the installation does not ask, and a package may hold many files).
    const std::vector<std::string> before =
        options.installOnly ? std::vector<std::string>() : memory.entries();
    std::vector<Button> answers = options.answers;
    std::size_t nextAnswer = 0;
    simulation.install = runOnce(*machine, answers, nextAnswer, &simulation.refusedAnswer);

    const std::string hostCopy = options.hostFolder + machine->baseName + ".inf";
    walkList(
        [&](unsigned key) {
            return memory.profileValue(hostCopy, kSectionDelFiles, decimalKey(key))
                .value_or(std::string());
        },
        [&](unsigned, const std::string& record) {
            // A record of blanks only ends the list too; the others show as written.
            if (trim(record).empty()) return false;
            simulation.records.push_back(displayUtf8(record, machine->codePage));
            return true;
        });
    // The entry key as the program names it: the trimmed UninstallKey.
    std::string uninstallKey;
    for (const Change& change : simulation.install.changes) {
        if (change.kind == ChangeKind::RegistryValueWritten &&
            change.valueName == kUninstallStringValue) {
            uninstallKey = change.path;
        }
    }
    if (!uninstallKey.empty()) {
        simulation.uninstallCommand =
            memory.registryText(RegistryRoot::LocalMachine, uninstallKey, kUninstallStringValue);
        simulation.displayName =
            memory.registryText(RegistryRoot::LocalMachine, uninstallKey, kDisplayNameValue);
        for (const Change& change : simulation.install.changes) {
            if (change.kind != ChangeKind::RegistryValueWritten || change.path != uninstallKey)
                continue;
            const auto value =
                memory.registryValue(RegistryRoot::LocalMachine, uninstallKey, change.valueName);
            if (!value) continue;
            if (value->type == 4 && value->bytes.size() == 4) {
                std::uint32_t number = 0;
                for (unsigned i = 4; i-- > 0;)
                    number = (number << 8) | static_cast<unsigned char>(value->bytes[i]);
                simulation.entryValues.push_back(
                    {change.valueName, "REG_DWORD", std::to_string(number)});
            } else {
                std::string text = value->bytes;
                while (!text.empty() && text.back() == '\0') text.pop_back();
                simulation.entryValues.push_back(
                    {change.valueName, "REG_SZ", displayUtf8(text, machine->codePage)});
            }
        }
    }
    if (simulation.uninstallCommand && !memory.ended() && !options.installOnly) {
        const std::vector<std::string> tokens = splitCommandLine(*simulation.uninstallCommand);
        std::string program = argument(tokens, 0);
        std::string command = *simulation.uninstallCommand;
        // Through the drive letter: the same command with T:\ for Tavik's folder.
        const std::string& host = options.hostFolder;
        if (options.tavikByDriveLetter && program.compare(0, host.size(), host) == 0) {
            const std::string mapped = std::string(kMappedHostDrive) + "\\";
            program = mapped + program.substr(host.size());
            const std::size_t at = command.find(host);
            if (at != std::string::npos) command.replace(at, host.size(), mapped);
            simulation.uninstallCommand = command;
        }
        memory.setOwnPath(program);
        memory.setCommandLine(command);
        simulation.uninstall =
            runOnce(*machine, answers, nextAnswer, &simulation.refusedAnswer, true);
        simulation.uninstallCommand = displayUtf8(*simulation.uninstallCommand, machine->codePage);
    }
    if (simulation.displayName) {
        simulation.displayName = displayUtf8(*simulation.displayName, machine->codePage);
    }
    if (simulation.install.aborted) {
        const std::string file = package.baseName + ".inf";
        const std::string listed = machine->baseName + ".inf";
        if (options.entryTaken) {
            simulation.findings.push_back(
                makeFinding(file, 1, FindingCode::EntryTaken,
                            {displayUtf8(std::string(kUninstallRoot) + "\\" +
                                             trim(memory
                                                      .profileValue(options.sourceFolder + listed,
                                                                    kSectionGeneral, "UninstallKey")
                                                      .value_or("")),
                                         machine->codePage)}));
        }
        if (options.baseNameTaken) {
            simulation.findings.push_back(
                makeFinding(file, 1, FindingCode::BaseNameTaken,
                            {displayUtf8(options.hostFolder + listed, machine->codePage)}));
        }
    }
    if (!options.installOnly) {
        const std::vector<std::string> after = memory.entries();
        simulation.left = difference(after, before, machine->codePage);
        simulation.lost = difference(before, after, machine->codePage);
    }
    // The change paths as the terminal shows them.
    for (SimulatedRun* run :
         {&simulation.install, simulation.uninstall ? &*simulation.uninstall : nullptr}) {
        if (!run) continue;
        for (Change& change : run->changes)
            change.path = displayUtf8(change.path, machine->codePage);
    }
    return simulation;
}

InstallationOutcome runInstallation(const Package& package, const MachineOptions& options,
                                    const std::string& folder) {
    bool standIn = false;
    const auto machine = preparedMachine(package, options, standIn);
    std::vector<Button> answers = options.answers;
    std::size_t nextAnswer = 0;
    InstallationOutcome outcome;
    const std::string prefix = asciiLowerCase(folder);
    // Of the changes only this count is needed and of the pauses nothing:
    // neither is kept (a run over many thousand files would hold one or
    // more of each per file).
    // Compared as the dry run shows the path; an ASCII path shows as its
    // own bytes, so most are compared where they are.
    const auto underFolder = [&](const std::string& path) {
        if (hasNonAscii(path)) {
            return asciiLowerCase(displayUtf8(path, machine->codePage)).rfind(prefix, 0) == 0;
        }
        if (path.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (lowerAsciiLetter(path[i]) != prefix[i]) return false;
        }
        return true;
    };
    machine->memory.setChangeSink([&](const Change& change) {
        if (change.kind == ChangeKind::FileWritten && underFolder(change.path)) {
            ++outcome.filesWritten;
        }
    });
    machine->memory.setPauseLogging(false);
    outcome.boxes = runOnce(*machine, answers, nextAnswer, nullptr, false, false).boxes;
    machine->memory.setChangeSink(nullptr);
    return outcome;
}

std::optional<std::string> machineFolder(const std::string& utf8, CodePage codePage) {
    const std::optional<std::string> bytes = fromUtf8(utf8, codePage);
    if (!bytes) return std::nullopt;
    // A bare drive ("C:") names that drive's current folder, not its root.
    const bool drive = bytes->size() >= 3 &&
                       std::isalpha(static_cast<unsigned char>((*bytes)[0])) &&
                       (*bytes)[1] == ':' && (*bytes)[2] == '\\';
    if (!drive) return std::nullopt;
    const CodePageLeadBytes rules(codePage);
    const std::string folder = addTrailingDelimiter(*bytes, rules);
    // A doubled backslash would name no folder the program could build paths in.
    bool afterDelimiter = false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(folder[i]);
        if (rules.isLeadByte(byte) && i + 1 < folder.size()) {
            ++i;
            afterDelimiter = false;
            continue;
        }
        if (byte == '\\' && afterDelimiter) return std::nullopt;
        afterDelimiter = byte == '\\';
    }
    return folder;
}

}  // namespace setup
