#include "registration/registration.h"

#include "common/text_rules.h"

namespace setup {

namespace {

bool copyInto(PlatformServices& platform, const std::string& path, const std::string& folder) {
    const std::string destination = folder + fileNamePart(path, platform);
    if (!platform.copyFile(path, destination)) return false;
    clearReadOnly(platform, destination);
    return true;
}

std::string entryKey(const std::string& uninstallKey) {
    return std::string(kUninstallRoot) + "\\" + uninstallKey;
}

}  // namespace

bool copyIntoHostFolder(PlatformServices& platform, const std::string& descriptionPath,
                        const std::string& setupProgramPath, const std::string& hostFolder) {
    return copyInto(platform, descriptionPath, hostFolder) &&
           copyInto(platform, setupProgramPath, hostFolder);
}

std::string uninstallCommand(PlatformServices& platform, const std::string& hostFolder,
                             const std::string& setupProgramPath,
                             const std::string& firstArgument) {
    return "\"" + hostFolder + fileNamePart(setupProgramPath, platform) + "\" \"" + firstArgument +
           "\" u";
}

void registerUninstallEntry(PlatformServices& platform, const std::string& uninstallKey,
                            const std::string& pluginName, const std::string& command) {
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, entryKey(uninstallKey),
                                {{"DisplayName", pluginName}, {"UninstallString", command}});
}

void removeUninstallEntry(PlatformServices& platform, const std::string& uninstallKey) {
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, entryKey(uninstallKey));
}

}  // namespace setup
