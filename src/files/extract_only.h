// Extract-only mode: the plug-in's files copied into a new folder on the
// user's desktop, named after the plug-in's base name, which is then opened.
// Nothing is registered and the host is not touched.
#pragma once

#include <string>

#include "description/description_file.h"
#include "messages/messages.h"
#include "platform/platform_services.h"

namespace setup {

// Copies the plug-in into desktop folder + baseName + "\" (baseName: the
// description file's name without ".inf") and opens that folder. Shows
// MsgDesktopFolderFailed when the folder cannot be created or the base name
// leads out of the desktop, or the copy engine's message. Without
// writeRecords (an uninstall run's extraction) it writes no removal records.
// The desktop is findDesktopFolder's, of the desktop's user when told.
void extractOnly(PlatformServices& platform, const Dialogs& dialogs, const std::string& baseName,
                 bool writeRecords, DescriptionFile& description, const std::string& readme,
                 bool desktopUsers = false);

// The user's desktop folder, trimmed, with a trailing delimiter; empty when
// the system cannot give it. With desktopUsers, the Desktop of the user who
// owns the desktop (another account than the process's), or the process's
// own when hers cannot be found, as an extraction always went there.
std::string findDesktopFolder(PlatformServices& platform, bool desktopUsers = false);

}  // namespace setup
