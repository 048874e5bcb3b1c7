#include "host/host_environment.h"

#include "common/text_rules.h"

namespace setup {

namespace {

constexpr unsigned kPollPause = 100;
constexpr unsigned kMaxPolls = 200;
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

HostFolderLookup findHostFolder(PlatformServices& platform, const SetupContext& context) {
    const auto command = readHostUninstallString(platform);
    HostFolderLookup lookup;
    if (!command) {
        lookup.answer = showMessage(platform, context.isJapanese, MessageId::MsgHostNotInstalled);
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

bool closeRunningHost(PlatformServices& platform, const SetupContext& context) {
    const auto window = platform.findWindow(kHostWindowClass);
    if (!window) return true;
    if (showMessage(platform, context.isJapanese, MessageId::MsgHostRunning) != Button::Yes) {
        return false;
    }
    platform.askWindowToClose(*window);
    bool gone = false;
    for (unsigned poll = 0; poll < kMaxPolls && !gone; ++poll) {
        platform.pause(kPollPause);
        gone = !platform.findWindow(kHostWindowClass);
    }
    if (!gone) {
        showMessage(platform, context.isJapanese, MessageId::MsgHostWontQuit);
        return false;
    }
    for (unsigned wait = 0; wait < kSettleWaits; ++wait) platform.pause(kPollPause);
    return true;
}

bool isInstalledIn(PlatformServices& platform, DescriptionFile& description,
                   const std::string& folder) {
    return fileExists(platform, folder + description.readValue(kSectionFiles, "0", kCapacityFiles));
}

std::optional<std::string> chooseTargetFolder(PlatformServices& platform, SetupContext& context) {
    context.hostPluginFolder = pluginFolderIn(platform, context.hostFolder);
    context.dataPluginFolder = dataPluginFolderOf(platform, findDataFolder(platform));
    const bool hostUsable = directoryExists(platform, context.hostPluginFolder);
    context.dataPluginFolderUsable =
        !context.dataPluginFolder.empty() && directoryExists(platform, context.dataPluginFolder);
    const bool dataUsable = context.dataPluginFolderUsable;
    if (!hostUsable && !dataUsable) return std::nullopt;

    DescriptionFile description(platform, context.descriptionPath);
    const bool installed = (hostUsable && isInstalledIn(platform, description, context.hostPluginFolder)) ||
                           (dataUsable && isInstalledIn(platform, description, context.dataPluginFolder));
    if (installed) {
        showMessage(platform, context.isJapanese, MessageId::MsgAlreadyInstalled, context.pluginName);
        if (hostUsable && isInstalledIn(platform, description, context.hostPluginFolder)) {
            return context.hostPluginFolder;
        }
        return context.dataPluginFolder;
    }
    if (!dataUsable) return context.hostPluginFolder;
    if (!hostUsable) return context.dataPluginFolder;
    const Button answer = showMessage(platform, context.isJapanese, MessageId::MsgChooseFolder,
                                      context.hostPluginFolder, context.dataPluginFolder);
    return answer == Button::No ? context.dataPluginFolder : context.hostPluginFolder;
}

}  // namespace setup
