// The box driver of the harness: runs one scenario plan inside the Wine prefix.
// It prepares the registry and held files, starts background programs (the
// stand-in Tavik), runs setup.exe steps and answers each of their message
// boxes as planned, and dumps registry keys. It records what it saw; it does
// not judge: the Python runner compares the record with the scenario.
//
// Usage: box_driver.exe PLAN RESULT
// Plan lines (strings hex-encoded bytes, "-" for empty; roots HKLM, HKCU, or
// HKLM64 for HKLM in the 64-bit view; this 32-bit program's HKLM\Software is
// the 32-bit view that setup.exe sees too):
//   regdel ROOT KEY              delete the key and its subkeys
//   regset ROOT KEY NAME DATA    REG_SZ with its terminating zero
//   regexpand ROOT KEY NAME DATA REG_EXPAND_SZ with its terminating zero
//   regsetw ROOT KEY NAME DATA   REG_SZ through RegSetValueExW, all three in
//                                UTF-8 (a text the ANSI code page cannot hold)
//   regkey ROOT KEY              create the key, with no value
//   hold PATH / release PATH     open a file with share mode 0 / close it
//   start CMDLINE CLASS          start a program, wait for a window of CLASS
//   run TIMEOUT_MS CMDLINE CWD   run setup and answer its boxes with the
//   press ID                       press lines that follow, in order (-1: a
//                                  person answers), then
//   end                            end
//   runreg TIMEOUT_MS ROOT KEY NAME CWD   as run, command line read from the registry
//   runw TIMEOUT_MS CMDLINE CWD  as run, both strings in UTF-8 (folders the
//                                ANSI code page cannot name)
//   dumpreg ROOT KEY             record the key's values
//   shots FOLDER                 from here on save a picture of each box in
//                                FOLDER (ends with a backslash), see saveShot
// Result lines: see record* below; every string hex-encoded.
// windows.h first: tlhelp32.h needs its declarations.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plan_lines.h"

namespace {

using harness::hex;
using harness::unhex;

FILE* result = nullptr;
// Where pictures of the boxes go (a folder path ending in a backslash), or
// empty: none are taken. Set by the plan's "shots" line.
std::string shotFolder;

void record(const std::string& line) {
    std::fprintf(result, "%s\n", line.c_str());
    std::fflush(result);
}

HKEY rootOf(const std::string& name) {
    return name == "HKLM" || name == "HKLM64" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The access flag that picks the root's registry view.
REGSAM viewOf(const std::string& name) { return name == "HKLM64" ? KEY_WOW64_64KEY : 0; }

// Deletes the key with its subkeys and values in the root's view.
void deleteTree(const std::string& root, const std::string& key) {
    HKEY handle;
    if (RegOpenKeyExA(rootOf(root), key.c_str(), 0, KEY_ALL_ACCESS | viewOf(root), &handle) !=
        ERROR_SUCCESS)
        return;
    RegDeleteTreeA(handle, nullptr);
    RegCloseKey(handle);
    RegDeleteKeyExA(rootOf(root), key.c_str(), viewOf(root), 0);
}

std::string windowText(HWND window) {
    char buffer[4096] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::string className(HWND window) {
    char buffer[256] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

struct BoxSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findBoxOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window) && className(window) == "#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct ButtonInfo {
    int id;
    std::string text;
    bool isDefault;
    HWND window;
};

BOOL CALLBACK collectButton(HWND window, LPARAM parameter) {
    auto* buttons = reinterpret_cast<std::vector<ButtonInfo>*>(parameter);
    if (className(window) == "Button") {
        LONG style = GetWindowLongA(window, GWL_STYLE);
        buttons->push_back(
            {GetDlgCtrlID(window), windowText(window), (style & 0x0F) == BS_DEFPUSHBUTTON, window});
    }
    return TRUE;
}

// Tells the box's icon by its pixels: the icon control's screen area compared
// with each system icon drawn here on the box's background.
std::string iconOf(HWND box) {
    HWND control = GetDlgItem(box, 0x0440);  // stc1, the icon of a message box
    if (!control) return "none";
    RECT area;
    GetWindowRect(control, &area);
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return "none";
    struct Candidate {
        const char* name;
        LPCSTR id;
    } candidates[] = {{"error", IDI_HAND},
                      {"question", IDI_QUESTION},
                      {"warning", IDI_EXCLAMATION},
                      {"information", IDI_ASTERISK}};
    HDC screen = GetDC(nullptr);
    HDC shot = CreateCompatibleDC(screen);
    HDC drawn = CreateCompatibleDC(screen);
    HBITMAP shotBits = CreateCompatibleBitmap(screen, width, height);
    HBITMAP drawnBits = CreateCompatibleBitmap(screen, width, height);
    SelectObject(shot, shotBits);
    SelectObject(drawn, drawnBits);
    std::string name = "unknown";
    for (int attempt = 0; attempt < 20 && name == "unknown"; ++attempt) {
        BitBlt(shot, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        COLORREF background = GetPixel(shot, 0, 0);
        for (const Candidate& candidate : candidates) {
            HBRUSH brush = CreateSolidBrush(background);
            RECT all = {0, 0, width, height};
            FillRect(drawn, &all, brush);
            DeleteObject(brush);
            DrawIconEx(drawn, 0, 0, LoadIconA(nullptr, candidate.id), 0, 0, 0, nullptr,
                       DI_NORMAL | DI_DEFAULTSIZE);
            bool same = true;
            for (int y = 0; y < height && same; ++y)
                for (int x = 0; x < width && same; ++x)
                    same = GetPixel(shot, x, y) == GetPixel(drawn, x, y);
            if (same) {
                name = candidate.name;
                break;
            }
        }
        if (name == "unknown") Sleep(50);
    }
    DeleteDC(shot);
    DeleteDC(drawn);
    DeleteObject(shotBits);
    DeleteObject(drawnBits);
    ReleaseDC(nullptr, screen);
    return name;
}

// Saves the box as it is on the screen, caption and frame included, as a
// 24-bit BMP file <shotFolder><step>-<index>.bmp and records its size.
void saveShot(HWND box, int step, int index) {
    RECT area;
    if (!GetWindowRect(box, &area)) return record("error shot " + std::to_string(index));
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC shot = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(shot, bits);
    BitBlt(shot, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(shot, old);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up rows, as BMP files keep them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<char> pixels(rowBytes * height);
    GetDIBits(shot, bits, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
              DIB_RGB_COLORS);
    DeleteObject(bits);
    DeleteDC(shot);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    const std::string path =
        shotFolder + std::to_string(step) + "-" + std::to_string(index) + ".bmp";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return record("error shot " + hex(path));
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
    record("shot " + std::to_string(step) + " " + std::to_string(index) + " " +
           std::to_string(width) + " " + std::to_string(height) + " " + hex(path));
}

// Whether the box's title bar is drawn as the active window's, read from the
// screen: a pixel of the caption right of its text is nearer the active
// caption's colours than the inactive one's. (Wine's GetWindowInfo answers
// this for the caller's own thread only.)
bool captionDrawnActive(HWND box) {
    RECT area;
    if (!GetWindowRect(box, &area)) return false;
    const int frame = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
    const int x = area.right - frame - 4 * GetSystemMetrics(SM_CXSIZE);
    const int y = area.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    HDC screen = GetDC(nullptr);
    const COLORREF shown = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    // The caption's colour there: a blend of its two gradient colours.
    const double at = static_cast<double>(x - area.left) / (area.right - area.left);
    const auto distance = [&](int first, int second) {
        const COLORREF a = GetSysColor(first), b = GetSysColor(second);
        double sum = 0;
        for (int shift : {0, 8, 16}) {
            const double want = ((a >> shift) & 0xFF) * (1 - at) + ((b >> shift) & 0xFF) * at;
            const double got = (shown >> shift) & 0xFF;
            sum += (want - got) * (want - got);
        }
        return sum;
    };
    return distance(COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION) <
           distance(COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION);
}

// Records one box and presses `answer` (0: the box's default button; -1: none,
// a person answers it).
// Returns false when the box did not close.
bool answerBox(HWND box, int step, int index, int answer) {
    Sleep(100);  // let the box paint before its icon is read
    std::vector<ButtonInfo> buttons;
    EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&buttons));
    std::string line = "box " + std::to_string(step) + " " + std::to_string(index) + " " +
                       hex(windowText(box)) + " ";
    char text[4096] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    line += hex(text) + " " + iconOf(box) + " ";
    std::string buttonList;
    for (const ButtonInfo& button : buttons)
        buttonList += (buttonList.empty() ? "" : ",") + std::to_string(button.id) +
                      (button.isDefault ? "*" : "") + ":" + hex(button.text);
    line += buttonList.empty() ? "-" : buttonList;
    // Whether the box is the foreground window, not behind another.
    line += GetForegroundWindow() == box ? " front" : " behind";
    record(line);
    if (!shotFolder.empty()) {
        // Wine draws a process's first window with an inactive title bar
        // even when it is the foreground window (the box's own request for
        // the foreground does not change that there): it is activated anew,
        // as it is on Windows, so that the picture shows what users see.
        for (int tries = 0; tries < 20 && !captionDrawnActive(box); ++tries) {
            SetForegroundWindow(GetDesktopWindow());
            SetForegroundWindow(box);
            Sleep(100);
        }
        saveShot(box, step, index);
    }

    if (answer < 0) {  // a person answers: wait until the box is gone
        while (IsWindow(box) && IsWindowVisible(box)) Sleep(50);
        record("closed " + std::to_string(step) + " " + std::to_string(index));
        return true;
    }
    const ButtonInfo* chosen = nullptr;
    for (const ButtonInfo& button : buttons)
        if (answer ? button.id == answer : button.isDefault) chosen = &button;
    if (!chosen && !buttons.empty()) chosen = &buttons.front();
    if (!chosen) {
        PostMessageA(box, WM_CLOSE, 0, 0);
        record("pressed " + std::to_string(step) + " " + std::to_string(index) + " none");
    } else {
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(chosen->id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(chosen->window));
        record("pressed " + std::to_string(step) + " " + std::to_string(index) + " " +
               std::to_string(chosen->id));
    }
    for (int wait = 0; wait < 100; ++wait) {
        if (!IsWindow(box) || !IsWindowVisible(box)) return true;
        Sleep(50);
    }
    record("stuck " + std::to_string(step) + " " + std::to_string(index));
    return false;
}

// Runs one setup step: starts it, answers its boxes, records the exit code.
std::wstring fromUtf8(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

void runStep(int step, DWORD timeout, const std::string& commandLine, const std::string& folder,
             const std::vector<int>& answers, bool utf8 = false) {
    record("cmdline " + std::to_string(step) + " " + hex(commandLine));
    PROCESS_INFORMATION process = {};
    bool created = false;
    if (utf8) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring mutableLine = fromUtf8(commandLine);
        const std::wstring wideFolder = fromUtf8(folder);
        created =
            CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                           folder.empty() ? nullptr : wideFolder.c_str(), &startup, &process) != 0;
    } else {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string mutableLine = commandLine;
        created =
            CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &startup, &process) != 0;
    }
    if (!created) {
        record("nostart " + std::to_string(step) + " " + std::to_string(GetLastError()));
        return;
    }
    DWORD started = GetTickCount();
    int index = 0;
    bool finished = false;
    while (GetTickCount() - started < timeout) {
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
            finished = true;
            break;
        }
        BoxSearch search = {process.dwProcessId, nullptr};
        EnumWindows(findBoxOf, reinterpret_cast<LPARAM>(&search));
        if (!search.found) continue;
        // Past the planned answers the default button is pressed, or, when the
        // plan ends with a person answering, the person answers every box.
        int answer = index < static_cast<int>(answers.size()) ? answers[index]
                     : !answers.empty() && answers.back() < 0 ? -1
                                                              : 0;
        if (!answerBox(search.found, step, index, answer)) break;
        ++index;
    }
    if (!finished) {
        record("timeout " + std::to_string(step));
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        record("exit " + std::to_string(step) + " " + std::to_string(code) + " " +
               std::to_string(GetTickCount() - started));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

std::string readRegistryText(const std::string& root, const std::string& key,
                             const std::string& name) {
    HKEY handle;
    if (RegOpenKeyExA(rootOf(root), key.c_str(), 0, KEY_READ | viewOf(root), &handle) !=
        ERROR_SUCCESS)
        return "";
    char data[2048] = {};
    DWORD size = sizeof data - 1, type = 0;
    LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::string(data) : "";
}

void dumpKey(const std::string& root, const std::string& key) {
    HKEY handle;
    if (RegOpenKeyExA(rootOf(root), key.c_str(), 0, KEY_READ | viewOf(root), &handle) !=
        ERROR_SUCCESS) {
        record("regabsent " + root + " " + hex(key));
        return;
    }
    record("regkey " + root + " " + hex(key));
    for (DWORD index = 0;; ++index) {
        char name[1024];
        BYTE data[8192];
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        if (RegEnumValueA(handle, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS)
            break;
        record("regval " + root + " " + hex(key) + " " + hex(std::string(name, nameSize)) + " " +
               std::to_string(type) + " " +
               hex(std::string(reinterpret_cast<char*>(data), dataSize)));
    }
    RegCloseKey(handle);
}

// Waits (up to 10 s) until no program that setup may have started is still
// running, so that their logs are complete when the runner reads them.
void settle() {
    const char* names[] = {"setup.exe", "tavik.exe", "shell_recorder.exe"};
    for (int wait = 0; wait < 200; ++wait) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        bool busy = false;
        for (BOOL more = Process32First(snapshot, &entry); more && !busy;
             more = Process32Next(snapshot, &entry))
            for (const char* name : names) busy = busy || lstrcmpiA(entry.szExeFile, name) == 0;
        CloseHandle(snapshot);
        if (!busy) return;
        Sleep(50);
    }
    record("error unsettled");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: box_driver PLAN RESULT\n");
        return 2;
    }
    FILE* plan = std::fopen(argv[1], "rb");
    result = std::fopen(argv[2], "wb");
    if (!plan || !result) return 2;

    std::vector<std::pair<std::string, HANDLE>> held;
    std::vector<HANDLE> background;
    const std::vector<std::vector<std::string>> lines = harness::readPlan(plan);

    int step = 0;
    for (size_t at = 0; at < lines.size(); ++at) {
        const std::vector<std::string>& w = lines[at];
        const std::string& verb = w[0];
        if (verb == "regdel" && w.size() == 3) {
            deleteTree(w[1], unhex(w[2]));
        } else if ((verb == "regset" || verb == "regexpand") && w.size() == 5) {
            HKEY key;
            std::string data = unhex(w[4]);
            if (RegCreateKeyExA(rootOf(w[1]), unhex(w[2]).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | viewOf(w[1]), nullptr, &key,
                                nullptr) == ERROR_SUCCESS) {
                RegSetValueExA(key, unhex(w[3]).c_str(), 0,
                               verb == "regexpand" ? REG_EXPAND_SZ : REG_SZ,
                               reinterpret_cast<const BYTE*>(data.c_str()), data.size() + 1);
                RegCloseKey(key);
            } else {
                record("error regset " + w[2]);
            }
        } else if (verb == "regsetw" && w.size() == 5) {
            HKEY key;
            const std::wstring data = fromUtf8(unhex(w[4]));
            if (RegCreateKeyExW(rootOf(w[1]), fromUtf8(unhex(w[2])).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | viewOf(w[1]), nullptr, &key,
                                nullptr) == ERROR_SUCCESS) {
                RegSetValueExW(key, fromUtf8(unhex(w[3])).c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
                RegCloseKey(key);
            } else {
                record("error regset " + w[2]);
            }
        } else if (verb == "regkey" && w.size() == 3) {
            HKEY key;
            if (RegCreateKeyExA(rootOf(w[1]), unhex(w[2]).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | viewOf(w[1]), nullptr, &key,
                                nullptr) == ERROR_SUCCESS) {
                RegCloseKey(key);
            } else {
                record("error regkey " + w[2]);
            }
        } else if (verb == "hold" && w.size() == 2) {
            HANDLE file = CreateFileA(unhex(w[1]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                record("error hold " + w[1]);
            else
                held.push_back({w[1], file});
        } else if (verb == "release" && w.size() == 2) {
            for (auto& entry : held)
                if (entry.first == w[1] && entry.second) {
                    CloseHandle(entry.second);
                    entry.second = nullptr;
                }
        } else if (verb == "start" && w.size() == 3) {
            STARTUPINFOA startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process = {};
            std::string commandLine = unhex(w[1]);
            if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &process)) {
                record("error start " + w[1]);
                continue;
            }
            CloseHandle(process.hThread);
            background.push_back(process.hProcess);
            std::string windowClass = unhex(w[2]);
            bool seen = windowClass.empty();
            for (int wait = 0; wait < 200 && !seen; ++wait) {
                seen = FindWindowA(windowClass.c_str(), nullptr) != nullptr;
                if (!seen) Sleep(50);
            }
            if (!seen) record("error nowindow " + w[2]);
        } else if (((verb == "run" || verb == "runw") && w.size() == 4) ||
                   (verb == "runreg" && w.size() == 6)) {
            std::vector<int> answers;
            while (at + 1 < lines.size() && lines[at + 1][0] == "press")
                answers.push_back(std::atoi(lines[++at][1].c_str()));
            if (at + 1 < lines.size() && lines[at + 1][0] == "end") ++at;
            DWORD timeout = std::strtoul(w[1].c_str(), nullptr, 10);
            std::string commandLine =
                verb != "runreg" ? unhex(w[2]) : readRegistryText(w[2], unhex(w[3]), unhex(w[4]));
            if (commandLine.empty())
                record("error nocommand " + std::to_string(step));
            else
                runStep(step, timeout, commandLine, unhex(w.back()), answers, verb == "runw");
            ++step;
        } else if (verb == "shots" && w.size() == 2) {
            shotFolder = unhex(w[1]);
        } else if (verb == "dumpreg" && w.size() == 3) {
            dumpKey(w[1], unhex(w[2]));
        } else {
            record("error badplan " + hex(verb));
        }
    }
    for (auto& entry : held)
        if (entry.second) CloseHandle(entry.second);
    for (HANDLE process : background) {
        if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    settle();
    record("done");
    std::fclose(result);
    return 0;
}
