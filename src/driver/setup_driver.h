// The run of the setup program: start-up, dispatch to install, uninstall or
// extract-only, and the two sequences. One call is one run.
#pragma once

#include "platform/platform_services.h"

namespace setup {

// Runs the setup action that the command line and the description file ask
// for; returns the exit code (always 0).
unsigned runSetup(PlatformServices& platform);

}  // namespace setup
