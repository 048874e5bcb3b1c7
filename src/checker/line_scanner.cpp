#include "checker/line_scanner.h"

#include <utility>

#include "platform/code_page_conversion.h"

namespace setup {

ScannedFile scanDescription(const SharedBytes& shared, CodePage codePage) {
    const std::string& bytes = shared.str();
    ScannedFile file;
    file.byteOrderMark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // Read as the profile functions read it: UTF-16 in the code page.
    const std::optional<std::u16string> wide = utf16ProfileText(bytes);
    file.utf16 = wide.has_value();
    // The parse's keys view the package's own bytes; a UTF-16 file's
    // conversion is moved into it.
    std::vector<ProfileSection> sections =
        wide
            ? parseProfile(wideToCodePage(*wide, codePage == CodePage::Japanese ? kCodePageJapanese
                                                                                : kCodePageWestern),
                           codePage)
            : parseProfile(shared.shared(), codePage);
    for (ScannedSection& section : sections) {
        std::erase_if(section.keys,
                      [](const ScannedKey& key) { return key.name().rfind(";", 0) == 0; });
    }
    file.profile = Profile(std::move(sections), codePage);
    return file;
}

const ScannedSection* firstSection(const ScannedFile& file, const std::string& name) {
    return file.profile.findSection(name);
}

const ScannedKey* firstKey(const ScannedFile& file, const ScannedSection& section,
                           const std::string& name) {
    return file.profile.keyIn(section, name);
}

}  // namespace setup
