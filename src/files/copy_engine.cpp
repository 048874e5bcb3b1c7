#include "files/copy_engine.h"

#include "common/in_use_retry.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "files/file_operations.h"
#include "files/installed_files.h"
#include "files/list_walk.h"
#include "messages/messages.h"

namespace setup {

namespace {

void addRecord(InstalledFiles& records, DescriptionFile& description, const std::string& path,
               std::uint64_t bytes = 0) {
    if (records.intoFile && !description.writeEntry(kSectionDelFiles, records.counter(), path)) {
        records.writeFailed = true;
    }
    records.files.push_back({path, bytes});
}

}  // namespace

RunOutcome copyPluginFiles(PlatformServices& platform, const Dialogs& dialogs,
                           InstalledFiles& records, DescriptionFile& description,
                           const std::string& sourceFolder, const std::string& destinationFolder,
                           const std::string& readme) {
    const auto read = [&](unsigned key) {
        return description.readEntry(kSectionFiles, key, kCapacityFiles);
    };
    std::string destinationKey;
    RunOutcome stop = RunOutcome::Done;
    const auto fail = [&](RunOutcome outcome, MessageId id, const std::string& value) {
        dialogs.show(id, value);
        stop = outcome;
        return false;
    };
    // A list read while the file was held may have been cut short: the run
    // ends as for a missing file, the description file's own name shown; the
    // file was in use.
    const auto readFailed = [&] {
        if (!description.readFailed()) return false;
        return !fail(RunOutcome::FileInUse, MessageId::MsgFileMissing,
                     fileNamePart(description.path(), platform));
    };
    walkFilesList(platform, readme, read, [&](unsigned, const std::string& entry, bool) {
        if (readFailed()) return false;
        // An entry that would land outside the destination, or holds a
        // wildcard or a colon, is refused whatever its source: an absolute one
        // names no file below the source folder. One that stays but names no file (the
        // folder itself, a device) is missing like any absent file.
        const std::string destination = destinationFolder + entry;
        const std::string sourcePath = sourceFolder + entry;
        const EntryPlace place = placeOfEntry(platform, destinationFolder, entry, destinationKey);
        if (place == EntryPlace::Outside) {
            return fail(RunOutcome::CopyFailed, MessageId::MsgCopyFailed, destination);
        }
        const auto source =
            place == EntryPlace::Nowhere ? std::nullopt : existingFile(platform, sourcePath);
        if (!source) return fail(RunOutcome::FileMissing, MessageId::MsgFileMissing, entry);
        const std::string folder = folderPart(destination, platform);
        if (!directoryExists(platform, folder) && !forceDirectories(platform, folder)) {
            return fail(RunOutcome::CopyFailed, MessageId::MsgFolderFailed, folder);
        }
        const FileResult copied =
            retryWhileInUse(platform, [&] { return platform.copyFile(sourcePath, destination); });
        if (!copied) {
            return fail(copied.inUse ? RunOutcome::FileInUse : RunOutcome::CopyFailed,
                        MessageId::MsgCopyFailed, destination);
        }
        clearReadOnly(platform, destination);
        if (records.installs) removeMarkOfTheWeb(platform, destination);
        addRecord(records, description, destination, source->size);
        return true;
    });
    if (stop == RunOutcome::Done) readFailed();
    return stop;
}

void recordExtraDeletions(PlatformServices& platform, InstalledFiles& records,
                          DescriptionFile& description, const std::string& destinationFolder) {
    walkList(
        [&](unsigned key) { return description.readEntry(kSectionDelete, key, kCapacityDelete); },
        [&](unsigned, const std::string& entry) {
            if (staysInside(platform, destinationFolder, entry)) {
                addRecord(records, description, destinationFolder + entry);
            }
            return true;
        });
}

void carryOverRecords(PlatformServices& platform, InstalledFiles& records,
                      DescriptionFile& description, DescriptionFile& earlier,
                      const std::string& destinationFolder,
                      const std::vector<std::string>& taviksPluginFolders) {
    const auto destination = folderKey(platform, destinationFolder);
    if (!destination) return;
    std::vector<std::string> taviks;
    for (const std::string& folder : taviksPluginFolders) {
        if (auto key = folderKey(platform, folder)) taviks.push_back(std::move(*key));
    }
    walkList(
        [&](unsigned key) { return earlier.readEntry(kSectionDelFiles, key, kCapacityDelFiles); },
        [&](unsigned, const std::string& record) {
            const auto full = isAbsolutePath(record, platform) ? platform.fullPath(record)
                                                               : std::optional<std::string>();
            if (!full) return true;
            const std::string lower = platform.lowerCase(*full);
            bool inTaviks = false;
            for (const std::string& folder : taviks) inTaviks |= liesBelow(lower, folder);
            if (inTaviks && !liesBelow(lower, *destination) && fileExists(platform, *full)) {
                addRecord(records, description, record);
            }
            return true;
        });
}

namespace {

// Deletes the DelFiles key after the last record, which alone ends the list
// since it is read up to its first missing key; then the keys an earlier,
// longer run left beyond it, so that the file carries no stale records.
// False when the first deletion was refused.
bool endListAfter(unsigned counter, DescriptionFile& description) {
    if (!description.deleteEntry(kSectionDelFiles, counter)) return false;
    walkList(
        [&](unsigned key) {
            return description.readEntry(kSectionDelFiles, key, kCapacityDelFiles);
        },
        [&](unsigned key, const std::string&) {
            return description.deleteEntry(kSectionDelFiles, key);
        },
        counter + 1);
    return true;
}

}  // namespace

void endRemovalRecords(InstalledFiles& records, DescriptionFile& description) {
    if (!endListAfter(records.counter(), description)) records.writeFailed = true;
}

bool writeRemovalRecordsInto(const InstalledFiles& records, DescriptionFile& description) {
    bool written = true;
    for (unsigned key = 0; key < records.counter() && written; ++key) {
        written = description.writeEntry(kSectionDelFiles, key, records.files[key].path);
    }
    return written && endListAfter(records.counter(), description);
}

bool forceDirectories(PlatformServices& platform, const std::string& folder) {
    if (folder.empty()) return false;
    // Every trailing delimiter goes, not just one: an entry such as
    // "sub\\a.dll" gives the folder "...\sub\\", which the system reads as
    // "...\sub" and which would otherwise count as a root that needs no creation.
    std::string path = removeTrailingDelimiter(folder, platform);
    for (std::string shorter; (shorter = removeTrailingDelimiter(path, platform)) != path;) {
        path = shorter;
    }
    if (path.size() < 3 || directoryExists(platform, path)) return true;
    const std::string parent = folderPart(path, platform);
    if (parent == path) return true;
    return forceDirectories(platform, parent) && platform.createFolder(path);
}

}  // namespace setup
