// The program's run on Windows: makes the process-wide decisions, hands the
// real platform to the driver and gives back the driver's exit code. The
// process entry that calls it and ends the process is in
// platform/product_runtime.cpp.
#include "driver/setup_driver.h"
#include "platform/product_runtime.h"
#include "platform/win32_platform.h"

unsigned programMain() {
    // Before any DLL is loaded on demand (the shell's, the message box's).
    setup::loadDllsFromSystem32Only();
    return setup::runOverWin32Platform(setup::runSetup);
}
