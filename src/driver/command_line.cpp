/*
 * Cuts the raw command line into tokens and sorts those after the first into switches and
 * positional arguments, with missing ones left empty instead of reported as errors.
 */
#include "driver/command_line.h"

#include "common/text_rules.h"

namespace setup {

namespace {

// Without the cast, bytes from 128 up would be negative where char is signed and would split
// names.
bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> tokens;
    // A zero byte ends the command line, as it does for the system.
    const std::string text = commandLine.substr(0, commandLine.find('\0'));
    std::size_t at = 0;
    for (;;) {
        for (;;) {
            while (at < text.size() && isSeparator(text[at])) ++at;
            // An empty quoted argument therefore yields no token: setup.exe "" u makes u the first
            // argument, not the second.
            if (at + 1 < text.size() && text[at] == '"' && text[at + 1] == '"') {
                at += 2;
                continue;
            }
            break;
        }
        if (at >= text.size()) return tokens;
        std::string token;
        bool quoted = false;
        while (at < text.size() && (quoted || !isSeparator(text[at]))) {
            if (text[at] == '"') {
                quoted = !quoted;
            } else {
                token += text[at];
            }
            ++at;
        }
        // The token is empty when a lone quote is all that remains.
        tokens.push_back(token);
    }
}

std::string argument(const std::vector<std::string>& tokens, std::size_t n) {
    return n < tokens.size() ? tokens[n] : std::string();
}

RunArguments parseRunArguments(const std::vector<std::string>& tokens) {
    RunArguments arguments;
    std::size_t positional = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const std::string lower = asciiLowerCase(token);
        if (lower == "/quiet" || lower == "/s" || lower == "/verysilent") {
            arguments.unattended = true;
        } else if (lower == "/log") {
            if (++i < tokens.size()) arguments.logPath = tokens[i];
        } else if (positional == 0 && !token.empty() && token[0] == '/') {
            // An unknown switch where the base name would stand.
        } else if (positional++ == 0) {
            arguments.baseName = token;
        } else if (positional == 2) {
            // The failed test above has already counted this token, so 2 means the second
            // argument; a third makes it 3 and is dropped.
            arguments.runMode = token;
        }
    }
    return arguments;
}

}  // namespace setup
