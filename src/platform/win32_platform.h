// PlatformServices over the real Win32 functions, each operation the calls
// its contract in platform_services.h names. Windows only.
#pragma once

#include "platform/platform_services.h"

namespace setup {

// Makes the process's PlatformServices.
PlatformServices& win32Platform();

// Runs `run` over a PlatformServices made for this call alone and returns
// its result. setup.exe's entry uses it: an object on the stack rather than
// one with static storage (cmake/README-size.md).
unsigned runOverWin32Platform(unsigned (*run)(PlatformServices&));

// From now on DLLs named without a path load from System32 only, never from
// the program's folder (where a downloaded setup.exe may sit next to planted
// DLLs). Does nothing on systems without SetDefaultDllDirectories.
void loadDllsFromSystem32Only();

}  // namespace setup
