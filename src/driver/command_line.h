// The process command line split into arguments by the setup program's own
// rules (not the C runtime's argv).
#pragma once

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

}  // namespace setup
