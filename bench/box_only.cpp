// The start-up reference of the benchmark: a program that only shows one
// message box, of the same caption, text and kind as setup.exe's abort box
// (error icon, OK), and ends when it is answered.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "Abort to setup...", "Tavik Plug-In Setup", MB_OK | MB_ICONHAND);
    return 0;
}
