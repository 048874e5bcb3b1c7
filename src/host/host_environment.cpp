#include "host/host_environment.h"

#include "common/text_rules.h"
#include "description/description_file.h"
#include "messages/messages.h"

namespace setup {

namespace {

constexpr unsigned kPollPause = 100;
// 20 seconds: Tavik may first ask its user about unsaved work, who needs time to answer.
constexpr unsigned kMaxPolls = 200;
// 5 more seconds: the process outlives its window and must let go of the plug-in's files.
constexpr unsigned kSettleWaits = 50;

}  // namespace

std::optional<std::string> readHostUninstallString(PlatformServices& platform) {
    // The program's own (32-bit) view first: where a 32-bit Tavik's installer wrote it.
    for (const RegistryView view : {RegistryView::Default, RegistryView::Bits64}) {
        auto value = platform.readRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey,
                                               "UninstallString", view);
        if (value) return value;
    }
    return std::nullopt;
}

HostFolderLookup findHostFolder(PlatformServices& platform, const Dialogs& dialogs) {
    const auto command = readHostUninstallString(platform);
    HostFolderLookup lookup;
    if (!command) {
        lookup.answer = dialogs.show(MessageId::MsgHostNotInstalled);
        return lookup;
    }
    lookup.folder = folderPart(trim(*command), platform);
    return lookup;
}

std::string findDataFolder(PlatformServices& platform) {
    const auto value = platform.readRegistryText(RegistryRoot::CurrentUser, kHostSettingsKey,
                                                 "DataDir", RegistryView::Default);
    if (!value) return std::string();
    return addTrailingDelimiter(trim(*value), platform);
}

std::string pluginFolderIn(PlatformServices& platform, const std::string& folder) {
    return addTrailingDelimiter(folder + kPluginFolderName, platform);
}

std::string dataPluginFolderOf(PlatformServices& platform, const std::string& dataFolder) {
    if (dataFolder.empty()) return std::string();
    return pluginFolderIn(platform, dataFolder);
}

bool closeRunningHost(PlatformServices& platform, const Dialogs& dialogs) {
    const auto window = platform.findWindow(kHostWindowClass);
    if (!window) return true;
    if (dialogs.show(MessageId::MsgHostRunning) != Button::Yes) {
        return false;
    }
    platform.askWindowToClose(*window);
    bool gone = false;
    for (unsigned poll = 0; poll < kMaxPolls && !gone; ++poll) {
        platform.pause(kPollPause);
        gone = !platform.findWindow(kHostWindowClass);
    }
    if (!gone) {
        dialogs.show(MessageId::MsgHostWontQuit);
        return false;
    }
    for (unsigned wait = 0; wait < kSettleWaits; ++wait) platform.pause(kPollPause);
    return true;
}

bool isInstalledIn(PlatformServices& platform, DescriptionFile& description,
                   const std::string& folder) {
    return fileExists(platform, folder + description.readValue(kSectionFiles, "0", kCapacityFiles));
}

FolderChoice chooseTargetFolder(PlatformServices& platform, const Dialogs& dialogs,
                                const std::string& hostFolder, const std::string& descriptionPath,
                                const std::string& pluginName) {
    FolderChoice choice;
    choice.hostPluginFolder = pluginFolderIn(platform, hostFolder);
    choice.dataPluginFolder = dataPluginFolderOf(platform, findDataFolder(platform));
    const bool hostUsable = directoryExists(platform, choice.hostPluginFolder);
    choice.dataPluginFolderUsable =
        !choice.dataPluginFolder.empty() && directoryExists(platform, choice.dataPluginFolder);
    const bool dataUsable = choice.dataPluginFolderUsable;
    if (!hostUsable && !dataUsable) return choice;

    DescriptionFile description(platform, descriptionPath);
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
