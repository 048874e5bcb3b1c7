// The start-up of setup.exe, which is linked without the C run-time start-up
// code (see product_runtime.cpp): the process entry calls programMain and
// ends the process with its result.
#pragma once

// The program's whole run; its result is the process's exit code. Defined
// by the program (driver/main.cpp for setup.exe).
unsigned programMain();
