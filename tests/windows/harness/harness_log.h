// Appends a line to one of the harness's logs: in the folder named by
// TAVIK_HARNESS_LOGS, or beside the program when that is unset.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace harness {

inline void appendLog(const char* name, const std::string& line) {
    char folder[MAX_PATH] = {};
    std::string path;
    if (GetEnvironmentVariableA("TAVIK_HARNESS_LOGS", folder, sizeof folder)) {
        path = std::string(folder) + "\\" + name;
    } else {
        GetModuleFileNameA(nullptr, folder, sizeof folder);
        path = folder;
        path = path.substr(0, path.find_last_of('\\') + 1) + name;
    }
    if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\r\n", line.c_str());
        std::fclose(file);
    }
}

}  // namespace harness
