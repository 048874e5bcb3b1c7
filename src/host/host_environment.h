// Where Tavik and its data are, whether it runs, and which of its "PlugIns"
// folders receives the plug-in. Asks the user through the catalogue; never
// touches files.
#pragma once

#include <optional>
#include <string>

#include "common/run_outcome.h"
#include "common/uninstall_root.h"
#include "description/description_file.h"
#include "messages/messages.h"
#include "platform/platform_services.h"

namespace setup {

inline constexpr char kHostUninstallKey[] = SETUP_UNINSTALL_ROOT "\\Tavik";
inline constexpr char kHostSettingsKey[] = "Software\\Kestrava\\Tavik\\Settings";
inline constexpr char kHostDataFolderValue[] = "DataDir";  // in kHostSettingsKey
// Tavik's program in its folder, started after an installation.
inline constexpr char kHostProgram[] = "tavik.exe";
inline constexpr char kHostWindowClass[] = "Corvel2MainFrame";
inline constexpr char kPluginFolderName[] = "PlugIns";

struct HostFolderLookup {
    // The host folder with its trailing delimiter, when found.
    std::optional<std::string> folder;
    // When found: the file-name part of the program Tavik's UninstallString
    // runs (arguments of an unquoted command included).
    std::string uninstaller;
    // When not found: the answer to MsgHostNotInstalled.
    Button answer = Button::None;
};

// Tavik's UninstallString: from the program's own registry view, else from
// the 64-bit view (a 64-bit Tavik on 64-bit Windows); a REG_EXPAND_SZ value
// expanded, %ProgramFiles% of the 64-bit view as the 64-bit Program Files;
// nothing when neither view holds it readably or the expansion fails.
std::optional<std::string> readHostUninstallString(PlatformServices& platform);
// A value read from the view as that read takes it: REG_SZ literally,
// REG_EXPAND_SZ expanded; nothing when the expansion fails.
std::optional<std::string> uninstallStringOf(PlatformServices& platform, RegistryText value,
                                             RegistryView view);

// The folder part of Tavik's own UninstallString (of the quoted program path
// when the value starts with a quote) as its full path (as written when it
// has none), with its trailing delimiter; nothing when the value cannot be
// read or its folder is not absolute. Asks nobody.
std::optional<std::string> readHostFolder(PlatformServices& platform);

// readHostFolder; when it finds nothing, shows MsgHostNotInstalled and
// returns not found with the answer.
HostFolderLookup findHostFolder(PlatformServices& platform, const Dialogs& dialogs);

// The user a run installs for, whose settings and Desktop it takes.
enum class PluginUser {
    ProcessAccount,    // the account the process runs as (HKEY_CURRENT_USER)
    OtherDesktopUser,  // the desktop's user, another account (HKEY_USERS\<sid>)
    NoUser,            // none: an unattended run with no one at a desktop
};

struct RunUser {
    PluginUser who = PluginUser::ProcessAccount;
    std::string sid;  // OtherDesktopUser: the user's SID
};

// The user the plug-in is for: the desktop's user when another account than
// the process's owns the desktop (a standard user who typed an
// administrator's password); no user in an unattended run without a desktop
// by a service account (SYSTEM, as deployment agents run), whose own
// settings are no one's; the process's account otherwise, and whenever the
// system cannot tell, as a run always took it.
RunUser findRunUser(PlatformServices& platform, bool unattended);

// The user's DataDir setting for Tavik, trimmed, as its full path with a
// trailing delimiter; empty when it cannot be read, is not an absolute path
// or has no full path, and for no user (Tavik's own folder alone then).
std::string findDataFolder(PlatformServices& platform, const RunUser& user = {});

// The "PlugIns" folder inside the folder, with its trailing delimiter.
std::string pluginFolderIn(PlatformServices& platform, const std::string& folder);
// The plug-in folder inside a data folder; empty for an empty data folder.
std::string dataPluginFolderOf(PlatformServices& platform, const std::string& dataFolder);

// Closes a running Tavik on the user's word and waits until it is gone:
// Done when it is gone or was not running. Declined (stop) when the user
// declines, HostWontQuit (stop) when Tavik does not close (after
// MsgHostWontQuit).
RunOutcome closeRunningHost(PlatformServices& platform, const Dialogs& dialogs);

// True when the description file's first Files entry exists in the folder
// and is an entry the copy engine would place there.
bool isInstalledIn(PlatformServices& platform, DescriptionFile& description,
                   const std::string& folder);

// The folder choice and the folders it was made from.
struct FolderChoice {
    // The folder to install into; nothing when no plug-in folder exists.
    std::optional<std::string> target;
    std::string hostPluginFolder;
    std::string dataPluginFolder;         // empty without a data folder
    bool dataPluginFolderUsable = false;  // it exists as a folder
};

// Chooses the plug-in folder of the host in hostFolder (with its delimiter)
// or of the user's data folder for the plug-in of the description file. Shows
// MsgAlreadyInstalled (with the plug-in's name) or MsgChooseFolder as the
// situation asks.
FolderChoice chooseTargetFolder(PlatformServices& platform, const Dialogs& dialogs,
                                const std::string& hostFolder, DescriptionFile& description,
                                const std::string& pluginName, const RunUser& user = {});

}  // namespace setup
