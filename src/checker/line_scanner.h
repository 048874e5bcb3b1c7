// Where the lines of a description file are: its sections and keys with their
// line numbers, read by the same line rules as the in-memory platform's
// profile reader (Wine's), so that a finding points at the line setup.exe
// reads.
//
// It finds lines only; the values setup.exe gets come from DescriptionFile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform_services.h"

namespace setup {

struct ScannedKey {
    std::string name;                  // trimmed, as written
    std::optional<std::string> value;  // trimmed; nothing for a line without "="
    unsigned line = 0;                 // 1-based
};

struct ScannedSection {
    std::string name;   // trimmed; empty for the lines before the first header
    unsigned line = 0;  // of the header; 0 for the nameless first section
    std::vector<ScannedKey> keys;
};

struct ScannedFile {
    bool byteOrderMark = false;  // starts with the UTF-8 byte-order mark
    // In file order; the first is the nameless section before any header.
    std::vector<ScannedSection> sections;
};

// Lines end at CR, LF or CRLF (each counts one line); blank lines and lines
// starting with ";" are no keys.
ScannedFile scanDescription(const std::string& bytes, const LeadByteTest& codePage);

// The first section of the name (A-Z without case), the one reads search.
const ScannedSection* firstSection(const ScannedFile& file, const std::string& name);
// The first key of the name in the section, the one reads find.
const ScannedKey* firstKey(const ScannedSection& section, const std::string& name);

}  // namespace setup
