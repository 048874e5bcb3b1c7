// Stands in for the viewers of the shell's "open" verbs (text files, folders):
// appends the path it was given to %TAVIK_HARNESS_LOGS%\shell-opens.log (or
// shell-opens.log beside the program) and ends. Shows nothing.
//
// Usage (as the verb's command): shell_recorder.exe "%1"
#include <windows.h>

#include <cstdio>
#include <string>

#include "harness_log.h"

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
    harness::appendLog("shell-opens.log", argumentOf(GetCommandLineA()));
    return 0;
}
