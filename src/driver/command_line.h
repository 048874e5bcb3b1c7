// The process command line split into arguments by the setup program's own
// rules (not the C runtime's argv).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace setup {

// All tokens, the program's own name first. Leading bytes 1 to 32 and pairs
// of adjacent double quotes before a token are skipped; a token runs to the
// next byte 0 to 32 outside double quotes; double quotes toggle quoting and
// are dropped.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// Token number n (1 for the first argument), or empty when there is none.
std::string argument(const std::vector<std::string>& tokens, std::size_t n);

// The second argument of the uninstall entry's command; any other installs.
constexpr const char* kUninstallRun = "u";

// What a run takes from its tokens.
struct RunArguments {
    std::string baseName;     // the first argument: the plug-in's base name, or empty
    std::string runMode;      // the second argument: kUninstallRun for an uninstall
    bool unattended = false;  // /quiet, /S or /VERYSILENT
    // The FILE of /log FILE. Taken with its switch so that it is never the
    // base name or the mode; the program writes no log of its own.
    std::optional<std::string> logPath;
};

// The switches and the arguments, the program's own name passed over.
// Switches are recognized in any case, wherever they stand: /quiet, /S and
// /VERYSILENT, and /log, which takes the next token as its file (none when
// it is the last). The other tokens are the arguments in order, but for a
// token beginning with / where the base name would stand: a switch this
// program does not know, passed over, never a base name. A later unknown
// switch stays the argument it has always been (anything but "u" installs).
RunArguments parseRunArguments(const std::vector<std::string>& tokens);

}  // namespace setup
