#include "checker/line_scanner.h"

#include "common/text_rules.h"

namespace setup {

namespace {

// The blanks the profile reader drops around lines, names and values.
bool profileBlank(char c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x1A || c == 0x20; }

std::string profileTrim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && profileBlank(text[begin])) ++begin;
    while (end > begin && profileBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Position of the last "]" that is a character of its own, or npos.
std::size_t lastClosingBracket(const std::string& line, const LeadByteTest& codePage) {
    std::size_t found = std::string::npos;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (codePage.isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
            ++i;
            continue;
        }
        if (line[i] == ']') found = i;
    }
    return found;
}

}  // namespace

ScannedFile scanDescription(const std::string& bytes, const LeadByteTest& codePage) {
    ScannedFile file;
    file.sections.emplace_back();
    std::size_t pos = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        file.byteOrderMark = true;
        pos = 3;
    }
    unsigned lineNumber = 1;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = profileTrim(bytes.substr(pos, end - pos));
        const unsigned thisLine = lineNumber;
        pos = end;
        if (pos < bytes.size()) {
            pos += (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ? 2 : 1;
            ++lineNumber;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const std::size_t close = lastClosingBracket(line, codePage);
            if (close != std::string::npos) {
                file.sections.push_back({profileTrim(line.substr(1, close - 1)), thisLine, {}});
                continue;
            }
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            file.sections.back().keys.push_back({line, std::nullopt, thisLine});
        } else {
            file.sections.back().keys.push_back({profileTrim(line.substr(0, equals)),
                                                 profileTrim(line.substr(equals + 1)), thisLine});
        }
    }
    return file;
}

const ScannedSection* firstSection(const ScannedFile& file, const std::string& name) {
    for (const ScannedSection& section : file.sections) {
        if (asciiLowerCase(section.name) == asciiLowerCase(name)) return &section;
    }
    return nullptr;
}

const ScannedKey* firstKey(const ScannedSection& section, const std::string& name) {
    for (const ScannedKey& key : section.keys) {
        if (asciiLowerCase(key.name) == asciiLowerCase(name)) return &key;
    }
    return nullptr;
}

}  // namespace setup
