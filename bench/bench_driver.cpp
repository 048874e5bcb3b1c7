// The benchmark's timing driver: starts programs inside the Wine prefix,
// answers their message boxes as planned and records, with the performance
// counter, when each box appeared (from the process's start and from the
// previous answer), plus the process's memory counters sampled while it runs.
// It only measures; bench.py turns the record into figures.
//
// Usage: bench_driver.exe PLAN RESULT
// Plan lines (strings hex-encoded bytes, "-" for empty):
//   run TIMEOUT_MS CMDLINE CWD   start a program and answer its boxes with the
//   press ID                       press lines that follow, in order (past
//   end                            them: the default button), then end
//   sleep COUNT MS               time COUNT calls of Sleep(MS)
// Result lines (times in microseconds):
//   box STEP INDEX FROM_START FROM_PRESS CAPTION TEXT   (FROM_PRESS -1: first box)
//   pressed STEP INDEX ID
//   memory STEP PEAK_WORKING_SET PEAK_PAGEFILE SAMPLES   (bytes, maxima of the samples)
//   exit STEP CODE FROM_START | timeout STEP | nostart STEP ERROR
//   sleep COUNT MS TOTAL
//   done
// windows.h first: psapi.h needs its declarations, and the formatter would sort it after.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plan_lines.h"

namespace {

using harness::hex;
using harness::unhex;

FILE* result = nullptr;
LARGE_INTEGER frequency;

long long nowMicroseconds() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart * 1000000 / frequency.QuadPart;
}

void record(const std::string& line) {
    std::fprintf(result, "%s\n", line.c_str());
    std::fflush(result);
}

// A visible message box (dialog class) of the process, other than `skip`.
HWND findBox(DWORD processId, HWND skip) {
    for (HWND window = FindWindowExA(nullptr, nullptr, "#32770", nullptr); window;
         window = FindWindowExA(nullptr, window, "#32770", nullptr)) {
        if (window == skip) continue;
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

struct Memory {
    SIZE_T peakWorkingSet = 0;
    SIZE_T peakPagefile = 0;
    int samples = 0;

    void sample(HANDLE process) {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return;
        ++samples;
        if (counters.PeakWorkingSetSize > peakWorkingSet)
            peakWorkingSet = counters.PeakWorkingSetSize;
        if (counters.PeakPagefileUsage > peakPagefile) peakPagefile = counters.PeakPagefileUsage;
    }
};

BOOL CALLBACK findButton(HWND window, LPARAM parameter) {
    auto* wanted = reinterpret_cast<std::pair<int, HWND>*>(parameter);
    if (GetDlgCtrlID(window) == wanted->first) {
        wanted->second = window;
        return FALSE;
    }
    return TRUE;
}

void runStep(int step, DWORD timeout, const std::string& commandLine, const std::string& folder,
             const std::vector<int>& answers) {
    const long long memoryInterval = 20000;  // sample every 20 ms besides each box
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string mutableLine = commandLine;
    const long long started = nowMicroseconds();
    if (!CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        record("nostart " + std::to_string(step) + " " + std::to_string(GetLastError()));
        return;
    }
    Memory memory;
    long long pressedAt = -1, lastSample = 0;
    HWND previous = nullptr;
    int index = 0;
    bool finished = false;
    while (nowMicroseconds() - started < static_cast<long long>(timeout) * 1000) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            finished = true;
            break;
        }
        // The answered box is passed over until it is gone (a new box has a new handle).
        if (previous && !(IsWindow(previous) && IsWindowVisible(previous))) previous = nullptr;
        HWND box = findBox(process.dwProcessId, previous);
        const long long now = nowMicroseconds();
        if (!box) {
            if (now - lastSample >= memoryInterval) {
                memory.sample(process.hProcess);
                lastSample = now;
            }
            Sleep(1);
            continue;
        }
        memory.sample(process.hProcess);
        char caption[1024] = {}, text[4096] = {};
        GetWindowTextA(box, caption, sizeof caption);
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        record("box " + std::to_string(step) + " " + std::to_string(index) + " " +
               std::to_string(now - started) + " " +
               std::to_string(pressedAt < 0 ? -1 : now - pressedAt) + " " + hex(caption) + " " +
               hex(text));
        Sleep(20);  // let the box settle; nothing is timed until the answer
        memory.sample(process.hProcess);
        int answer = index < static_cast<int>(answers.size()) ? answers[index] : 0;
        if (answer == 0) {
            answer = static_cast<int>(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)));
            if (answer == 0) answer = IDOK;
        }
        std::pair<int, HWND> button = {answer, nullptr};
        EnumChildWindows(box, findButton, reinterpret_cast<LPARAM>(&button));
        pressedAt = nowMicroseconds();
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button.second));
        record("pressed " + std::to_string(step) + " " + std::to_string(index) + " " +
               std::to_string(answer));
        previous = box;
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
               std::to_string(nowMicroseconds() - started));
    }
    record("memory " + std::to_string(step) + " " + std::to_string(memory.peakWorkingSet) + " " +
           std::to_string(memory.peakPagefile) + " " + std::to_string(memory.samples));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_driver PLAN RESULT\n");
        return 2;
    }
    QueryPerformanceFrequency(&frequency);
    FILE* plan = std::fopen(argv[1], "rb");
    result = std::fopen(argv[2], "wb");
    if (!plan || !result) return 2;
    const std::vector<std::vector<std::string>> lines = harness::readPlan(plan);

    int step = 0;
    for (size_t at = 0; at < lines.size(); ++at) {
        const std::vector<std::string>& w = lines[at];
        if (w[0] == "run" && w.size() == 4) {
            std::vector<int> answers;
            while (at + 1 < lines.size() && lines[at + 1][0] == "press")
                answers.push_back(std::atoi(lines[++at][1].c_str()));
            if (at + 1 < lines.size() && lines[at + 1][0] == "end") ++at;
            runStep(step++, std::strtoul(w[1].c_str(), nullptr, 10), unhex(w[2]), unhex(w[3]),
                    answers);
        } else if (w[0] == "sleep" && w.size() == 3) {
            const int count = std::atoi(w[1].c_str());
            const DWORD milliseconds = std::strtoul(w[2].c_str(), nullptr, 10);
            const long long started = nowMicroseconds();
            for (int i = 0; i < count; ++i) Sleep(milliseconds);
            record("sleep " + w[1] + " " + w[2] + " " +
                   std::to_string(nowMicroseconds() - started));
        } else {
            record("error badplan " + hex(w[0]));
        }
    }
    record("done");
    std::fclose(result);
    return 0;
}
