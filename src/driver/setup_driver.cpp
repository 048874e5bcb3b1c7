#include "driver/setup_driver.h"

namespace setup {

unsigned runSetup(PlatformServices&) { return 0; }

}  // namespace setup
