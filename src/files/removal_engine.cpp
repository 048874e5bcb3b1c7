#include "files/removal_engine.h"

#include <optional>
#include <string>
#include <vector>

#include "common/in_use_retry.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "files/file_operations.h"
#include "files/list_walk.h"

namespace setup {

namespace {

// A deleted file another process still holds stays until released, and keeps its folder non-empty.
constexpr unsigned kPauseAfterDeletion = 200;

// True when the record names its place by itself: a drive and a backslash,
// or a UNC name. A drive-relative or rooted record ("C:PlugIns\a.dll",
// "\PlugIns\a.dll") would resolve against whatever folder is current.
bool isOwnAbsolute(const std::string& record, const LeadByteTest& codePage) {
    if (record.size() >= 3 && record[1] == ':' && record[2] == '\\') {
        return isAbsolutePath(record, codePage);
    }
    return record.size() >= 2 && record[0] == '\\' && record[1] == '\\' &&
           isAbsolutePath(record, codePage);
}

// True when a folder between the outermost plug-in folder (plugins bytes
// long) and the file is a link, or cannot be looked at: whatever lies below
// a link may belong to anyone.
bool passesThroughLink(PlatformServices& platform, const std::string& fullPath,
                       std::size_t plugins) {
    for (std::string folder = folderPart(fullPath, platform); folder.size() > plugins;) {
        // Asked without its trailing backslash, with which the system
        // follows a link and tells of its target instead.
        const std::string bare = removeTrailingDelimiter(folder, platform);
        const auto bits = platform.attributes(bare);
        if (!bits || (*bits & kAttributeReparsePoint)) return true;
        folder = folderPart(bare, platform);
    }
    return false;
}

// The record's normalized full path when the engine may delete the file it
// names, and the length of its outermost plug-in folder; nothing otherwise.
// The wildcard test comes first: a file search for such a record would
// match other files. Installations record only absolute paths inside their
// plug-in folder, so these tests pass over none of their own records; one in
// a subfolder costs an attribute read per folder below the plug-in folder.
struct Deletable {
    std::string path;
    std::string lower;
    std::size_t plugins = 0;  // bytes of the outermost plug-in folder
};
std::optional<Deletable> deletablePath(PlatformServices& platform, const std::string& record,
                                       const RemovalScope& scope,
                                       const std::vector<std::string>& taviksFolders) {
    if (record.size() >= kMaxPath || hasWildcard(record) || !isOwnAbsolute(record, platform))
        return std::nullopt;
    const auto full = platform.fullPath(record);
    if (!full) return std::nullopt;
    const std::string lower = platform.lowerCase(*full);
    const auto plugins = outermostPluginFolderLength(lower, platform);
    if (!plugins || !liesInPluginFolder(lower, platform)) return std::nullopt;
    if (!scope.ownCopy) {
        bool inTaviks = false;
        for (const std::string& folder : taviksFolders) inTaviks |= liesBelow(lower, folder);
        if (!inTaviks) return std::nullopt;
    }
    for (const std::string& kept : scope.keptFiles) {
        if (kept == lower) return std::nullopt;
    }
    if (!fileExists(platform, *full) || passesThroughLink(platform, *full, *plugins))
        return std::nullopt;
    return Deletable{*full, lower, *plugins};
}

// True when the folder is one the uninstall never removes: the outermost
// folder named PlugIns on the deleted file's path, any other folder so named
// (a data folder's, wherever it lies and whatever the setting says now), or
// one of Tavik's own.
bool isKeptFolder(const Deletable& deleted, const std::vector<std::string>& taviksFolders,
                  const LeadByteTest& codePage) {
    const std::string folder = folderPart(deleted.lower, codePage);
    if (folder.size() <= deleted.plugins || isPluginFolderName(folder, codePage)) return true;
    for (const std::string& kept : taviksFolders) {
        if (kept == folder) return true;
    }
    return false;
}

}  // namespace

FileResult removeRecordedFiles(PlatformServices& platform, DescriptionFile& description,
                               const RemovalScope& scope) {
    // Tavik's plug-in folders normalized once, as records are compared with them.
    std::vector<std::string> taviksFolders;
    for (const std::string& folder : scope.pluginFolders) {
        if (const auto key = folderKey(platform, folder)) taviksFolders.push_back(*key);
    }
    const auto read = [&](unsigned key) {
        return description.readEntry(kSectionDelFiles, key, kCapacityDelFiles);
    };
    FileResult refusal;
    bool refused = false;
    const auto remove = [&](unsigned, const std::string& record) {
        // A record read while the file was held may be cut short: nothing
        // more goes, and the records stay for another run.
        if (description.readFailed()) {
            refusal = FileResult{false, true};
            refused = true;
            return false;
        }
        const auto deletable = deletablePath(platform, record, scope, taviksFolders);
        if (!deletable) return true;
        refusal = retryWhileInUse(platform, [&] { return platform.deleteFile(deletable->path); });
        if (!refusal) {
            refused = true;
            return false;
        }
        platform.pause(kPauseAfterDeletion);
        // The folder part of a normalized path is normalized too, and was
        // found no link above: the program never creates a plug-in folder,
        // so it never removes one, whether the host's, a data folder's of
        // any user, or one it cannot tell.
        if (!isKeptFolder(*deletable, taviksFolders, platform)) {
            platform.removeFolder(folderPart(deletable->path, platform));
        }
        return true;
    };
    // A file that could not be deleted ends the run before the list's end.
    walkList(read, remove);
    if (refused) return refusal;
    // Held against reading: in use.
    if (description.readFailed()) return FileResult{false, true};
    return retryWhileInUse(platform, [&] { return platform.deleteFile(description.path()); });
}

namespace {

// True when the lower-case record names the entry inside its folder: it
// ends with a backslash and the entry.
bool endsWithEntry(const std::string& record, const std::string& entry) {
    return !entry.empty() && record.size() > entry.size() &&
           record[record.size() - entry.size() - 1] == '\\' &&
           record.compare(record.size() - entry.size(), entry.size(), entry) == 0;
}

}  // namespace

std::optional<std::vector<std::string>> recordsOfOtherPlugins(
    PlatformServices& platform, const std::string& hostFolder, const std::string& excludedName,
    const std::string& languageAbbreviation) {
    std::vector<std::string> records;
    const std::string excluded = platform.lowerCase(excludedName);
    for (const std::string& base : descriptionNamesIn(platform, hostFolder)) {
        const std::string file = joined({base, kDescriptionExtension});
        if (platform.lowerCase(file) == excluded ||
            !fileExists(platform, joined({hostFolder, file})))
            continue;
        DescriptionFile other(platform, joined({hostFolder, file}));
        // Its lists are read in one pass, without the pauses (those are this
        // plug-in's file's), at most kMaxOtherRecords keys each.
        // What the copy's plug-in placed: an installation records its Files
        // entries in key order, each as its folder and the entry, then its
        // readme (of either key) at the first blank key; the records after
        // them come from its Delete list, files it may never have placed,
        // which stay ours to remove.
        std::vector<std::string> placed;
        for (unsigned key = 0; key < kMaxOtherRecords; ++key) {
            const std::string entry =
                other.readEntryWithoutPause(kSectionFiles, key, kCapacityFiles);
            if (entry.empty()) break;
            placed.push_back(platform.lowerCase(entry));
        }
        const std::string readme = platform.lowerCase(other.readGeneralWithoutPause("Readme"));
        const std::string ownReadme = platform.lowerCase(
            other.readGeneralWithoutPause(joined({"Readme", languageAbbreviation}).c_str()));
        for (unsigned key = 0; key <= placed.size() && key < kMaxOtherRecords; ++key) {
            const std::string record =
                other.readEntryWithoutPause(kSectionDelFiles, key, kCapacityDelFiles);
            if (record.empty()) break;
            const std::string lower = platform.lowerCase(record);
            const bool ofFiles = key < placed.size() ? endsWithEntry(lower, placed[key])
                                                     : endsWithEntry(lower, readme) ||
                                                           endsWithEntry(lower, ownReadme);
            const auto full = ofFiles ? platform.fullPath(record) : std::nullopt;
            if (full) {
                // Added as a copy, as every text added to a list
                // (cmake/README-size.md).
                const std::string kept = platform.lowerCase(*full);
                records.push_back(kept);
            }
        }
        // A copy held against reading may share any file.
        if (other.readFailed()) return std::nullopt;
    }
    return records;
}

}  // namespace setup
