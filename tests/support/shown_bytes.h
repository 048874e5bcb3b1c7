// Bytes as a test failure shows them: printable ASCII as it is, every other
// byte as \xNN, the whole in double quotes.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace setup {

inline std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return "\"" + out + "\"";
}

inline std::string shown(const std::optional<std::string>& bytes) {
    return bytes ? shown(*bytes) : "(nothing)";
}

}  // namespace setup
