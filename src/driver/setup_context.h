// The driver's record of one setup run: what start-up found out. Plain
// data, filled by start-up; the install sequence keeps what it placed in a
// local of its own, and the parts below the driver get only the values they use.
#pragma once

#include <string>

namespace setup {

struct SetupContext {
    std::string languageAbbreviation;
    bool isJapanese = false;
    // Started with /quiet: no box, each question takes its unattended answer.
    bool unattended = false;

    // The plug-in's base name from the command line, or empty.
    std::string baseName;
    // The second argument: kUninstallRun when started as the uninstall
    // entry's command. Tested as text where it is used; a flag set once
    // would save 64 bytes of code, left for a change meant to alter setup.exe.
    std::string runMode;
    std::string setupProgramPath;

    std::string descriptionPath;
    std::string pluginName;
    std::string uninstallKey;
    std::string readme;

    std::string hostFolder;
    // The file name of the program Tavik's own uninstall entry runs.
    std::string hostUninstaller;
};

}  // namespace setup
