// Where Windows keeps the uninstall entries of installed programs, under
// HKEY_LOCAL_MACHINE: Tavik's entry and the plug-in's own stand there and
// name their uninstall command in the same value. Names only.
#pragma once

// A macro, so that a key below the root is written as one text.
#define SETUP_UNINSTALL_ROOT "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

namespace setup {

inline constexpr char kUninstallRoot[] = SETUP_UNINSTALL_ROOT;
inline constexpr char kUninstallStringValue[] = "UninstallString";

}  // namespace setup
