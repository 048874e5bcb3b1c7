// A typical machine for whole-run tests over MemoryPlatform: Tavik installed
// with its plug-in folder, a data folder, a desktop, and a plug-in source
// folder holding setup.exe, myplugin.inf and the plug-in's files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "memory/memory_platform.h"

namespace setup {

inline constexpr char kWorldHostFolder[] = "C:\\Program Files\\Tavik\\";
inline constexpr char kWorldHostPlugins[] = "C:\\Program Files\\Tavik\\PlugIns\\";
inline constexpr char kWorldDataFolder[] = "C:\\Users\\me\\TavikData";
inline constexpr char kWorldDataPlugins[] = "C:\\Users\\me\\TavikData\\PlugIns\\";
inline constexpr char kWorldDesktop[] = "C:\\Users\\me\\Desktop";
inline constexpr char kWorldSource[] = "D:\\Source\\";
inline constexpr char kWorldDescription[] = "D:\\Source\\myplugin.inf";
inline constexpr char kWorldHostDescription[] = "C:\\Program Files\\Tavik\\myplugin.inf";
inline constexpr char kWorldEntryKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MyPluginKey";
inline constexpr char kWorldHostUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavik";
inline constexpr char kWorldSettingsKey[] = "Software\\Kestrava\\Tavik\\Settings";

// The description file of the sample plug-in: two files, one in a subfolder,
// a readme and one Delete entry.
inline constexpr char kWorldDescriptionText[] =
    "[General]\r\n"
    "Name=My Plugin\r\n"
    "UninstallKey=MyPluginKey\r\n"
    "Readme=readme.txt\r\n"
    "[Files]\r\n"
    "0=myplugin.dll\r\n"
    "1=sub\\data.bin\r\n"
    "[Delete]\r\n"
    "0=myplugin.cfg\r\n";

struct PluginWorld {
    explicit PluginWorld(MemoryPlatform& platform) : platform(platform) {
        platform.setDesktopFolder(std::string(kWorldDesktop));
        platform.addFolder(kWorldDesktop);
        platform.addFile(std::string(kWorldSource) + "setup.exe", "MZ setup");
    }

    // Tavik's uninstall entry (in the registry view a 32-bit Tavik's installer
    // writes it, or the one given) and folder, with or without its plug-in folder.
    PluginWorld& withHost(bool pluginFolder = true, RegistryView view = RegistryView::Default) {
        platform.setRegistryText(RegistryRoot::LocalMachine, kWorldHostUninstallKey,
                                 "UninstallString", std::string(kWorldHostFolder) + "unins000.exe",
                                 true, view);
        // Windows has the Uninstall key in both views, whoever installed what.
        platform.addRegistryKey(RegistryRoot::LocalMachine,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        platform.addFile(std::string(kWorldHostFolder) + "tavik.exe", "MZ tavik");
        if (pluginFolder) platform.addFolder(kWorldHostPlugins);
        return *this;
    }

    // Tavik's DataDir setting, with or without its plug-in folder.
    PluginWorld& withDataFolder(bool pluginFolder = true) {
        platform.setRegistryText(RegistryRoot::CurrentUser, kWorldSettingsKey, "DataDir",
                                 kWorldDataFolder);
        platform.addFolder(kWorldDataFolder);
        if (pluginFolder) platform.addFolder(kWorldDataPlugins);
        return *this;
    }

    // The plug-in's description file and its files in the source folder.
    PluginWorld& withPlugin(const std::string& description = kWorldDescriptionText) {
        platform.addFile(kWorldDescription, description);
        for (const auto& [name, contents] : pluginFiles()) {
            platform.addFile(kWorldSource + name, contents);
        }
        return *this;
    }

    // Starts the program as the plug-in maker's shortcut or the uninstall
    // entry would: the program at path, with the arguments.
    PluginWorld& startedAs(const std::string& programPath, const std::string& arguments) {
        platform.setOwnPath(programPath);
        platform.setCommandLine("\"" + programPath + "\" " + arguments);
        return *this;
    }

    PluginWorld& startedForInstall() {
        return startedAs(std::string(kWorldSource) + "setup.exe", "myplugin");
    }

    static std::vector<std::pair<std::string, std::string>> pluginFiles() {
        return {{"myplugin.dll", "plug-in code"},
                {"sub\\data.bin", "plug-in data"},
                {"readme.txt", "read me"}};
    }

    MemoryPlatform& platform;
};

}  // namespace setup
