#include "checker/line_scanner.h"

#include <algorithm>

#include "common/text_rules.h"

namespace setup {

ScannedFile scanDescription(const std::string& bytes, CodePage codePage) {
    ScannedFile file;
    file.byteOrderMark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    file.sections = parseProfile(bytes, codePage);
    for (ScannedSection& section : file.sections) {
        std::erase_if(section.keys,
                      [](const ScannedKey& key) { return key.name.rfind(";", 0) == 0; });
    }
    return file;
}

const ScannedSection* firstSection(const ScannedFile& file, const std::string& name) {
    return findProfileSection(file.sections, name);
}

const ScannedKey* firstKey(const ScannedSection& section, const std::string& name) {
    for (const ScannedKey& key : section.keys) {
        if (asciiLowerCase(key.name) == asciiLowerCase(name)) return &key;
    }
    return nullptr;
}

}  // namespace setup
