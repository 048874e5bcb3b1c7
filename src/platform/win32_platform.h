// PlatformServices over the real Win32 functions (ANSI forms). Windows only.
#pragma once

#include "platform/platform_services.h"

namespace setup {

// Makes the process's PlatformServices. Each operation wraps one call and only
// translates its result.
PlatformServices& win32Platform();

}  // namespace setup
