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

    std::string firstArgument;
    std::string secondArgument;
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
