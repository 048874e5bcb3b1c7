// What an installation leaves for its later removal: the copies of the
// description file and of the setup program in the host folder, and the
// plug-in's uninstall entry under HKEY_LOCAL_MACHINE.
#pragma once

#include <string>

#include "platform/platform_services.h"

namespace setup {

inline constexpr char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Copies the description file and the running program into the host folder
// under their file names, replacing existing files. False on the first
// failed copy; no message is shown.
bool copyIntoHostFolder(PlatformServices& platform, const std::string& descriptionPath,
                        const std::string& setupProgramPath, const std::string& hostFolder);

// The command stored as UninstallString:
// "<hostFolder><program file name>" "<firstArgument>" u
std::string uninstallCommand(PlatformServices& platform, const std::string& hostFolder,
                             const std::string& setupProgramPath, const std::string& firstArgument);

// Creates or opens the entry and sets DisplayName and UninstallString.
// Registry failures go unnoticed.
void registerUninstallEntry(PlatformServices& platform, const std::string& uninstallKey,
                            const std::string& pluginName, const std::string& command);

// Deletes the entry key; the result is not examined.
void removeUninstallEntry(PlatformServices& platform, const std::string& uninstallKey);

}  // namespace setup
