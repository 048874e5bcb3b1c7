// The driver's record of one setup run: what start-up found out and the
// install run's removal records. Plain data, filled by the driver's steps;
// the parts below the driver get only the values they use.
#pragma once

#include <string>

#include "files/removal_records.h"

namespace setup {

struct SetupContext {
    std::string languageAbbreviation;
    bool isJapanese = false;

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

    RemovalRecords removalRecords;
};

}  // namespace setup
