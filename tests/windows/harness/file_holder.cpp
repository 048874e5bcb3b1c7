// A program that holds a file open for a while, as a virus scanner or an
// indexer does with a file just written: it opens the file without sharing,
// then opens a hidden window of the class "TavikFileHolder" (the box driver's
// start waits for it, so the file is held before the next step runs), lets
// go after the given milliseconds and ends.
//
// Usage: file_holder.exe PATH MILLISECONDS
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TavikFileHolder";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("TavikFileHolder", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    CloseHandle(file);
    if (window) DestroyWindow(window);
    return 0;
}
