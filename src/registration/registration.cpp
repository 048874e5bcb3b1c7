#include "registration/registration.h"

#include <vector>

#include "common/in_use_retry.h"
#include "common/text_rules.h"

namespace setup {

namespace {

bool copyInto(PlatformServices& platform, const std::string& path, const std::string& folder) {
    const std::string destination = folder + fileNamePart(path, platform);
    if (!retryWhileInUse(platform, [&] { return platform.copyFile(path, destination); }))
        return false;
    clearReadOnly(platform, destination);
    removeMarkOfTheWeb(platform, destination);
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

void registerUninstallEntry(PlatformServices& platform, const UninstallEntry& entry) {
    const LocalDate today = platform.localDate();
    std::vector<RegistryData> values = {{"DisplayName", entry.name},
                                        {"UninstallString", entry.command}};
    if (!entry.version.empty()) values.push_back({"DisplayVersion", entry.version});
    if (!entry.publisher.empty()) values.push_back({"Publisher", entry.publisher});
    values.push_back({"DisplayIcon", entry.hostProgram + ",0"});
    values.push_back({"InstallLocation", entry.pluginFolder});
    values.push_back(
        {"EstimatedSize", "", static_cast<std::uint32_t>((entry.placedBytes + 1023) / 1024)});
    values.push_back(
        {"InstallDate", decimalKey(today.year * 10000 + today.month * 100 + today.day)});
    values.push_back({"NoModify", "", 1});
    values.push_back({"NoRepair", "", 1});
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, entryKey(entry.key), values);
}

void removeUninstallEntry(PlatformServices& platform, const std::string& uninstallKey) {
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, entryKey(uninstallKey));
}

}  // namespace setup
