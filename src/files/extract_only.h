// Extract-only mode: the plug-in's files copied into a new folder on the
// user's desktop, named after the plug-in's base name, which is then opened.
// Nothing is registered and the host is not touched.
#pragma once

#include <string>

#include "driver/setup_context.h"

namespace setup {

// Copies the plug-in into desktop folder + firstArgument + "\" and opens that
// folder. Shows MsgDesktopFolderFailed when the folder cannot be created or
// the base name leads out of the desktop, or the copy engine's message. An
// uninstall run's extraction writes no removal records.
void extractOnly(PlatformServices& platform, const SetupContext& context,
                 const std::string& descriptionPath, const std::string& readme);

// The user's desktop folder, trimmed, with a trailing delimiter; empty when
// the system cannot give it.
std::string findDesktopFolder(PlatformServices& platform);

}  // namespace setup
