// Where Tavik and its data are, whether it runs, and which of its "PlugIns"
// folders receives the plug-in. Asks the user through the catalogue; never
// touches files.
#pragma once

#include <optional>
#include <string>

#include "description/description_file.h"
#include "driver/setup_context.h"

namespace setup {

inline constexpr char kHostUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavik";
inline constexpr char kHostSettingsKey[] = "Software\\Kestrava\\Tavik\\Settings";
inline constexpr char kHostWindowClass[] = "Corvel2MainFrame";
inline constexpr char kPluginFolderName[] = "PlugIns";

struct HostFolderLookup {
    // The host folder with its trailing delimiter, when found.
    std::optional<std::string> folder;
    // When not found: the answer to MsgHostNotInstalled.
    Button answer = Button::None;
};

// Tavik's UninstallString as stored: from the program's own registry view,
// else from the 64-bit view (a 64-bit Tavik on 64-bit Windows); nothing when
// neither view holds it readably.
std::optional<std::string> readHostUninstallString(PlatformServices& platform);

// The folder part of Tavik's own UninstallString (of the quoted program path
// when the value starts with a quote). When the value cannot be read or its
// folder is not absolute, shows MsgHostNotInstalled and returns not found
// with the answer.
HostFolderLookup findHostFolder(PlatformServices& platform, const SetupContext& context);

// Tavik's DataDir setting, trimmed, with a trailing delimiter; empty when it
// cannot be read or is not an absolute path.
std::string findDataFolder(PlatformServices& platform);

// The "PlugIns" folder inside the folder, with its trailing delimiter.
std::string pluginFolderIn(PlatformServices& platform, const std::string& folder);
// The plug-in folder inside a data folder; empty for an empty data folder.
std::string dataPluginFolderOf(PlatformServices& platform, const std::string& dataFolder);

// Closes a running Tavik on the user's word and waits until it is gone.
// False (stop) when the user declines or Tavik does not close (after
// MsgHostWontQuit).
bool closeRunningHost(PlatformServices& platform, const SetupContext& context);

// True when the description file's first Files entry exists in the folder
// and is an entry the copy engine would place there.
bool isInstalledIn(PlatformServices& platform, DescriptionFile& description,
                   const std::string& folder);

// Fills the context's plug-in folders and returns the folder to install
// into, or nothing when no plug-in folder exists. Shows MsgAlreadyInstalled
// or MsgChooseFolder as the situation asks.
std::optional<std::string> chooseTargetFolder(PlatformServices& platform, SetupContext& context);

}  // namespace setup
