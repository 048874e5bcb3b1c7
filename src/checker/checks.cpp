// How the checks find what setup.exe does: each run places the package on an
// in-memory system of one code page and walks the description file's lists
// in the order and by the rules of the copy engine, recordExtraDeletions and
// the removal engine, asking the product's text rules (placeOfEntry,
// fileExists, folderKey) at each entry. The findings of the English and the
// Japanese run are then merged.
#include "checker/checks.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "checker/code_page_text.h"
#include "checker/line_scanner.h"
#include "checker/simulation.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "driver/setup_driver.h"
#include "messages/messages.h"
#include "platform/ansi_text.h"
#include "platform/full_path.h"
#include "platform/memory_platform.h"

namespace setup {

namespace {

constexpr char kSourceFolder[] = "C:\\Package\\";
// The UninstallKey of examples/template: left unchanged in two plug-ins,
// each installation overwrites the other's uninstall entry.
constexpr char kTemplateUninstallKey[] = "MyPlugIn";
// Reads with this capacity give the whole value, for comparing with what
// setup.exe reads.
constexpr std::size_t kWholeValue = 1 << 20;

bool isDecimalKey(const std::string& key) {
    if (key.empty() || key.size() > 9) return false;
    if (key.size() > 1 && key[0] == '0') return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The box a stop finding announces (below).
std::optional<MessageId> announcedBox(const std::string& code);

enum class EntryProblem { None, Escapes, Wildcard, NoFile, TooLong };

class CheckRun {
public:
    CheckRun(const Package& package, const ScannedFile& scan, CodePage codePage,
             const std::string& descriptionFile, std::vector<Finding>& out)
        : platform_(codePage),
          codePage_(codePage),
          scan_(scan),
          descriptionFile_(descriptionFile),
          out_(out),
          descriptionPath_(std::string(kSourceFolder) + package.baseName + ".inf"),
          description_(platform_, descriptionPath_) {
        platform_.setCallRecording(false);
        placePackage(platform_, package, codePage, kSourceFolder);
        platform_.addFolder(kTypicalPluginFolder);
    }

    std::string show(const std::string& bytes) const { return displayUtf8(bytes, codePage_); }

    unsigned lineOf(const std::string& section, const std::string& key) const {
        const ScannedSection* found = firstSection(scan_, section);
        if (!found) return 1;
        if (const ScannedKey* line = firstKey(scan_, *found, key)) return line->line;
        return found->line == 0 ? 1 : found->line;
    }

    void report(unsigned line, const char* code, std::vector<std::string> values,
                std::vector<std::string> copiedBefore = {}, unsigned copyPosition = 0) {
        Finding finding = makeFinding(descriptionFile_, line, code, std::move(values));
        finding.copiedBefore = std::move(copiedBefore);
        finding.copyPosition = copyPosition;
        out_.push_back(std::move(finding));
    }

    // The value setup.exe reads, with the findings about its length and blanks.
    std::string readChecked(const std::string& section, const std::string& key,
                            std::size_t capacity) {
        const std::string whole =
            platform_.readProfileString(section, key, kWholeValue, descriptionPath_);
        const std::string value = description_.readValue(section, key, capacity);
        const unsigned line = lineOf(section, key);
        const std::string label = section + "/" + key;
        if (trim(whole) != value) {
            report(line, "value-cut",
                   {label, std::to_string(trim(whole).size()), std::to_string(capacity - 1),
                    show(value)});
        } else if (whole != value) {
            report(line, "value-blanks", {label, show(value)});
        }
        checkCodePage(line, label, value);
        return value;
    }

    void checkCodePage(unsigned line, const std::string& label, const std::string& value) {
        if (isNonAsciiUtf8(value)) {
            report(line, "text-utf8",
                   {label, displayUtf8(value, CodePage::Western),
                    displayUtf8(value, CodePage::Japanese)});
        } else if (hasNonAscii(value) && toUtf8(value, CodePage::Japanese)) {
            report(line, "text-japanese", {label, displayUtf8(value, CodePage::Western)});
        }
    }

    // What setup.exe makes of an entry under the typical plug-in folder, by
    // the copy engine's own rule: a wildcard or an entry that leaves the
    // folder is refused; one that lands on the folder itself or on a device
    // names no file.
    EntryProblem classify(const std::string& entry) {
        if (hasWildcard(entry)) return EntryProblem::Wildcard;
        // The full-path call refuses a path past the limit, and setup.exe
        // then takes the entry for one that leads out.
        const std::string destination = kTypicalPluginFolder + entry;
        if (destination.size() >= kMaxPath && !platform_.fullPath(destination)) {
            return EntryProblem::TooLong;
        }
        switch (placeOfEntry(platform_, kTypicalPluginFolder, entry)) {
            case EntryPlace::Outside:
                return EntryProblem::Escapes;
            case EntryPlace::Nowhere:
                return EntryProblem::NoFile;
            case EntryPlace::Inside:
                break;
        }
        return EntryProblem::None;
    }

    void checkGeneral() {
        const std::string name = readChecked(kSectionGeneral, "Name", kCapacityGeneral);
        if (name.empty()) report(lineOf(kSectionGeneral, "Name"), "name-missing", {});
        const std::string key = readChecked(kSectionGeneral, "UninstallKey", kCapacityGeneral);
        const unsigned keyLine = lineOf(kSectionGeneral, "UninstallKey");
        if (key.empty()) {
            report(keyLine, "uninstall-key-missing", {});
        } else if (asciiLowerCase(key) == "tavik") {
            report(keyLine, "uninstall-key-host", {show(key)});
        } else if (hasBackslash(key, platform_)) {
            report(keyLine, "uninstall-key-backslash", {show(key)});
        } else if (asciiLowerCase(key) == asciiLowerCase(kTemplateUninstallKey)) {
            report(keyLine, "uninstall-key-template", {show(key)});
        }
        // Optional: only the list of installed programs shows them.
        const std::pair<const char*, const char*> shown[] = {{"Version", "version-missing"},
                                                             {"Publisher", "publisher-missing"}};
        for (const auto& [shownKey, code] : shown) {
            if (readChecked(kSectionGeneral, shownKey, kCapacityGeneral).empty())
                report(lineOf(kSectionGeneral, shownKey), code, {});
        }
    }

    // The Files walk of the copy engine for one readme; returns the keys it
    // reads from the list (the gap the readme fills excluded) and the key
    // that ends it.
    std::pair<std::set<unsigned>, unsigned> walkFiles(const std::string& readme,
                                                      const std::string& readmeKey) {
        std::set<unsigned> read;
        std::vector<std::string> copied;
        const std::string readmeLower = platform_.lowerCase(readme);
        bool readmeSeen = false;
        bool stopped = false;
        for (unsigned index = 0;; ++index) {
            const std::string key = decimalKey(index);
            std::string entry = readChecked(kSectionFiles, key, kCapacityFiles);
            unsigned line = lineOf(kSectionFiles, key);
            std::string label = "[Files] " + key;
            const bool listedReadme = !entry.empty() && platform_.lowerCase(entry) == readmeLower;
            if (platform_.lowerCase(entry) == readmeLower) readmeSeen = true;
            bool fromReadme = false;
            if (entry.empty()) {
                if (readmeSeen) return {read, index};
                fromReadme = true;
                entry = readme;
                readmeSeen = true;
                line = lineOf(kSectionGeneral, readmeKey);
                label = "[General] " + readmeKey;
            } else {
                read.insert(index);
            }
            if (!checkEntry(line, label, entry, copied, index + 1)) {
                // setup.exe stops at the first: nothing after it is copied, so
                // a later stop lists the same files as the first.
                stopped = true;
                continue;
            }
            if (!stopped) copied.push_back(show(entry));
            if (recordRemovals_) removals_.push_back({line, kTypicalPluginFolder + entry, true});
            if (listedReadme || fromReadme) {
                report(lineOf(kSectionGeneral, readmeKey), "readme-copied",
                       {show(readme), show(std::string(kTypicalPluginFolder) + entry),
                        std::to_string(index)});
            }
        }
    }

    // False when setup.exe stops at the entry.
    bool checkEntry(unsigned line, const std::string& label, const std::string& entry,
                    const std::vector<std::string>& copied, unsigned position) {
        switch (classify(entry)) {
            case EntryProblem::Escapes:
                report(line, "entry-escapes", {label, show(entry)}, copied, position);
                return false;
            case EntryProblem::Wildcard:
                report(line, "entry-wildcard", {label, show(entry)}, copied, position);
                return false;
            case EntryProblem::NoFile:
                report(line, "entry-no-file", {label, show(entry)}, copied, position);
                return false;
            case EntryProblem::TooLong:
                if (fileExists(platform_, kSourceFolder + entry)) {
                    listed_.insert(platform_.lowerCase(
                        platform_.fullPath(kSourceFolder + entry).value_or(entry)));
                }
                report(line, "path-too-long",
                       {kTypicalPluginFolder, show(entry),
                        std::to_string((kTypicalPluginFolder + entry).size())},
                       copied, position);
                return false;
            case EntryProblem::None:
                break;
        }
        if (!fileExists(platform_, kSourceFolder + entry)) {
            report(line, "file-missing", {label, show(entry)}, copied, position);
            return false;
        }
        listed_.insert(
            platform_.lowerCase(platform_.fullPath(kSourceFolder + entry).value_or(entry)));
        // The folders are made at backslashes only: a folder named before a
        // forward slash after the last backslash is never made.
        const std::size_t lastBackslash = entry.rfind('\\');
        if (entry.find('/', lastBackslash == std::string::npos ? 0 : lastBackslash) !=
            std::string::npos) {
            report(line, "entry-slash", {label, show(entry)}, copied, position);
            return false;
        }
        const std::string destination = kTypicalPluginFolder + entry;
        if (destination.size() >= kMaxPath) {
            report(line, "path-too-long",
                   {kTypicalPluginFolder, show(entry), std::to_string(destination.size())}, copied,
                   position);
            return false;
        }
        return true;
    }

    std::pair<std::set<unsigned>, unsigned> walkDelete() {
        std::set<unsigned> read;
        for (unsigned index = 0;; ++index) {
            const std::string key = decimalKey(index);
            const std::string entry = readChecked(kSectionDelete, key, kCapacityDelete);
            if (entry.empty()) return {read, index};
            read.insert(index);
            const unsigned line = lineOf(kSectionDelete, key);
            const EntryProblem problem = classify(entry);
            if (problem == EntryProblem::None || problem == EntryProblem::NoFile) {
                removals_.push_back({line, kTypicalPluginFolder + entry, false});
            }
            if (problem == EntryProblem::Escapes) {
                report(line, "delete-escapes", {show(entry)});
            } else if (problem == EntryProblem::Wildcard) {
                report(line, "delete-wildcard", {show(entry)});
            } else if (problem == EntryProblem::TooLong) {
                report(line, "record-too-long",
                       {kTypicalPluginFolder, show(entry),
                        std::to_string((kTypicalPluginFolder + entry).size())});
            }
        }
    }

    // Keys of a list that setup.exe never reaches.
    void reportUnread(const char* sectionName, const std::set<unsigned>& read, unsigned end) {
        const ScannedSection* section = firstSection(scan_, sectionName);
        if (!section) return;
        std::set<std::string> seen;
        for (const ScannedKey& key : section->keys) {
            if (!isDecimalKey(key.name) || !seen.insert(key.name).second) continue;
            if (!key.value || trim(*key.value).empty()) continue;
            if (!read.count(static_cast<unsigned>(std::stoul(key.name)))) {
                report(key.line, "key-after-gap", {key.name, sectionName, decimalKey(end)});
            }
        }
    }

    // Every user language the package gives a readme for, and the readme
    // each gets, for this code page's users.
    std::vector<std::string> languages() const {
        if (codePage_ == CodePage::Japanese) return {"JPN"};
        std::vector<std::string> result = {"ENU"};
        if (const ScannedSection* general = firstSection(scan_, kSectionGeneral)) {
            for (const ScannedKey& key : general->keys) {
                const std::string lower = asciiLowerCase(key.name);
                if (lower.size() > 6 && lower.compare(0, 6, "readme") == 0 &&
                    lower != "readmejpn") {
                    result.push_back(key.name.substr(6));
                }
            }
        }
        return result;
    }

    void run() {
        checkGeneral();
        std::set<std::string> walked;
        bool first = true;
        for (const std::string& language : languages()) {
            const std::string specific = "Readme" + language;
            const std::string readme = chooseReadme(description_, language);
            const bool own =
                !description_.readValue(kSectionGeneral, specific, kCapacityGeneral).empty();
            readChecked(kSectionGeneral, own ? specific : "Readme", kCapacityGeneral);
            if (!walked.insert(platform_.lowerCase(readme)).second) continue;
            const auto [read, end] = walkFiles(readme, own ? specific : "Readme");
            if (readme.empty()) report(lineOf(kSectionGeneral, "Readme"), "readme-none", {});
            if (first) reportUnread(kSectionFiles, read, end);
            first = false;
            recordRemovals_ = false;
        }
        checkFilesList();
        const auto [deleteRead, deleteEnd] = walkDelete();
        reportUnread(kSectionDelete, deleteRead, deleteEnd);
        checkFoldersLeft();
    }

    // A Files list that installs nothing of the plug-in: missing, empty, or
    // without key 0 (the list then ends at once, or the readme takes its
    // place). The uninstall entry is registered all the same.
    void checkFilesList() {
        bool anyEntry = false;
        if (const ScannedSection* files = firstSection(scan_, kSectionFiles)) {
            for (const ScannedKey& key : files->keys) {
                if (isDecimalKey(key.name) && key.value && !trim(*key.value).empty()) {
                    anyEntry = true;
                }
            }
        }
        // A run that aborts before installing registers nothing either.
        for (const Finding& finding : out_) {
            if (announcedBox(finding.code) == MessageId::MsgAbort) return;
        }
        const unsigned line = lineOf(kSectionFiles, "0");
        if (!anyEntry) {
            report(line, "files-empty", {});
        } else if (trim(description_.readValue(kSectionFiles, "0", kCapacityFiles)).empty()) {
            report(line, "files-no-zero", {});
        }
    }

    // The removal engine's walk over the records of the installation: each
    // deleted file's own folder is tried once, right after it, so a folder
    // that empties later stays.
    void checkFoldersLeft() {
        const std::string base = *folderKey(platform_, kTypicalPluginFolder);
        std::set<std::string> files;
        // Created folder -> the line of its first entry and its name as created.
        std::map<std::string, std::pair<unsigned, std::string>> folders;
        for (const Removal& removal : removals_) {
            if (!removal.placed) continue;
            const std::string full = *platform_.fullPath(removal.path);
            files.insert(platform_.lowerCase(full));
            for (std::string folder = folderPart(full, platform_); folder.size() > base.size();
                 folder = folderPart(removeTrailingDelimiter(folder, platform_), platform_)) {
                folders.emplace(platform_.lowerCase(folder), std::make_pair(removal.line, folder));
            }
        }
        auto isEmpty = [&](const std::string& folder) {
            const auto under = [&](const std::string& path) {
                return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
            };
            return std::none_of(files.begin(), files.end(), under) &&
                   std::none_of(folders.begin(), folders.end(),
                                [&](const auto& other) { return under(other.first); });
        };
        for (const Removal& removal : removals_) {
            const auto full = platform_.fullPath(removal.path);
            if (!full) continue;
            const std::string key = platform_.lowerCase(*full);
            if (full->size() >= kMaxPath || !files.erase(key)) continue;
            const std::string folder = folderPart(key, platform_);
            if (folders.count(folder) && isEmpty(folder)) folders.erase(folder);
        }
        for (const auto& [key, folder] : folders) {
            report(folder.first, "folder-left", {show(folder.second)});
        }
    }

    // The files some entry installs: full source paths in the platform's lower case.
    const std::set<std::string>& listed() const { return listed_; }
    MemoryPlatform& platform() { return platform_; }

private:
    MemoryPlatform platform_;
    CodePage codePage_;
    const ScannedFile& scan_;
    std::string descriptionFile_;
    std::vector<Finding>& out_;
    std::string descriptionPath_;
    DescriptionFile description_;
    std::set<std::string> listed_;
    struct Removal {
        unsigned line;
        std::string path;
        bool placed;  // copied by the installation, not only listed for deletion
    };
    // The records of the installation in key order, from the first walk.
    std::vector<Removal> removals_;
    bool recordRemovals_ = true;
};

// One letter inserted, dropped or changed turns one name into the other.
bool oneEditApart(const std::string& a, const std::string& b) {
    if (a == b) return false;
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1) return false;
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i]) ++i;
    const std::size_t skip = longer.size() == shorter.size() ? 1 : 0;
    return shorter.compare(i + skip, std::string::npos, longer, i + 1, std::string::npos) == 0;
}

std::string properName(const std::string& lower) {
    if (lower == "general") return kSectionGeneral;
    if (lower == "files") return kSectionFiles;
    if (lower == "delete") return kSectionDelete;
    return kSectionDelFiles;
}

// Findings of the file's layout, from the lines alone.
void checkLayout(const ScannedFile& scan, const std::string& file, std::vector<Finding>& out) {
    auto add = [&](unsigned line, const char* code, std::vector<std::string> values) {
        out.push_back(makeFinding(file, line, code, std::move(values)));
    };
    if (scan.byteOrderMark) add(1, "byte-order-mark", {});
    if (scan.utf16) add(1, "text-utf16", {});
    std::map<std::string, unsigned> firstLines;
    const std::set<std::string> known = {"general", "files", "delete", "delfiles"};
    for (std::size_t i = 0; i < scan.profile.sections().size(); ++i) {
        const ScannedSection& section = scan.profile.sections()[i];
        const std::string lower = asciiLowerCase(section.name);
        if (i == 0) {
            if (!section.keys.empty()) add(section.keys.front().line, "lines-before-section", {});
            continue;
        }
        const auto [at, isFirst] = firstLines.emplace(lower, section.line);
        if (!isFirst) {
            if (known.count(lower)) {
                add(section.line, "section-duplicate", {section.name, std::to_string(at->second)});
            }
            continue;
        }
        if (lower == "delfiles") add(section.line, "delfiles-shipped", {});
        if (!known.count(lower)) {
            // One letter off a name setup.exe reads: the maker meant that one.
            const auto meant = std::find_if(known.begin(), known.end(), [&](const std::string& k) {
                return oneEditApart(lower, k);
            });
            if (meant != known.end()) {
                add(section.line, "section-misspelt", {section.name, properName(*meant)});
            } else {
                add(section.line, "section-unknown", {section.name});
            }
            continue;
        }
        const bool list = lower == "files" || lower == "delete";
        std::map<std::string, unsigned> keys;
        for (const ScannedKey& key : section.keys) {
            const std::string keyLower = asciiLowerCase(key.name);
            if (list && !isDecimalKey(key.name)) {
                add(key.line, "key-not-decimal", {key.name, section.name});
                continue;
            }
            const bool readKey = list || keyLower == "name" || keyLower == "uninstallkey" ||
                                 keyLower.compare(0, 6, "readme") == 0;
            if (lower == "general" && keyLower.size() > 6 &&
                keyLower.compare(0, 6, "readme") == 0) {
                const std::string language = key.name.substr(6);
                const bool letters = language.size() == 3 &&
                                     std::all_of(language.begin(), language.end(), [](char c) {
                                         return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                                     });
                if (!letters) add(key.line, "readme-language-unknown", {key.name});
            }
            if (!readKey || lower == "delfiles") continue;
            const auto [first, isNew] = keys.emplace(keyLower, key.line);
            if (!isNew) add(key.line, "key-duplicate", {key.name, std::to_string(first->second)});
        }
    }
}

// The notes on which users get which readme.
void checkReadmeLanguages(const Package& package, const ScannedFile& scan, const std::string& file,
                          std::vector<Finding>& out) {
    const ScannedSection* general = firstSection(scan, kSectionGeneral);
    if (!general) return;
    // Reads of the description file only: the other files need not be there.
    MemoryPlatform platform(CodePage::Western);
    platform.setCallRecording(false);
    platform.addFile(std::string(kSourceFolder) + package.baseName + ".inf",
                     package.descriptionBytes);
    DescriptionFile description(platform, std::string(kSourceFolder) + package.baseName + ".inf");
    const std::string common = description.readValue(kSectionGeneral, "Readme", kCapacityGeneral);
    std::set<std::string> seen;
    for (const ScannedKey& key : general->keys) {
        const std::string lower = asciiLowerCase(key.name);
        if (lower.size() <= 6 || lower.compare(0, 6, "readme") != 0 || !seen.insert(lower).second) {
            continue;
        }
        const std::string specific =
            description.readValue(kSectionGeneral, key.name, kCapacityGeneral);
        if (specific.empty()) continue;
        const CodePage shown = lower == "readmejpn" ? CodePage::Japanese : CodePage::Western;
        out.push_back(makeFinding(file, key.line, "readme-language",
                                  {key.name.substr(6), displayUtf8(specific, shown),
                                   displayUtf8(common, CodePage::Western)}));
    }
}

// The box a stop finding announces, or nothing when the in-memory platform
// cannot show it (it knows no path length limit).
std::optional<MessageId> announcedBox(const std::string& code) {
    if (code == "entry-escapes" || code == "entry-wildcard" || code == "entry-slash") {
        return MessageId::MsgCopyFailed;
    }
    if (code == "entry-no-file" || code == "file-missing") return MessageId::MsgFileMissing;
    if (code == "name-missing" || code == "uninstall-key-missing" || code == "uninstall-key-host" ||
        code == "uninstall-key-backslash") {
        return MessageId::MsgAbort;
    }
    return std::nullopt;
}

// The fixed start of the message's text as the terminal shows it.
std::string boxStart(MessageId id, bool japanese) {
    const Message message = buildMessage(id, japanese, {});
    std::string text =
        displayUtf8(message.text.front().bytes, japanese ? CodePage::Japanese : CodePage::Western);
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// A stop of a simulated installation on a typical machine that the rules
// above did not foresee: the first error box differs from the one the first
// stop announces. Put at the entry the copy stopped at.
void checkBySimulation(const Package& package, const ScannedFile& scan, const std::string& file,
                       std::vector<Finding>& findings) {
    // The box text on each system, English first.
    std::optional<std::pair<unsigned, std::string>> stops[2];
    for (const bool japaneseUser : {false, true}) {
        const Systems own = japaneseUser ? Systems::Japanese : Systems::English;
        const Finding* first = nullptr;
        for (const Finding& finding : findings) {
            if (!announcedBox(finding.code) && finding.code != "path-too-long") continue;
            if (finding.systems != Systems::All && finding.systems != own) continue;
            if (!first || finding.copyPosition < first->copyPosition) first = &finding;
        }
        // The in-memory platform knows no path length limit.
        if (first && !announcedBox(first->code)) continue;
        MachineOptions options;
        options.japaneseUser = japaneseUser;
        options.answers = std::vector<Button>(8, Button::Yes);
        options.installOnly = true;
        const Simulation simulation = runSimulation(package, options);
        const auto box =
            std::find_if(simulation.install.boxes.begin(), simulation.install.boxes.end(),
                         [](const SimulatedBox& b) { return b.icon == "error"; });
        if (box == simulation.install.boxes.end()) continue;
        unsigned copied = 0;
        for (const Change& change : simulation.install.changes) {
            if (change.kind == ChangeKind::FileWritten &&
                asciiLowerCase(change.path).rfind(asciiLowerCase(kTypicalPluginFolder), 0) == 0) {
                ++copied;
            }
        }
        // The same stop as foreseen, with the box it announces.
        const bool samePlace =
            first && (first->copyPosition == copied + 1 || first->copyPosition == 0);
        if (samePlace &&
            box->text.rfind(boxStart(*announcedBox(first->code), japaneseUser), 0) == 0) {
            continue;
        }
        std::string text = box->text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        stops[japaneseUser ? 1 : 0] = std::make_pair(copied, text);
    }
    if (!stops[0] && !stops[1]) return;
    const auto& known = stops[0] ? stops[0] : stops[1];
    unsigned line = 1;
    if (const ScannedSection* files = firstSection(scan, kSectionFiles)) {
        line = files->line > 0 ? files->line : 1;
        if (const ScannedKey* key = firstKey(scan, *files, decimalKey(known->first)))
            line = key->line;
    }
    Finding finding = makeFinding(file, line, "install-fails",
                                  {stops[0] ? stops[0]->second : stops[1]->second,
                                   stops[1] ? stops[1]->second : stops[0]->second});
    finding.copyPosition = known->first + 1;
    finding.systems = !stops[1] ? Systems::English : !stops[0] ? Systems::Japanese : Systems::All;
    findings.push_back(std::move(finding));
}

bool sameFinding(const Finding& a, const Finding& b) {
    return a.line == b.line && a.code == b.code && a.values.size() == b.values.size() &&
           (a.values.empty() || a.values[0] == b.values[0]);
}

}  // namespace

std::vector<Finding> checkPackage(const Package& package, const std::string& displayFolder) {
    const std::string descriptionName = package.baseName + ".inf";
    const std::string file = displayFolder + descriptionName;
    std::vector<Finding> findings;

    const ScannedFile scan = scanDescription(package.descriptionBytes, CodePage::Western);
    checkLayout(scan, file, findings);
    checkReadmeLanguages(package, scan, file, findings);

    std::vector<Finding> english;
    std::vector<Finding> japanese;
    std::set<std::string> listedEnglish;
    std::set<std::string> listedJapanese;
    {
        CheckRun run(package, scan, CodePage::Western, file, english);
        run.run();
        listedEnglish = run.listed();
    }
    {
        const ScannedFile japaneseScan =
            scanDescription(package.descriptionBytes, CodePage::Japanese);
        CheckRun run(package, japaneseScan, CodePage::Japanese, file, japanese);
        run.run();
        listedJapanese = run.listed();
    }
    for (Finding& finding : english) {
        const bool inBoth =
            std::any_of(japanese.begin(), japanese.end(),
                        [&](const Finding& other) { return sameFinding(finding, other); });
        if (!inBoth) finding.systems = Systems::English;
        findings.push_back(finding);
    }
    for (Finding& finding : japanese) {
        const bool inBoth = std::any_of(english.begin(), english.end(), [&](const Finding& other) {
            return sameFinding(finding, other);
        });
        if (inBoth) continue;
        finding.systems = Systems::Japanese;
        findings.push_back(finding);
    }

    checkBySimulation(package, scan, file, findings);

    // The package's own files: setup.exe beside the description file, names
    // without an ANSI form, files nothing installs.
    bool setupFound = false;
    for (const PackageFile& packageFile : package.files) {
        const std::string lower = asciiLowerCase(packageFile.path);
        if (lower == "setup.exe") setupFound = true;
        const std::string shown = displayFolder + packageFile.path;
        for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
            if (!ansiName(packageFile.path, codePage)) {
                findings.push_back(makeFinding(
                    shown, 1, "name-not-ansi",
                    {packageFile.path,
                     codePage == CodePage::Japanese ? "932 (Japanese)" : "1252 (English)"}));
            }
        }
        if (lower == "setup.exe" || lower == asciiLowerCase(descriptionName)) continue;
        bool listed = false;
        for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
            const auto name = ansiName(packageFile.path, codePage);
            if (!name) continue;
            const auto& set = codePage == CodePage::Western ? listedEnglish : listedJapanese;
            const PathStyle style{kSourceFolder, codePage};
            const std::string full = fullPathOf(kSourceFolder + *name, style).value_or(*name);
            if (set.count(ansiLowerCase(full, codePage))) listed = true;
        }
        if (!listed) {
            findings.push_back(makeFinding(shown, 1, "file-unlisted", {packageFile.path}));
        }
    }
    for (const std::string& link : package.links) {
        findings.push_back(makeFinding(displayFolder + link, 1, "file-link", {link}));
    }
    if (!setupFound) {
        findings.push_back(makeFinding(file, 1, "setup-missing", {descriptionName}));
    }
    // Names setup.exe refuses to run under: a setup program named like
    // Tavik's own, a base name that leaves the extraction no folder of its own.
    for (const PackageFile& packageFile : package.files) {
        if (asciiLowerCase(packageFile.path) == "tavik.exe") {
            findings.push_back(makeFinding(displayFolder + packageFile.path, 1,
                                           "setup-named-like-tavik", {packageFile.path}));
        }
    }
    if (trim(package.baseName).find_first_not_of('.') == std::string::npos) {
        findings.push_back(makeFinding(file, 1, "base-name-no-folder", {package.baseName}));
    }

    // One report per place and kind: a readme walked for several languages
    // meets the same entries again.
    std::vector<Finding> unique;
    for (Finding& finding : findings) {
        const bool repeated = std::any_of(unique.begin(), unique.end(), [&](const Finding& kept) {
            return kept.file == finding.file && sameFinding(kept, finding) &&
                   kept.systems == finding.systems;
        });
        if (!repeated) unique.push_back(std::move(finding));
    }
    std::stable_sort(unique.begin(), unique.end(), [&](const Finding& a, const Finding& b) {
        const bool aOwn = a.file == file;
        const bool bOwn = b.file == file;
        return std::tie(bOwn, a.file, a.line) < std::tie(aOwn, b.file, b.line);
    });
    return unique;
}

std::vector<Finding> filterFindings(const std::vector<Finding>& findings,
                                    const FindingFilter& filter, const Package& package,
                                    const std::string& descriptionFile) {
    // Every line the reader keeps (headers and keys; comments are keys), in
    // order; a comment silences its codes on the next of them.
    std::vector<std::pair<unsigned, std::string>> lines;
    for (const ProfileSection& section :
         parseProfile(package.descriptionBytes, CodePage::Western)) {
        if (section.line > 0) lines.emplace_back(section.line, "");
        for (const ProfileKey& key : section.keys) {
            lines.emplace_back(key.line, key.value ? key.name + "=" + *key.value : key.name);
        }
    }
    std::sort(lines.begin(), lines.end());
    std::set<std::pair<unsigned, std::string>> silenced;
    const std::string marker = "setup-check: ignore ";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& text = lines[i].second;
        if (text.rfind(";", 0) != 0) continue;
        const std::string rest = trim(text.substr(1));
        if (rest.compare(0, marker.size(), marker) != 0) continue;
        std::string codes = rest.substr(marker.size());
        for (std::size_t begin = 0; begin <= codes.size();) {
            std::size_t end = codes.find(',', begin);
            if (end == std::string::npos) end = codes.size();
            const std::string code = trim(codes.substr(begin, end - begin));
            if (!code.empty()) silenced.emplace(lines[i + 1].first, code);
            begin = end + 1;
        }
    }
    std::vector<Finding> kept;
    for (const Finding& finding : findings) {
        if (filter.ignored.count(finding.code)) continue;
        if (filter.errorsOnly && finding.severity != Severity::Error) continue;
        if (finding.systems == Systems::English && !filter.english) continue;
        if (finding.systems == Systems::Japanese && !filter.japanese) continue;
        if (finding.file == descriptionFile && silenced.count({finding.line, finding.code})) {
            continue;
        }
        kept.push_back(finding);
    }
    return kept;
}

bool hasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Error; });
}

}  // namespace setup
