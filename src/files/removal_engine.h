// The removal engine: deletes every file the description file's DelFiles
// list records, the folders that leaves empty, and then the description
// file itself. Shows no message of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/platform_services.h"

namespace setup {

// Deletes the recorded files in key order, trying each deleted file's own
// folder once unless it is one of keptFolders, then the description file.
// A record longer than any ANSI path is passed over like a missing file.
// False when a file that exists cannot be deleted (the rest is left alone)
// or the description file cannot be deleted.
bool removeRecordedFiles(PlatformServices& platform, const std::string& descriptionPath,
                         const std::vector<std::string>& keptFolders);

}  // namespace setup
