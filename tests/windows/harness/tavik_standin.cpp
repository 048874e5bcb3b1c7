// A stand-in for Tavik, built as tavik.exe: a hidden top-level window of the
// class "Corvel2MainFrame" that answers the close request as told. Every start
// and close request is appended to %TAVIK_HARNESS_LOGS%\tavik.log (or to
// tavik.log beside the program when the variable is unset), one line each.
//
// Usage: tavik.exe                  record the start and end at once
//        tavik.exe --close=now      run; close at once on WM_SYSCOMMAND/SC_CLOSE
//        tavik.exe --close=MS       run; close MS milliseconds after the request
//        tavik.exe --close=never    run; ignore the request
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness_log.h"

namespace {

int closeDelay = 0;  // -1: never
const UINT_PTR kCloseTimer = 1;

void log(const std::string& line) { harness::appendLog("tavik.log", line); }

LRESULT CALLBACK frame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                log("close-request");
                if (closeDelay == 0)
                    DestroyWindow(window);
                else if (closeDelay > 0)
                    SetTimer(window, kCloseTimer, closeDelay, nullptr);
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kCloseTimer) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            log("closed");
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    log("start " + arguments);
    if (argc < 2) return 0;
    const char* mode = argv[1];
    if (std::strncmp(mode, "--close=", 8) != 0) return 2;
    mode += 8;
    closeDelay = std::strcmp(mode, "never") == 0 ? -1
                 : std::strcmp(mode, "now") == 0 ? 0
                                                 : std::atoi(mode);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = frame;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Corvel2MainFrame";
    RegisterClassA(&windowClass);
    if (!CreateWindowA("Corvel2MainFrame", "Tavik", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                       nullptr, windowClass.hInstance, nullptr))
        return 3;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
