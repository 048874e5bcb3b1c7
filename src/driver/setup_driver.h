// The run of the setup program: start-up, dispatch to install, uninstall or
// extract-only, and the two sequences. One call of runSetup is one run.
#pragma once

#include <string>

#include "common/run_outcome.h"
#include "description/description_file.h"
#include "driver/setup_context.h"
#include "platform/platform_services.h"

namespace setup {

// Runs the setup action that the command line and the description file ask
// for; returns the exit code: 0 for an interactive run, the code of its
// outcome (run_outcome.h) for an unattended one. After abortSetup the
// platform's process end has been called, with that same code, and nothing
// more is done.
unsigned runSetup(PlatformServices& platform);

// The readme: ReadmeXXX for the language XXX when not blank, else Readme.
std::string chooseReadme(DescriptionFile& description, const std::string& languageAbbreviation);

// The install sequence, once start-up found the host folder; how it ended.
RunOutcome runInstall(PlatformServices& platform, const SetupContext& context,
                      DescriptionFile& description);

// The uninstall sequence, once start-up found the host folder; how it ended.
RunOutcome runUninstall(PlatformServices& platform, const SetupContext& context,
                        DescriptionFile& description);

}  // namespace setup
