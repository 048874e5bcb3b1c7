#include "host/host_environment.h"

#include "common/text_rules.h"
#include "description/description_file.h"
#include "files/file_operations.h"
#include "messages/messages.h"

namespace setup {

namespace {

constexpr unsigned kPollPause = 100;
// 20 seconds: Tavik may first ask its user about unsaved work, who needs time to answer.
constexpr unsigned kMaxPolls = 200;
// 5 more seconds: the process outlives its window and must let go of the plug-in's files.
constexpr unsigned kSettleWaits = 50;

// The program path of an UninstallString: the text inside the quotes when
// the trimmed value starts with one (up to the closing quote or the end),
// else the whole trimmed value.
std::string programOf(const std::string& value) {
    std::string program = trim(value);
    if (!program.empty() && program[0] == '"') {
        const std::size_t close = program.find('"', 1);
        program = program.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return program;
}

}  // namespace

std::optional<std::string> uninstallStringOf(PlatformServices& platform, RegistryText value,
                                             RegistryView view) {
    std::string& text = value.text;
    if (!value.expandable) return text;
    // Read from the 64-bit view the value was written by a 64-bit installer,
    // whose %ProgramFiles% is the 64-bit Program Files; this 32-bit
    // program's own %ProgramFiles% names the other one. The lower case keeps
    // every byte's place, and no trail byte is a %.
    const std::string lower = asciiLowerCase(text);
    for (std::size_t at = 0; view == RegistryView::Bits64 &&
                             (at = lower.find("%programfiles%", at)) != std::string::npos;
         at += 14) {
        // %ProgramFiles% -> %ProgramW6432%: as long, so written in place.
        char* const files = &text[at + 8];
        for (std::size_t i = 0; i < 5; ++i) files[i] = "W6432"[i];
    }
    return platform.expandEnvironment(text);
}

std::optional<std::string> readHostUninstallString(PlatformServices& platform) {
    // The program's own (32-bit) view first: where a 32-bit Tavik's installer wrote it.
    for (const RegistryView view : {RegistryView::Default, RegistryView::Bits64}) {
        auto value = platform.readRegistryValue(RegistryRoot::LocalMachine, kHostUninstallKey,
                                                kUninstallStringValue, view);
        if (value) return uninstallStringOf(platform, std::move(*value), view);
    }
    return std::nullopt;
}

namespace {

// The program Tavik's UninstallString runs, when it names an absolute folder:
// a relative one would name a folder below whatever the current folder
// happens to be, and one with "?" for what the code page cannot name
// another folder, or none.
std::optional<std::string> readHostProgram(PlatformServices& platform) {
    const auto command = readHostUninstallString(platform);
    if (!command) return std::nullopt;
    std::string program = programOf(*command);
    const std::string folder = folderPart(program, platform);
    if (!isAbsolutePath(folder, platform) || hasWildcard(folder)) return std::nullopt;
    return program;
}

// The program's folder as the system names it in full ("C:/x\" as "C:\x\"):
// the records of files installed below it must name their place with
// backslashes, or the uninstall passes them over. Without a full path the
// folder as written still names the same folder.
std::optional<std::string> hostFolderOf(PlatformServices& platform,
                                        const std::optional<std::string>& program) {
    if (!program) return std::nullopt;
    const std::string folder = folderPart(*program, platform);
    return platform.fullPath(folder).value_or(folder);
}

}  // namespace

std::optional<std::string> readHostFolder(PlatformServices& platform) {
    return hostFolderOf(platform, readHostProgram(platform));
}

HostFolderLookup findHostFolder(PlatformServices& platform, const Dialogs& dialogs) {
    HostFolderLookup lookup;
    const auto program = readHostProgram(platform);
    lookup.folder = hostFolderOf(platform, program);
    if (lookup.folder) {
        lookup.uninstaller = fileNamePart(*program, platform);
    } else {
        lookup.answer = dialogs.show(MessageId::MsgHostNotInstalled);
    }
    return lookup;
}

namespace {

// LocalSystem, LocalService and NetworkService: the accounts services run
// as, deployment agents among them.
bool isServiceAccount(const std::string& sid) {
    for (const char* service : {"S-1-5-18", "S-1-5-19", "S-1-5-20"})
        if (sid == service) return true;
    return false;
}

}  // namespace

RunUser findRunUser(PlatformServices& platform, bool unattended) {
    const auto owner = platform.desktopOwner();
    if (!owner) return RunUser{};
    if (owner->kind == DesktopOwnerKind::OtherAccount)
        return RunUser{PluginUser::OtherDesktopUser, owner->sid};
    // A service account's own settings are no one's. An account of a person
    // keeps them even without a shell window (a logon script before the
    // shell starts; Wine), and so does a run someone answers.
    if (owner->kind == DesktopOwnerKind::NoDesktop && unattended &&
        isServiceAccount(owner->accountSid))
        return RunUser{PluginUser::NoUser, {}};
    return RunUser{};
}

std::string findDataFolder(PlatformServices& platform, const RunUser& user) {
    if (user.who == PluginUser::NoUser) return std::string();
    // The desktop's user's own hive, loaded while she is logged on: the
    // process's HKEY_CURRENT_USER is the administrator's.
    const bool other = user.who == PluginUser::OtherDesktopUser;
    const auto value = platform.readRegistryValue(
        other ? RegistryRoot::Users : RegistryRoot::CurrentUser,
        other ? joined({user.sid, "\\", kHostSettingsKey}) : std::string(kHostSettingsKey),
        kHostDataFolderValue, RegistryView::Default);
    if (!value) return std::string();
    // Blank (which would become a single backslash), relative or a bare drive:
    // a folder below whatever is current, so no data folder at all; nor with
    // "?" for what the code page cannot name, which names none.
    const std::string folder = trim(value->text);
    if (!isAbsolutePath(folder, platform) || hasWildcard(folder)) return std::string();
    // Named as the system names it in full ("D:/x" as "D:\x"): the records
    // of files installed below it must name their place with backslashes,
    // or the uninstall passes them over.
    const auto full = platform.fullPath(folder);
    if (!full) return std::string();
    return addTrailingDelimiter(*full, platform);
}

std::string pluginFolderIn(PlatformServices& platform, const std::string& folder) {
    return addTrailingDelimiter(folder + kPluginFolderName, platform);
}

std::string dataPluginFolderOf(PlatformServices& platform, const std::string& dataFolder) {
    if (dataFolder.empty()) return std::string();
    return pluginFolderIn(platform, dataFolder);
}

RunOutcome closeRunningHost(PlatformServices& platform, const Dialogs& dialogs) {
    const auto window = platform.findWindow(kHostWindowClass);
    if (!window) return RunOutcome::Done;
    if (dialogs.show(MessageId::MsgHostRunning) != Button::Yes) {
        return RunOutcome::Declined;
    }
    platform.askWindowToClose(*window);
    bool gone = false;
    for (unsigned poll = 0; poll < kMaxPolls && !gone; ++poll) {
        platform.pause(kPollPause);
        gone = !platform.findWindow(kHostWindowClass);
    }
    if (!gone) {
        dialogs.show(MessageId::MsgHostWontQuit);
        return RunOutcome::HostWontQuit;
    }
    for (unsigned wait = 0; wait < kSettleWaits; ++wait) platform.pause(kPollPause);
    return RunOutcome::Done;
}

bool isInstalledIn(PlatformServices& platform, DescriptionFile& description,
                   const std::string& folder) {
    // An entry the copy engine refuses is never installed: "*.dll" would match
    // any plug-in's file and "..\tavik.exe" the host's own program.
    const std::string entry = description.readEntry(kSectionFiles, 0, kCapacityFiles);
    return staysInside(platform, folder, entry) && fileExists(platform, folder + entry);
}

FolderChoice chooseTargetFolder(PlatformServices& platform, const Dialogs& dialogs,
                                const std::string& hostFolder, DescriptionFile& description,
                                const std::string& pluginName, const RunUser& user) {
    FolderChoice choice;
    choice.hostPluginFolder = pluginFolderIn(platform, hostFolder);
    choice.dataPluginFolder = dataPluginFolderOf(platform, findDataFolder(platform, user));
    const bool hostUsable = directoryExists(platform, choice.hostPluginFolder);
    choice.dataPluginFolderUsable =
        !choice.dataPluginFolder.empty() && directoryExists(platform, choice.dataPluginFolder);
    const bool dataUsable = choice.dataPluginFolderUsable;
    if (!hostUsable && !dataUsable) return choice;

    const bool installed =
        (hostUsable && isInstalledIn(platform, description, choice.hostPluginFolder)) ||
        (dataUsable && isInstalledIn(platform, description, choice.dataPluginFolder));
    if (installed) {
        dialogs.show(MessageId::MsgAlreadyInstalled, pluginName);
        if (hostUsable && isInstalledIn(platform, description, choice.hostPluginFolder)) {
            choice.target = choice.hostPluginFolder;
        } else {
            choice.target = choice.dataPluginFolder;
        }
        return choice;
    }
    if (!dataUsable) {
        choice.target = choice.hostPluginFolder;
    } else if (!hostUsable) {
        choice.target = choice.dataPluginFolder;
    } else {
        const Button answer = dialogs.show(MessageId::MsgChooseFolder, choice.hostPluginFolder,
                                           choice.dataPluginFolder);
        choice.target = answer == Button::No ? choice.dataPluginFolder : choice.hostPluginFolder;
    }
    return choice;
}

}  // namespace setup
