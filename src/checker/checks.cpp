// checkPackage puts the parts together: the layout, the readme notes, the
// list checks of the English and the Japanese system merged into one
// finding per place and list of files copied before it (marked with the
// system when only one has it), the cross-check, and the checks of the
// package's own files; then one report per place and kind, in line order.
// The filter of what the maker asked to see is here too.
#include "checker/checks.h"

#include <algorithm>
#include <cstdint>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "checker/check_parts.h"
#include "checker/code_page_text.h"
#include "checker/line_scanner.h"
#include "common/text_rules.h"
#include "host/host_environment.h"
#include "memory/ansi_text.h"
#include "memory/memory_platform.h"

namespace setup {

namespace {

// What makes two findings one report: the line, the kind and the first
// value (the entry or the name it is about). The views are into the
// finding's own values: a key lives no longer than its finding stays put.
using Place = std::tuple<unsigned, FindingCode, std::size_t, std::string_view>;

Place placeOf(const Finding& finding) {
    return {finding.line, finding.code, finding.values.size(),
            finding.values.empty() ? std::string_view() : std::string_view(finding.values[0])};
}

// The order of placeOf's keys, the first values read only for findings of
// one line and kind: most findings differ before.
int comparePlaces(const Finding& x, const Finding& y) {
    if (x.line != y.line) return x.line < y.line ? -1 : 1;
    if (x.code != y.code) return x.code < y.code ? -1 : 1;
    const std::size_t size = x.values.size();
    if (size != y.values.size()) return size < y.values.size() ? -1 : 1;
    return size == 0 ? 0 : x.values[0].compare(y.values[0]);
}

// For each finding, whether the other system has one of the same place
// that names the same files copied before it: a readme of each system's
// own language in a gap of Files makes a later stop copy other files on
// each. The stops of one walk share one list, so each pair of lists is
// compared once.
std::vector<bool> foundInOther(const std::vector<Finding>& own, const std::vector<Finding>& other) {
    std::map<Place, const Finding*> places;
    for (const Finding& finding : other) places.emplace(placeOf(finding), &finding);
    std::map<std::pair<const void*, const void*>, bool> sameLists;
    const auto sameCopied = [&](const Finding& a, const Finding& b) {
        if (a.copiedBefore == b.copiedBefore) return true;
        const auto [at, added] =
            sameLists.try_emplace({a.copiedBefore.get(), b.copiedBefore.get()}, false);
        if (added) at->second = copiedFiles(a) == copiedFiles(b);
        return at->second;
    };
    std::vector<bool> found;
    found.reserve(own.size());
    for (const Finding& finding : own) {
        const auto match = places.find(placeOf(finding));
        found.push_back(match != places.end() && sameCopied(finding, *match->second));
    }
    return found;
}

// Gives the free pages of the heap back to the system after a large
// package's machine: it leaves the heap full of freed blocks, which stay
// resident, and the findings made next would need new pages beside them.
// A small package leaves little, and a walk of the heap for each of a
// catalogue's many packages would cost a tenth of its time.
void releaseFreedPages(const Package& package) {
#if defined(__GLIBC__)
    constexpr std::size_t kLargeDescription = 1 << 20;
    constexpr std::size_t kManyFiles = 10000;
    if (package.descriptionBytes.size() >= kLargeDescription ||
        package.files.size() >= kManyFiles) {
        malloc_trim(0);
    }
#else
    (void)package;
#endif
}

// Whether a file name is one that many plug-ins use (readme.txt,
// config.ini, ...): the name's part before its first dot, lower case, less a
// language suffix ("_jp", "-en", ...), is a common word.
bool isGenericName(const std::string& lowerName) {
    static constexpr std::string_view kLanguages[] = {"en", "eng", "enu", "ja", "jp", "jpn"};
    static constexpr std::string_view kCommon[] = {
        "changelog", "changes", "config",  "configuration", "copying", "data",   "help",
        "history",   "install", "licence", "license",       "manual",  "option", "options",
        "plugin",    "readme",  "read_me", "settings",      "setting", "setup",  "uninstall"};
    std::string_view stem(lowerName);
    stem = stem.substr(0, stem.find('.'));
    const std::size_t mark = stem.find_last_of("_-");
    if (mark != std::string_view::npos &&
        std::find(std::begin(kLanguages), std::end(kLanguages), stem.substr(mark + 1)) !=
            std::end(kLanguages)) {
        stem = stem.substr(0, mark);
    }
    return std::find(std::begin(kCommon), std::end(kCommon), stem) != std::end(kCommon);
}

}  // namespace

std::vector<Finding> checkPackage(const Package& package, const std::string& displayFolder) {
    const std::string descriptionName = package.baseName + ".inf";
    const std::string file = displayFolder + descriptionName;
    std::vector<Finding> findings;
    // The cross-check's installations first: each machine holds every file
    // of the package twice, and is gone before the first finding is made.
    const SimulatedStops simulated = simulateStops(package);
    releaseFreedPages(package);

    // The Japanese system's lists first, so that its scan is gone before the
    // other is made: each holds the whole file's names and values. Of each
    // system's lists only which package files some entry installs is kept.
    std::vector<Finding> japanese;
    std::vector<bool> listedJapanese;
    {
        const ScannedFile japaneseScan =
            scanDescription(package.descriptionBytes, CodePage::Japanese);
        listedJapanese = checkLists(package, japaneseScan, CodePage::Japanese, file, japanese);
    }
    releaseFreedPages(package);
    std::vector<Finding> english;
    std::vector<bool> listedEnglish;
    FilesLines filesLines;
    {
        const ScannedFile scan = scanDescription(package.descriptionBytes, CodePage::Western);
        // The lists first: their machine, which reads the file again, is
        // gone before the layout's findings (one per line of a large file)
        // are made. Neither reads the other's findings.
        listedEnglish = checkLists(package, scan, CodePage::Western, file, english);
        checkLayout(scan, file, findings);
        checkReadmeLanguages(package, scan, file, findings);
        // The cross-check needs only where the Files keys are: the scan is
        // gone before its installations run.
        filesLines = filesLinesOf(scan);
    }
    releaseFreedPages(package);
    const std::vector<bool> englishInBoth = foundInOther(english, japanese);
    const std::vector<bool> japaneseInBoth = foundInOther(japanese, english);
    // Each list made as long as it gets: a list of many findings that grew
    // by doubling would hold up to twice their room, and three times while
    // it moves. Room for the cross-check's finding and for those of the
    // package's own files (most of them) too.
    std::size_t more = package.links.size() + package.unreadable.size() + 3;
    for (std::size_t index = 0; index < package.files.size(); ++index) {
        more += !package.files.hasAnsiName(index, CodePage::Western) +
                !package.files.hasAnsiName(index, CodePage::Japanese) +
                (!listedEnglish[index] && !listedJapanese[index]);
    }
    findings.reserve(
        findings.size() + english.size() + more +
        static_cast<std::size_t>(std::count(japaneseInBoth.begin(), japaneseInBoth.end(), false)));
    for (std::size_t i = 0; i < english.size(); ++i) {
        if (!englishInBoth[i]) english[i].systems = Systems::English;
        findings.push_back(std::move(english[i]));
    }
    for (std::size_t i = 0; i < japanese.size(); ++i) {
        if (japaneseInBoth[i]) continue;
        japanese[i].systems = Systems::Japanese;
        findings.push_back(std::move(japanese[i]));
    }
    english = std::vector<Finding>();
    japanese = std::vector<Finding>();

    checkBySimulation(simulated, filesLines, file, findings);

    // The package's own files: setup.exe beside the description file, names
    // without an ANSI form, files nothing installs.
    bool setupFound = false;
    const std::string descriptionLower = asciiLowerCase(descriptionName);
    // The texts a finding needs are made for a file with findings only.
    std::string path;
    for (std::size_t index = 0; index < package.files.size(); ++index) {
        path.assign(package.files.path(index));
        const std::string lower = asciiLowerCase(path);
        if (lower == "setup.exe") setupFound = true;
        // The file's findings share its name.
        std::optional<SharedName> shown;
        const auto shownName = [&]() -> const SharedName& {
            if (!shown) shown = SharedName(displayFolder + path);
            return *shown;
        };
        for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
            if (!package.files.hasAnsiName(index, codePage)) {
                findings.push_back(makeFinding(
                    shownName(), 1, FindingCode::NameNotAnsi,
                    {path, codePage == CodePage::Japanese ? "932 (Japanese)" : "1252 (English)"}));
                findings.back().systems =
                    codePage == CodePage::Japanese ? Systems::Japanese : Systems::English;
            }
        }
        if (lower == "setup.exe" || lower == descriptionLower) continue;
        if (!listedEnglish[index] && !listedJapanese[index]) {
            findings.push_back(makeFinding(shownName(), 1, FindingCode::FileUnlisted, {path}));
        } else if (path.find('\\') == std::string::npos && isGenericName(lower)) {
            // Installed at the top of the plug-in folder that all plug-ins share.
            findings.push_back(makeFinding(shownName(), 1, FindingCode::NameGeneric, {path}));
        }
    }
    for (const std::string& link : package.links) {
        findings.push_back(makeFinding(displayFolder + link, 1, FindingCode::FileLink, {link}));
    }
    for (const UnreadEntry& entry : package.unreadable) {
        findings.push_back(makeFinding(displayFolder + entry.path, 1, FindingCode::FileUnreadable,
                                       {entry.path, entry.reason}));
    }
    if (!setupFound) {
        findings.push_back(makeFinding(file, 1, FindingCode::SetupMissing, {descriptionName}));
    }
    // Names setup.exe refuses to run under: a setup program named like
    // Tavik's own, a base name that leaves the extraction no folder of its own.
    for (std::size_t index = 0; index < package.files.size(); ++index) {
        path.assign(package.files.path(index));
        if (path.size() == sizeof kHostProgram - 1 && asciiLowerCase(path) == kHostProgram) {
            findings.push_back(
                makeFinding(displayFolder + path, 1, FindingCode::SetupNamedLikeTavik, {path}));
        }
    }
    if (trim(package.baseName).find_first_not_of('.') == std::string::npos) {
        findings.push_back(makeFinding(file, 1, FindingCode::BaseNameNoFolder, {package.baseName}));
    }

    // One report per place and kind: a readme walked for several languages
    // meets the same entries again. The first of each is kept. The order is
    // found over indices, not in a set or a stable sort's buffer of
    // findings: a large package has as many findings as lines.
    using Index = std::uint32_t;
    std::vector<Index> order(findings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Index>(i);
    const auto sameKey = [&](Index a, Index b) {
        return findings[a].file == findings[b].file &&
               comparePlaces(findings[a], findings[b]) == 0 &&
               findings[a].systems == findings[b].systems;
    };
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        const Finding& x = findings[a];
        const Finding& y = findings[b];
        if (const int byFile = x.file.compare(y.file)) return byFile < 0;
        if (const int byPlace = comparePlaces(x, y)) return byPlace < 0;
        return std::tie(x.systems, a) < std::tie(y.systems, b);
    });
    std::vector<bool> repeated(findings.size());
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (sameKey(order[i - 1], order[i])) repeated[order[i]] = true;
    }
    // In place: a second list of the findings would double the peak.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (repeated[i]) continue;
        if (kept != i) findings[kept] = std::move(findings[i]);
        ++kept;
    }
    findings.resize(kept);
    repeated = std::vector<bool>();
    // The description file's findings first, then by file and line; among
    // equals in the order made.
    order.resize(kept);
    for (std::size_t i = 0; i < kept; ++i) order[i] = static_cast<Index>(i);
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        const Finding& x = findings[a];
        const Finding& y = findings[b];
        const bool xOwn = x.file == file;
        const bool yOwn = y.file == file;
        if (xOwn != yOwn) return xOwn;
        if (const int byFile = x.file.compare(y.file)) return byFile < 0;
        return std::tie(x.line, a) < std::tie(y.line, b);
    });
    // The order applied in place, a cycle at a time: order[i] is the index
    // of the finding that goes to i.
    for (std::size_t start = 0; start < kept; ++start) {
        if (order[start] == start) continue;
        Finding held = std::move(findings[start]);
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            findings[at] = std::move(findings[from]);
            order[at] = static_cast<Index>(at);
            at = from;
        }
        findings[at] = std::move(held);
        order[at] = static_cast<Index>(at);
    }
    return findings;
}

std::vector<Finding> filterFindings(std::vector<Finding> findings, const FindingFilter& filter,
                                    const Package& package, const std::string& descriptionFile) {
    // Every line the reader keeps (headers and keys; comments are keys), in
    // order; a comment silences its codes on the next of them. Only the
    // comments' text is kept.
    std::vector<std::pair<unsigned, std::string>> lines;
    const std::string marker = "setup-check: ignore ";
    // A comment's text is bytes of its line: without the marker in the file
    // no comment silences anything, and the file need not be parsed again.
    const std::string& bytes = package.descriptionBytes.str();
    const bool marked = bytes.find(marker) != std::string::npos;
    for (const ProfileSection& section :
         marked ? parseProfile(bytes, CodePage::Western) : std::vector<ProfileSection>()) {
        if (section.line > 0) lines.emplace_back(section.line, "");
        for (const ProfileKey& key : section.keys) {
            std::string comment;
            if (key.name().substr(0, 1) == ";") {
                comment = key.name();
                if (const std::optional<std::string_view> value = key.value()) {
                    comment += '=';
                    comment += *value;
                }
            }
            lines.emplace_back(key.line(), std::move(comment));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::set<std::pair<unsigned, std::string>> silenced;
    // A code the comment misspells silences nothing: a finding of its own
    // says so, at the comment's line.
    std::vector<Finding> unknownCodes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i].second;
        if (text.rfind(";", 0) != 0) continue;
        const std::string rest = trim(text.substr(1));
        if (rest.compare(0, marker.size(), marker) != 0) continue;
        std::string codes = rest.substr(marker.size());
        for (std::size_t begin = 0; begin <= codes.size();) {
            std::size_t end = codes.find(',', begin);
            if (end == std::string::npos) end = codes.size();
            const std::string code = trim(codes.substr(begin, end - begin));
            if (!code.empty() && !findingCodeNamed(code)) {
                unknownCodes.push_back(makeFinding(descriptionFile, lines[i].first,
                                                   FindingCode::IgnoreCodeUnknown,
                                                   {displayUtf8(code, CodePage::Western)}));
            } else if (!code.empty() && i + 1 < lines.size()) {
                silenced.emplace(lines[i + 1].first, code);
            }
            begin = end + 1;
        }
    }
    auto keeps = [&](const Finding& finding) {
        if (filter.ignored.count(codeName(finding.code))) return false;
        if (filter.errorsOnly && finding.severity != Severity::Error) return false;
        if (finding.systems == Systems::English && !filter.english) return false;
        if (finding.systems == Systems::Japanese && !filter.japanese) return false;
        return !(finding.file == descriptionFile &&
                 silenced.count({finding.line, codeName(finding.code)}));
    };
    // In place, as the checks' own list: no second list of all findings.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (!keeps(findings[i])) continue;
        if (kept != i) findings[kept] = std::move(findings[i]);
        ++kept;
    }
    findings.resize(kept);
    unknownCodes.erase(std::remove_if(unknownCodes.begin(), unknownCodes.end(),
                                      [&](const Finding& finding) { return !keeps(finding); }),
                       unknownCodes.end());
    if (unknownCodes.empty()) return findings;
    // In line order among the description file's findings, which come first.
    std::vector<Finding> all;
    all.reserve(findings.size() + unknownCodes.size());
    auto unknown = unknownCodes.begin();
    for (Finding& finding : findings) {
        while (unknown != unknownCodes.end() &&
               (finding.file != descriptionFile || unknown->line < finding.line)) {
            all.push_back(std::move(*unknown++));
        }
        all.push_back(std::move(finding));
    }
    all.insert(all.end(), std::make_move_iterator(unknown),
               std::make_move_iterator(unknownCodes.end()));
    return all;
}

bool hasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Error; });
}

}  // namespace setup
