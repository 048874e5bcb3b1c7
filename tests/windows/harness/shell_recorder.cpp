// Stands in for the viewers of the shell's "open" verbs (text files, folders):
// appends the path it was given to %TAVIK_HARNESS_LOGS%\shell-opens.log (or
// shell-opens.log beside the program) and ends. Shows nothing.
//
// Usage (as the verb's command): shell_recorder.exe "%1"
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The command line after the program's own token, one level of quotes removed.
std::string argumentOf(const char* commandLine) {
    const char* at = commandLine;
    bool quoted = false;
    while (*at && (quoted || (*at != ' ' && *at != '\t'))) {
        if (*at == '"') quoted = !quoted;
        ++at;
    }
    while (*at == ' ' || *at == '\t') ++at;
    std::string argument;
    for (; *at; ++at)
        if (*at != '"') argument += *at;
    return argument;
}

}  // namespace

int main() {
    char folder[MAX_PATH] = {};
    std::string path;
    if (GetEnvironmentVariableA("TAVIK_HARNESS_LOGS", folder, sizeof folder)) {
        path = std::string(folder) + "\\shell-opens.log";
    } else {
        GetModuleFileNameA(nullptr, folder, sizeof folder);
        path = folder;
        path = path.substr(0, path.find_last_of('\\') + 1) + "shell-opens.log";
    }
    if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\r\n", argumentOf(GetCommandLineA()).c_str());
        std::fclose(file);
    }
    return 0;
}
