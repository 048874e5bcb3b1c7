// The program's entry on Windows: makes the process-wide decisions, hands the
// real platform to the driver and ends the process with the driver's exit code.
#include "driver/setup_driver.h"
#include "platform/win32_platform.h"

int main() {
    // Before any DLL is loaded on demand (the shell's, the message box's).
    setup::loadDllsFromSystem32Only();
    setup::PlatformServices& platform = setup::win32Platform();
    platform.endProcess(setup::runSetup(platform));
    return 0;
}
