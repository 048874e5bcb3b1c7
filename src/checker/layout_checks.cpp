// The checks of the description file's layout, from its lines alone: a
// byte-order mark or UTF-16, lines before the first section, sections
// repeated, misspelt or unknown, keys repeated or not decimal in a list,
// readme keys without a language. It reads no value as setup.exe does: the
// list checks do.
#include <map>
#include <set>

#include "checker/check_parts.h"
#include "common/text_rules.h"
#include "description/description_file.h"

namespace setup {

namespace {

// One letter inserted, dropped or changed turns one name into the other.
bool oneEditApart(const std::string& a, const std::string& b) {
    // Equal names must leave here: the scan below would stop at the end of both, and compare()
    // throws when its start, i + 1, lies past the end.
    if (a == b) return false;
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1) return false;
    // Skips the common start, then wants the rests equal after the one edit. "fules" and "files"
    // part at 1, and "les" matches "les"; "file" and "files" part at 4, where both rests are
    // empty. Two swapped letters count as two edits, so "flies" fails.
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i]) ++i;
    const std::size_t skip = longer.size() == shorter.size() ? 1 : 0;
    return shorter.compare(i + skip, std::string::npos, longer, i + 1, std::string::npos) == 0;
}

// Expects one of the four lower-case names in checkLayout's known set, since whatever matches no
// test falls through to the last return.
std::string properName(const std::string& lower) {
    if (lower == "general") return kSectionGeneral;
    if (lower == "files") return kSectionFiles;
    if (lower == "delete") return kSectionDelete;
    return kSectionDelFiles;
}

}  // namespace

void checkLayout(const ScannedFile& scan, const std::string& file, std::vector<Finding>& out) {
    const SharedName name(file);
    auto add = [&](unsigned line, FindingCode code, FindingValues values) {
        out.push_back(makeFinding(name, line, code, std::move(values)));
    };
    if (scan.byteOrderMark) add(1, FindingCode::ByteOrderMark, {});
    if (scan.utf16) add(1, FindingCode::TextUtf16, {});
    std::map<std::string, unsigned> firstLines;
    const std::set<std::string> known = {"general", "files", "delete", "delfiles"};
    for (std::size_t i = 0; i < scan.profile.sections().size(); ++i) {
        const ScannedSection& section = scan.profile.sections()[i];
        const std::string lower = asciiLowerCase(section.name);
        // Entry 0 holds what precedes the first section header, so it has no name to check. Its
        // first key alone is reported, however many follow.
        if (i == 0) {
            if (!section.keys.empty())
                add(section.keys.front().line(), FindingCode::LinesBeforeSection, {});
            continue;
        }
        // emplace keeps the entry already there, so a third [Files] is still reported against the
        // line of the first.
        const auto [at, isFirst] = firstLines.emplace(lower, section.line);
        if (!isFirst) {
            if (known.count(lower)) {
                add(section.line, FindingCode::SectionDuplicate,
                    {section.name, std::to_string(at->second)});
            }
            // The keys of a repeated section go unchecked, and a repeated unknown name adds no
            // second finding.
            continue;
        }
        if (lower == "delfiles") add(section.line, FindingCode::DelfilesShipped, {});
        if (!known.count(lower)) {
            // One letter off a name setup.exe reads: the maker meant that one.
            const auto meant = std::find_if(known.begin(), known.end(), [&](const std::string& k) {
                return oneEditApart(lower, k);
            });
            if (meant != known.end()) {
                add(section.line, FindingCode::SectionMisspelt, {section.name, properName(*meant)});
            } else {
                add(section.line, FindingCode::SectionUnknown, {section.name});
            }
            continue;
        }
        const bool list = lower == "files" || lower == "delete";
        // Made anew for each section, so key 1 may stand in both files and delete.
        std::map<std::string, unsigned> keys;
        for (const ScannedKey& key : section.keys) {
            // Hides the outer name only within this loop; add captured the outer one and still
            // reports the file.
            const std::string name(key.name());
            const std::string keyLower = asciiLowerCase(name);
            if (list && !isDecimalKey(name)) {
                add(key.line(), FindingCode::KeyNotDecimal, {name, section.name});
                continue;
            }
            const bool readKey = list || keyLower == "name" || keyLower == "uninstallkey" ||
                                 keyLower.compare(0, 6, "readme") == 0;
            // A bare "readme" is exactly six characters and passes without a language.
            if (lower == "general" && keyLower.size() > 6 &&
                keyLower.compare(0, 6, "readme") == 0) {
                const std::string language = name.substr(6);
                const bool letters = language.size() == 3 &&
                                     std::all_of(language.begin(), language.end(), [](char c) {
                                         // Explicit ranges keep the test independent of the locale
                                         // and defined for negative char values, unlike isalpha.
                                         return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                                     });
                // No continue here: a key with a bad language still takes part in the duplicate
                // check.
                if (!letters) add(key.line(), FindingCode::ReadmeLanguageUnknown, {name});
            }
            if (!readKey || lower == "delfiles") continue;
            const auto [first, isNew] = keys.emplace(keyLower, key.line());
            if (!isNew)
                add(key.line(), FindingCode::KeyDuplicate, {name, std::to_string(first->second)});
        }
    }
}

}  // namespace setup
