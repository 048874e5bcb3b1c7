/*
 * Cuts the command line into tokens in one forward pass; lookup by number then gives an empty text
 * past the last token.
 */
#include "driver/command_line.h"

namespace setup {

namespace {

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
            // An empty quoted argument thus yields no token: x "" y gives x and y, so y is number
            // 1.
            if (at + 1 < text.size() && text[at] == '"' && text[at + 1] == '"') {
                at += 2;
                continue;
            }
            break;
        }
        if (at >= text.size()) return tokens;
        std::string token;
        bool quoted = false;
        // An unclosed quote runs to the end of the text; "a b"c gives the one token a bc.
        while (at < text.size() && (quoted || !isSeparator(text[at]))) {
            if (text[at] == '"') {
                quoted = !quoted;
            } else {
                token += text[at];
            }
            ++at;
        }
        tokens.push_back(token);
    }
}

std::string argument(const std::vector<std::string>& tokens, std::size_t n) {
    return n < tokens.size() ? tokens[n] : std::string();
}

}  // namespace setup
