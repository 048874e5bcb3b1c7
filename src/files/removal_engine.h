// The removal engine: deletes every file the description file's DelFiles
// list records, the folders that leaves empty, and then the description
// file itself. Shows no message of its own.
//
// It trusts no record: the description file may come from read-only media
// or another installation, so only files strictly inside a folder named
// PlugIns are ever deleted, and no folder named PlugIns is ever removed.
#pragma once

#include <string>

#include "platform/platform_services.h"

namespace setup {

// Deletes the recorded files in key order, each by its normalized full path,
// trying each deleted file's own folder once unless that folder is named
// PlugIns, then the description file. A record is passed over like a missing
// file when it is longer than any ANSI path, holds a wildcard, cannot be
// normalized or does not lie strictly inside a folder named PlugIns.
// False when a file that exists cannot be deleted (the rest is left alone)
// or the description file cannot be deleted.
bool removeRecordedFiles(PlatformServices& platform, const std::string& descriptionPath);

}  // namespace setup
