// The checks of the description file's lists: each run places the package on
// an in-memory system of one code page and walks the General values and the
// Files and Delete lists with the walks of the copy engine and
// recordExtraDeletions themselves (files/list_walk.h), asking the product's
// text rules (placeOfEntry, fileExists, folderKey) at each entry as those and
// the removal engine do. It does not merge the runs of the two systems:
// checkPackage does.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>

#include "checker/check_parts.h"
#include "checker/code_page_text.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "driver/setup_driver.h"
#include "files/file_operations.h"
#include "files/list_walk.h"
#include "memory/ansi_text.h"
#include "memory/full_path.h"
#include "messages/messages.h"

namespace setup {

namespace {

// Whether trim leaves nothing of the value (no copy of it: a list may hold
// many keys).
bool blankValue(std::string_view value) {
    return std::all_of(value.begin(), value.end(), isBlankByte);
}

// The UninstallKey of examples/template: left unchanged in two plug-ins,
// each installation overwrites the other's uninstall entry.
constexpr char kTemplateUninstallKey[] = "MyPlugIn";
// Reads with this capacity give the whole value, for comparing with what
// setup.exe reads.
constexpr std::size_t kWholeValue = 1 << 20;

enum class EntryProblem { None, Escapes, Wildcard, Colon, NoFile, TooLong };

// The keys of a list that a walk read, by number.
class KeysRead {
public:
    void add(unsigned key) {
        if (key >= read_.size()) read_.resize(key + 1);
        read_[key] = true;
    }
    bool has(unsigned key) const { return key < read_.size() && read_[key]; }

private:
    std::vector<bool> read_;
};

// The files one Files walk has copied so far. setup.exe stops at the first
// stop and copies nothing after it, so every stop of the walk lists the same
// files: the list is taken into one shared list at the first stop, and
// nothing is added after it. The entries are kept as read and shown only
// then: a walk without a stop shows none of them.
class CopiedSoFar {
public:
    explicit CopiedSoFar(CodePage codePage) : codePage_(codePage) {}
    bool stopped() const { return atStop_ != nullptr; }
    void add(const std::string& entry) {
        entries_ += entry;
        ends_.push_back(entries_.size());
    }
    std::shared_ptr<const std::vector<std::string>> atStop() {
        if (!atStop_) {
            std::vector<std::string> shown;
            shown.reserve(ends_.size());
            std::size_t begin = 0;
            for (const std::size_t end : ends_) {
                shown.push_back(displayUtf8(entries_.substr(begin, end - begin), codePage_));
                begin = end;
            }
            entries_ = std::string();
            ends_ = std::vector<std::size_t>();
            atStop_ = std::make_shared<const std::vector<std::string>>(std::move(shown));
        }
        return atStop_;
    }

private:
    CodePage codePage_;
    std::string entries_;            // one after the other
    std::vector<std::size_t> ends_;  // where each ends in entries_
    std::shared_ptr<const std::vector<std::string>> atStop_;
};

// Where a finding about an entry points, and the name it gives the entry:
// a Files key, or the readme that fills the list's gap. The name is made
// only for a finding.
struct EntryAt {
    unsigned line;
    unsigned index;
    const std::string* readmeKey;  // the General key of the readme, or null for a Files key

    std::string label() const {
        return readmeKey ? "[General] " + *readmeKey : "[Files] " + decimalKey(index);
    }
};

class CheckRun {
public:
    CheckRun(const Package& package, const ScannedFile& scan, CodePage codePage,
             const std::string& descriptionFile, std::vector<Finding>& out)
        : platform_(codePage),
          codePage_(codePage),
          scan_(scan),
          descriptionFile_(descriptionFile),
          out_(out),
          // Read by the name the system's setup.exe has for it: the
          // package's names are UTF-8, the machine's its code page's.
          descriptionPath_(std::string(kCheckSourceFolder) +
                           listedName(package.baseName + ".inf", codePage)),
          description_(platform_, descriptionPath_) {
        // Nothing here reads the pauses: logged, each read would keep one.
        platform_.setPauseLogging(false);
        // The checks ask for the names again: kept from here on.
        placePackage(platform_, package, codePage, kCheckSourceFolder, true);
        platform_.addFolder(kTypicalPluginFolder);
        base_ = *folderKey(platform_, kTypicalPluginFolder);
    }

    std::string show(const std::string& bytes) const { return displayUtf8(bytes, codePage_); }

    unsigned lineOf(const std::string& section, const std::string& key) const {
        const ScannedSection* found = firstSection(scan_, section);
        if (!found) return 1;
        if (const ScannedKey* line = firstKey(scan_, *found, key)) return line->line();
        return found->line == 0 ? 1 : found->line;
    }

    void report(unsigned line, FindingCode code, FindingValues values,
                std::shared_ptr<const std::vector<std::string>> copiedBefore = nullptr,
                unsigned copyPosition = 0) {
        Finding finding = makeFinding(descriptionFile_, line, code, std::move(values));
        finding.copiedBefore = std::move(copiedBefore);
        finding.copyPosition = copyPosition;
        out_.push_back(std::move(finding));
    }

    // The value setup.exe reads, with the findings about its length and
    // blanks. Only setup.exe's own read goes through the platform: the whole
    // value is read from the scan, the same parse of the same bytes in the
    // same code page, by the same lookup and the same read rule.
    // Sets *line, when given, to the key's line as lineOf gives it.
    std::string readChecked(const std::string& section, const std::string& key,
                            std::size_t capacity, unsigned* line = nullptr) {
        const ProfileKey* scanned = scan_.profile.findKey(section, key);
        if (line) *line = scanned ? scanned->line() : lineOf(section, key);
        const std::string whole = scanned && scanned->value()
                                      ? profileReadResult(*scanned->value(), kWholeValue, codePage_)
                                      : std::string();
        const std::string value = description_.readValue(section.c_str(), key.c_str(), capacity);
        const auto label = [&] { return section + "/" + key; };
        const std::string trimmed = trim(whole);
        if (trimmed != value) {
            report(lineOf(section, key), FindingCode::ValueCut,
                   {label(), std::to_string(trimmed.size()), std::to_string(capacity - 1),
                    show(value)});
        } else if (whole != value) {
            report(lineOf(section, key), FindingCode::ValueBlanks, {label(), show(value)});
        }
        if (hasNonAscii(value)) checkCodePage(lineOf(section, key), label(), value);
        return value;
    }

    void checkCodePage(unsigned line, const std::string& label, const std::string& value) {
        if (isNonAsciiUtf8(value)) {
            report(line, FindingCode::TextUtf8,
                   {label, displayUtf8(value, CodePage::Western),
                    displayUtf8(value, CodePage::Japanese)});
        } else if (codePage_ == CodePage::Western && toUtf8(value, CodePage::Japanese)) {
            // Only English systems show it wrong: the finding is theirs.
            report(line, FindingCode::TextJapanese, {label, displayUtf8(value, CodePage::Western)});
        }
    }

    // What setup.exe makes of an entry under the typical plug-in folder, by
    // the copy engine's own rule: a wildcard, a stream's colon or an entry
    // that leaves the folder is refused; one that lands on the folder itself
    // or on a device names no file.
    EntryProblem classify(const std::string& entry) {
        if (hasWildcard(entry)) return EntryProblem::Wildcard;
        // A colon names a stream, unless the entry is a path of a drive or
        // of its root, which leads out whatever follows.
        const bool rooted = !entry.empty() && (entry[0] == '\\' || entry[0] == '/' ||
                                               (entry.size() >= 2 && entry[1] == ':'));
        if (!rooted && entry.find(':') != std::string::npos) return EntryProblem::Colon;
        // The full-path call refuses a path past the limit, and setup.exe
        // then takes the entry for one that leads out.
        if (kTypicalPluginFolder.size() + entry.size() >= kMaxPath &&
            !platform_.fullPath(kTypicalPluginFolder + entry)) {
            return EntryProblem::TooLong;
        }
        switch (placeOfEntry(platform_, kTypicalPluginFolder, entry, base_)) {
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
        if (name.empty()) report(lineOf(kSectionGeneral, "Name"), FindingCode::NameMissing, {});
        const std::string key = readChecked(kSectionGeneral, "UninstallKey", kCapacityGeneral);
        const unsigned keyLine = lineOf(kSectionGeneral, "UninstallKey");
        if (key.empty()) {
            report(keyLine, FindingCode::UninstallKeyMissing, {});
        } else if (asciiLowerCase(key) == "tavik") {
            report(keyLine, FindingCode::UninstallKeyHost, {show(key)});
        } else if (hasBackslash(key, platform_)) {
            report(keyLine, FindingCode::UninstallKeyBackslash, {show(key)});
        } else if (asciiLowerCase(key) == asciiLowerCase(kTemplateUninstallKey)) {
            report(keyLine, FindingCode::UninstallKeyTemplate, {show(key)});
        }
        // Optional: only the list of installed programs shows them.
        const std::pair<const char*, FindingCode> shown[] = {
            {"Version", FindingCode::VersionMissing}, {"Publisher", FindingCode::PublisherMissing}};
        for (const auto& [shownKey, code] : shown) {
            if (readChecked(kSectionGeneral, shownKey, kCapacityGeneral).empty())
                report(lineOf(kSectionGeneral, shownKey), code, {});
        }
    }

    // The Files walk of the copy engine for one readme, through the engine's
    // own walk; returns the keys it reads from the list (the gap the readme
    // fills excluded) and the key that ends it. Unlike setup.exe it goes on
    // after a stop, to check every entry.
    std::pair<KeysRead, unsigned> walkFiles(const std::string& readme,
                                            const std::string& readmeKey) {
        KeysRead read;
        CopiedSoFar copied(codePage_);
        const std::string readmeLower = platform_.lowerCase(readme);
        const std::string section = kSectionFiles;
        unsigned end = 0;
        unsigned keyLine = 0;  // of the key read last: each visit follows the read of its key
        const auto readKey = [&](unsigned index) {
            return readChecked(section, decimalKey(index), kCapacityFiles, &keyLine);
        };
        walkFilesList(platform_, readme, readKey,
                      [&](unsigned index, const std::string& entry, bool fromReadme) {
                          end = index + 1;
                          EntryAt at{keyLine, index, nullptr};
                          if (fromReadme) {
                              at.line = lineOf(kSectionGeneral, readmeKey);
                              at.readmeKey = &readmeKey;
                          } else {
                              read.add(index);
                          }
                          if (!checkEntry(at, entry, copied, index + 1)) return true;
                          if (!copied.stopped()) copied.add(entry);
                          if (recordRemovals_) addRecord(at.line, entry, true);
                          // The lower case keeps the length: a name of another
                          // length is not the readme.
                          if (fromReadme || (entry.size() == readmeLower.size() &&
                                             platform_.lowerCase(entry) == readmeLower)) {
                              report(lineOf(kSectionGeneral, readmeKey), FindingCode::ReadmeCopied,
                                     {show(readme), show(std::string(kTypicalPluginFolder) + entry),
                                      std::to_string(index)});
                          }
                          return true;
                      });
        return {read, end};
    }

    // False when setup.exe stops at the entry.
    bool checkEntry(const EntryAt& at, const std::string& entry, CopiedSoFar& copied,
                    unsigned position) {
        const auto stop = [&](FindingCode code, FindingValues values) {
            report(at.line, code, std::move(values), copied.atStop(), position);
            return false;
        };
        std::string& source = source_;
        source.assign(kCheckSourceFolder);
        source += entry;
        switch (classify(entry)) {
            case EntryProblem::Escapes:
                return stop(FindingCode::EntryEscapes, {at.label(), show(entry)});
            case EntryProblem::Wildcard:
                return stop(FindingCode::EntryWildcard, {at.label(), show(entry)});
            case EntryProblem::Colon:
                return stop(FindingCode::EntryColon, {at.label(), show(entry)});
            case EntryProblem::NoFile:
                return stop(FindingCode::EntryNoFile, {at.label(), show(entry)});
            case EntryProblem::TooLong:
                if (fileExists(platform_, source)) addListed(source, entry);
                return stop(FindingCode::PathTooLong,
                            {kTypicalPluginFolder, show(entry),
                             std::to_string((kTypicalPluginFolder + entry).size())});
            case EntryProblem::None:
                break;
        }
        if (!fileExists(platform_, source)) {
            return stop(FindingCode::FileMissing, {at.label(), show(entry)});
        }
        addListed(source, entry);
        // The folders are made at backslashes only: a folder named before a
        // forward slash after the last backslash is never made.
        const std::size_t lastBackslash = entry.rfind('\\');
        if (entry.find('/', lastBackslash == std::string::npos ? 0 : lastBackslash) !=
            std::string::npos) {
            return stop(FindingCode::EntrySlash, {at.label(), show(entry)});
        }
        const std::size_t destinationSize = kTypicalPluginFolder.size() + entry.size();
        if (destinationSize >= kMaxPath) {
            return stop(FindingCode::PathTooLong,
                        {kTypicalPluginFolder, show(entry), std::to_string(destinationSize)});
        }
        return true;
    }

    // The Delete walk of recordExtraDeletions, through its own walk.
    std::pair<KeysRead, unsigned> walkDelete() {
        KeysRead read;
        const std::string section = kSectionDelete;
        unsigned line = 0;  // of the key read last: each visit follows the read of its key
        const auto readKey = [&](unsigned index) {
            return readChecked(section, decimalKey(index), kCapacityDelete, &line);
        };
        const unsigned end = walkList(readKey, [&](unsigned index, const std::string& entry) {
            read.add(index);
            const EntryProblem problem = classify(entry);
            if (problem == EntryProblem::None) addRecord(line, entry, false);
            if (problem == EntryProblem::Escapes) {
                report(line, FindingCode::DeleteEscapes, {show(entry)});
            } else if (problem == EntryProblem::Wildcard) {
                report(line, FindingCode::DeleteWildcard, {show(entry)});
            } else if (problem == EntryProblem::Colon) {
                report(line, FindingCode::DeleteColon, {show(entry)});
            } else if (problem == EntryProblem::NoFile) {
                report(line, FindingCode::DeleteNoFile, {show(entry)});
            } else if (problem == EntryProblem::TooLong) {
                report(line, FindingCode::RecordTooLong,
                       {kTypicalPluginFolder, show(entry),
                        std::to_string((kTypicalPluginFolder + entry).size())});
            }
            return true;
        });
        return {read, end};
    }

    // Keys of a list that setup.exe never reaches.
    void reportUnread(const char* sectionName, const KeysRead& read, unsigned end) {
        const ScannedSection* section = firstSection(scan_, sectionName);
        if (!section) return;
        // Each number once, at its first key: the numbers read are never
        // reported, so only the others need remembering.
        std::unordered_set<unsigned> seen;
        for (const ScannedKey& key : section->keys) {
            if (!isDecimalKey(key.name())) continue;
            const unsigned number = decimalKeyNumber(key.name());
            if (read.has(number) || !seen.insert(number).second) continue;
            if (!key.value() || blankValue(*key.value())) continue;
            report(key.line(), FindingCode::KeyAfterGap,
                   {std::string(key.name()), sectionName, decimalKey(end)});
        }
    }

    // Every user language the package gives a readme for, and the readme
    // each gets, for this code page's users.
    std::vector<std::string> languages() const {
        if (codePage_ == CodePage::Japanese) return {"JPN"};
        std::vector<std::string> result = {"ENU"};
        if (const ScannedSection* general = firstSection(scan_, kSectionGeneral)) {
            for (const ScannedKey& key : general->keys) {
                const std::string name(key.name());
                const std::string lower = asciiLowerCase(name);
                if (lower.size() > 6 && lower.compare(0, 6, "readme") == 0 &&
                    lower != "readmejpn") {
                    result.push_back(name.substr(6));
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
                !description_.readValue(kSectionGeneral, specific.c_str(), kCapacityGeneral)
                     .empty();
            readChecked(kSectionGeneral, own ? specific : "Readme", kCapacityGeneral);
            if (!walked.insert(platform_.lowerCase(readme)).second) continue;
            const auto [read, end] = walkFiles(readme, own ? specific : "Readme");
            if (readme.empty())
                report(lineOf(kSectionGeneral, "Readme"), FindingCode::ReadmeNone, {});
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
                if (isDecimalKey(key.name()) && key.value() && !blankValue(*key.value())) {
                    anyEntry = true;
                }
            }
        }
        // A run that aborts before installing registers nothing either.
        for (const Finding& finding : out_) {
            if (findingKind(finding.code).announcedBox == MessageId::MsgAbort) return;
        }
        const unsigned line = lineOf(kSectionFiles, "0");
        if (!anyEntry) {
            report(line, FindingCode::FilesEmpty, {});
        } else if (trim(description_.readValue(kSectionFiles, "0", kCapacityFiles)).empty()) {
            report(line, FindingCode::FilesNoZero, {});
        }
    }

    // The source file the entry names (source, found by fileExists) is among
    // the listed: its full source path in the system's lower case.
    void addListed(const std::string& source, const std::string& entry) {
        listedKeys_ += platform_.lowerCase(platform_.fullPath(source).value_or(entry));
        listedEnds_.push_back(listedKeys_.size());
    }

    // Records a removal of the installation, in the removal engine's order,
    // for checkFoldersLeft; placed when the installation copies the file (a
    // folder it lies in is then created). The entry is one classify found
    // inside the folder: its key lies below base_, and is kept without it
    // (so are the folders'), which orders the keys as the whole keys.
    void addRecord(unsigned line, const std::string& entry, bool placed) {
        const auto full = platform_.fullPath(kTypicalPluginFolder + entry);
        // No full path at all: nothing to delete, and no folder made.
        if (!full) return;
        const std::string whole = platform_.lowerCase(*full);
        if (!liesBelow(whole, base_)) return;
        const std::string_view key = std::string_view(whole).substr(base_.size());
        Record record;
        record.begin = recordKeys_.size();
        record.size = key.size();
        // base_ ends in a backslash of its own, so the key starts a character
        // and the last delimiter after it is the whole path's last.
        record.folderLength =
            static_cast<std::uint32_t>(folderPart(std::string(key), platform_).size());
        record.line = line;
        record.tooLong = full->size() >= kMaxPath;
        record.placed = placed;
        recordKeys_ += key;
        records_.push_back(record);
        if (!placed) return;
        // Compared in lower case: a folder that differs only in case is one
        // met before, whose folders are in.
        const std::string_view lowerFolder = key.substr(0, record.folderLength);
        if (lowerFolder == lastFolder_) return;
        lastFolder_.assign(lowerFolder);
        for (std::string folder = folderPart(*full, platform_); folder.size() > base_.size();
             folder = folderPart(removeTrailingDelimiter(folder, platform_), platform_)) {
            // A folder met before came with all the folders above it.
            if (!folders_
                     .try_emplace(platform_.lowerCase(folder).substr(base_.size()), line, folder)
                     .second)
                break;
        }
    }

    // The removal engine's walk over the records of the installation: each
    // deleted file's own folder is tried once, right after it, so a folder
    // that empties later stays.
    void checkFoldersLeft() {
        const auto keyOf = [&](const Record& record) {
            return std::string_view(recordKeys_).substr(record.begin, record.size);
        };
        // The files placed, each key once, by bytes; a file deleted is passed
        // over from then on: next leads past it (kept short as it is followed).
        std::vector<std::uint32_t> files;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (records_[i].placed) files.push_back(static_cast<std::uint32_t>(i));
        }
        const auto byKey = [&](std::uint32_t a, std::uint32_t b) {
            return keyOf(records_[a]) < keyOf(records_[b]);
        };
        std::stable_sort(files.begin(), files.end(), byKey);
        files.erase(std::unique(files.begin(), files.end(),
                                [&](std::uint32_t a, std::uint32_t b) {
                                    return keyOf(records_[a]) == keyOf(records_[b]);
                                }),
                    files.end());
        const auto fileKey = [&](std::size_t at) { return keyOf(records_[files[at]]); };
        std::vector<std::uint32_t> next(files.size() + 1);
        for (std::size_t i = 0; i < next.size(); ++i) next[i] = static_cast<std::uint32_t>(i);
        const auto present = [&](std::size_t at) {
            std::size_t found = at;
            while (next[found] != found) found = next[found];
            while (next[at] != at) {
                const std::size_t after = next[at];
                next[at] = static_cast<std::uint32_t>(found);
                at = after;
            }
            return found;
        };
        // The first of files after those before key (or, past, those up to it).
        const auto boundOf = [&](std::string_view key, bool past) {
            return static_cast<std::size_t>(
                std::partition_point(files.begin(), files.end(),
                                     [&](std::uint32_t i) {
                                         const std::string_view other = keyOf(records_[i]);
                                         return past ? other <= key : other < key;
                                     }) -
                files.begin());
        };
        // Both are ordered by bytes, so what lies under a folder comes right
        // after it: one look each, not a walk of every file per removal.
        auto isEmpty = [&](std::string_view folder) {
            const auto under = [&](std::string_view path) {
                return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
            };
            const std::size_t file = present(boundOf(folder, true));
            const auto other = folders_.upper_bound(folder);
            return !(file < files.size() && under(fileKey(file))) &&
                   !(other != folders_.end() && under(other->first));
        };
        for (const Record& record : records_) {
            if (record.tooLong) continue;
            const std::string_view key = keyOf(record);
            const std::size_t at = boundOf(key, false);
            if (at == files.size() || fileKey(at) != key || next[at] != at) continue;
            next[at] = static_cast<std::uint32_t>(at + 1);
            const std::string_view folder = key.substr(0, record.folderLength);
            const auto found = folders_.find(folder);
            if (found != folders_.end() && isEmpty(folder)) folders_.erase(found);
        }
        for (const auto& [key, folder] : folders_) {
            report(folder.first, FindingCode::FolderLeft, {show(folder.second)});
        }
    }

    // For each of the package's files, whether some entry installs it: its
    // full source path on this system, in the system's lower case, is
    // among those the entries named.
    std::vector<bool> listedFiles(const Package& package) const {
        // Looked up by hash: the entries come in the order of their keys'
        // numbers, not of their paths, and sorting long paths of one long
        // common start took more than the rest of this.
        std::unordered_set<std::string_view> keys;
        keys.reserve(listedEnds_.size());
        std::size_t begin = 0;
        for (const std::size_t end : listedEnds_) {
            keys.insert(std::string_view(listedKeys_).substr(begin, end - begin));
            begin = end;
        }
        std::vector<bool> listed(package.files.size());
        const PathStyle style{kCheckSourceFolder, codePage_};
        std::string source;
        for (std::size_t i = 0; i < package.files.size(); ++i) {
            source.assign(kCheckSourceFolder);
            if (!package.files.appendAnsiName(i, codePage_, source)) continue;
            const auto full = fullPathOf(source, style);
            const std::string key = ansiLowerCase(
                full ? *full : source.substr(sizeof kCheckSourceFolder - 1), codePage_);
            listed[i] = keys.count(std::string_view(key)) != 0;
        }
        return listed;
    }

private:
    MemoryPlatform platform_;
    CodePage codePage_;
    const ScannedFile& scan_;
    SharedName descriptionFile_;
    std::vector<Finding>& out_;
    std::string descriptionPath_;
    DescriptionFile description_;
    std::string base_;    // folderKey of the typical plug-in folder
    std::string source_;  // the source path of the entry checkEntry checks: one text for all
    // The lower-case full source paths of the files some entry installs, one
    // after the other, and where each ends.
    std::string listedKeys_;
    std::vector<std::size_t> listedEnds_;
    // A record of the installation as the removal engine meets it: the
    // lower-case key of its full path below base_ (in recordKeys_), the
    // length of the key's folder part, whether it is too long to delete.
    struct Record {
        std::size_t begin = 0;
        std::uint32_t size = 0;
        std::uint32_t folderLength = 0;
        unsigned line = 0;
        bool tooLong = false;
        bool placed = false;  // copied by the installation, not only listed for deletion
    };
    // The records in key order, from the first walk, and their keys one
    // after the other.
    std::vector<Record> records_;
    std::string recordKeys_;
    // Created folder (its key below base_) -> the line of its first entry and
    // its name as created.
    std::map<std::string, std::pair<unsigned, std::string>, std::less<>> folders_;
    std::string lastFolder_;  // lower case, of the last placed record: its folders are in
    bool recordRemovals_ = true;
};

}  // namespace

std::vector<bool> checkLists(const Package& package, const ScannedFile& scan, CodePage codePage,
                             const std::string& file, std::vector<Finding>& out) {
    // A description file that the system cannot name is never read there:
    // its name-not-ansi finding and the cross-check's stop say so, and
    // findings of values read as blank would be false.
    if (!ansiName(package.baseName + ".inf", codePage)) {
        return std::vector<bool>(package.files.size(), false);
    }
    CheckRun run(package, scan, codePage, file, out);
    run.run();
    return run.listedFiles(package);
}

void checkReadmeLanguages(const Package& package, const ScannedFile& scan, const std::string& file,
                          std::vector<Finding>& out) {
    const ScannedSection* general = firstSection(scan, kSectionGeneral);
    if (!general) return;
    const auto isLanguageReadme = [](const std::string& lower) {
        return lower.size() > 6 && lower.compare(0, 6, "readme") == 0;
    };
    // Without such a key there is nothing to read.
    if (std::none_of(general->keys.begin(), general->keys.end(), [&](const ScannedKey& key) {
            return isLanguageReadme(asciiLowerCase(std::string(key.name())));
        })) {
        return;
    }
    // Reads of the description file only: the other files need not be there.
    MemoryPlatform platform(CodePage::Western);
    platform.addFile(std::string(kCheckSourceFolder) + package.baseName + ".inf",
                     package.descriptionBytes);
    DescriptionFile description(platform,
                                std::string(kCheckSourceFolder) + package.baseName + ".inf");
    const std::string common = description.readValue(kSectionGeneral, "Readme", kCapacityGeneral);
    std::set<std::string> seen;
    for (const ScannedKey& key : general->keys) {
        const std::string name(key.name());
        const std::string lower = asciiLowerCase(name);
        if (!isLanguageReadme(lower) || !seen.insert(lower).second) continue;
        const std::string specific =
            description.readValue(kSectionGeneral, name.c_str(), kCapacityGeneral);
        if (specific.empty()) continue;
        const CodePage shown = lower == "readmejpn" ? CodePage::Japanese : CodePage::Western;
        out.push_back(makeFinding(file, key.line(), FindingCode::ReadmeLanguage,
                                  {name.substr(6), displayUtf8(specific, shown),
                                   displayUtf8(common, CodePage::Western)}));
    }
}

}  // namespace setup
