// Where the lines of a description file are: its sections and keys with their
// line numbers, as the in-memory platform's profile reader (Wine's rules)
// parses them, so that a finding points at the line setup.exe reads.
//
// It finds lines only; the values setup.exe gets come from DescriptionFile.
#pragma once

#include <string>
#include <vector>

#include "memory/memory_platform.h"
#include "memory/profile_format.h"

namespace setup {

using ScannedKey = ProfileKey;
using ScannedSection = ProfileSection;

struct ScannedFile {
    bool byteOrderMark = false;  // starts with the UTF-8 byte-order mark
    bool utf16 = false;          // UTF-16 LE with its byte-order mark, read converted
    // Its sections() in file order; the first is the nameless section
    // before any header.
    Profile profile;
};

// The file's sections and keys in the code page. Lines starting with ";" are
// left out: the reader keeps them as keys, but no read ever names one.
ScannedFile scanDescription(const SharedBytes& bytes, CodePage codePage);

// The first section of the name (A-Z without case), the one reads search.
const ScannedSection* firstSection(const ScannedFile& file, const std::string& name);
// The first key of the name in the section (one of the file's), the one
// reads find.
const ScannedKey* firstKey(const ScannedFile& file, const ScannedSection& section,
                           const std::string& name);

}  // namespace setup
