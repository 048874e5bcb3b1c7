// What an installation leaves for its later removal: the copies of the
// description file and of the setup program in the host folder, and the
// plug-in's uninstall entry under HKEY_LOCAL_MACHINE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/uninstall_root.h"
#include "platform/platform_services.h"

namespace setup {

inline constexpr char kDisplayNameValue[] = "DisplayName";
// The command deployment tools run to uninstall without a box.
inline constexpr char kQuietUninstallStringValue[] = "QuietUninstallString";
// The switch of an unattended run, as the quiet command writes it.
inline constexpr char kQuietSwitch[] = "/quiet";

// Copies the description file and the running program into the host folder
// under their file names, replacing existing files. The first failed copy's
// result (in use when the file stayed in use through the retries), else
// done; no message is shown.
FileResult copyIntoHostFolder(PlatformServices& platform, const std::string& descriptionPath,
                              const std::string& setupProgramPath, const std::string& hostFolder);

// The command stored as UninstallString:
// "<hostFolder><program file name>" "<firstArgument>" u
std::string uninstallCommand(PlatformServices& platform, const std::string& hostFolder,
                             const std::string& setupProgramPath, const std::string& firstArgument);

// What the uninstall entry of an installation shows; the texts stay the caller's.
struct UninstallEntry {
    std::string_view key;  // the UninstallKey
    std::string_view name;
    std::string_view command;
    std::string_view version;       // General/Version; blank: not written
    std::string_view publisher;     // General/Publisher; blank: not written
    std::string_view hostProgram;   // Tavik's program file, whose icon the entry shows
    std::string_view pluginFolder;  // where the plug-in's files went
    std::uint64_t placedBytes = 0;
};

// Creates or opens the entry and sets DisplayName, UninstallString,
// QuietUninstallString (the command with " /quiet"), DisplayVersion and
// Publisher (deleted when blank), DisplayIcon (Tavik's program),
// InstallLocation, EstimatedSize (KiB, rounded up, at most the largest
// REG_DWORD), InstallDate (today, YYYYMMDD), NoModify and NoRepair (1: the
// program offers neither). Registry failures go unnoticed.
void registerUninstallEntry(PlatformServices& platform, const UninstallEntry& entry);

// True when the plug-in may write its entry: the key is missing, holds no
// subkey and no value, or it is this plug-in's own, its UninstallString
// (of any length) ending with the base name in double quotes and u (in the
// user locale's lower case). False when the key belongs to anything else,
// its command cannot be read or the system cannot tell whether the key is
// there.
bool isEntryFree(PlatformServices& platform, const std::string& uninstallKey,
                 const std::string& firstArgument);

// True when Tavik's folder holds no other plug-in's description file at
// hostCopyPath: no file there, or one whose UninstallKey is this one (in
// the user locale's lower case).
bool isHostCopyFree(PlatformServices& platform, const std::string& hostCopyPath,
                    const std::string& uninstallKey);

// Deletes the entry key; the result is not examined.
void removeUninstallEntry(PlatformServices& platform, const std::string& uninstallKey);

}  // namespace setup
