// dll_probe.dll: an empty DLL placed beside platform_tests.exe, to see from
// where the process may load DLLs.
#include <windows.h>

extern "C" __declspec(dllexport) int dllProbe() { return 1; }
