// The run-wide record of one setup run: what start-up found out and what the
// install sequence decides. Plain data; the procedures that fill it live with
// their steps.
#pragma once

#include <string>
#include <vector>

#include "messages/messages.h"

namespace setup {

// The removal records a run has written, in key order: paths[k] went under
// DelFiles key k. The next free key is their number.
struct RemovalRecords {
    std::vector<std::string> paths;
    // Some record could not be written into the description file.
    bool writeFailed = false;
    // False: the records are only kept here, nothing is written into the
    // description file.
    bool intoFile = true;

    unsigned counter() const { return static_cast<unsigned>(paths.size()); }
};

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
    std::string hostPluginFolder;
    std::string targetFolder;
    std::string dataPluginFolder;
    bool dataPluginFolderUsable = false;

    RemovalRecords removalRecords;
};

}  // namespace setup
