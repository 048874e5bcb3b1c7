// The line format the drivers share: a plan file of lines of words separated
// by blanks, and byte fields as lower-case hexadecimal ("-" for none), so
// that any byte crosses the format.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace harness {

inline std::string hex(const std::string& bytes) {
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string unhex(const std::string& text) {
    std::string out;
    if (text == "-") return out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

// The blank-separated words of one line.
inline std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t next = line.find(' ', at);
        if (next == std::string::npos) next = line.size();
        if (next > at) words.push_back(line.substr(at, next - at));
        at = next + 1;
    }
    return words;
}

// The plan's non-empty lines as words; closes the file.
inline std::vector<std::vector<std::string>> readPlan(FILE* plan) {
    std::vector<std::vector<std::string>> lines;
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, plan)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(split(line));
    }
    std::fclose(plan);
    return lines;
}

}  // namespace harness
