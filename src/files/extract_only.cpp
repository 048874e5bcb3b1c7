#include "files/extract_only.h"

#include "common/text_rules.h"
#include "description/description_file.h"
#include "files/copy_engine.h"
#include "files/file_operations.h"
#include "files/installed_files.h"
#include "messages/messages.h"

namespace setup {

std::string findDesktopFolder(PlatformServices& platform, bool desktopUsers) {
    auto desktop = desktopUsers ? platform.desktopOwnerFolder() : std::nullopt;
    if (!desktop) desktop = platform.desktopFolder();
    if (!desktop) return std::string();
    return addTrailingDelimiter(trim(*desktop), platform);
}

void extractOnly(PlatformServices& platform, const Dialogs& dialogs, const std::string& baseName,
                 bool writeRecords, DescriptionFile& description, const std::string& readme,
                 bool desktopUsers) {
    const std::string desktop = findDesktopFolder(platform, desktopUsers);
    // "?" stands for what the code page cannot name: a folder made from it
    // would be another one, or none.
    if (hasWildcard(desktop)) {
        dialogs.show(MessageId::MsgFolderNotNamable, desktop);
        return;
    }
    const std::string extractFolder = desktop + baseName + "\\";
    // The extraction makes a folder of its own: a base name that leads out of
    // the desktop ("..\x", an absolute one) or names no folder in it (empty,
    // ".", blanks), which would spill the files onto the desktop itself,
    // fails like one whose folder cannot be made. Without a desktop the folder
    // is relative to the current folder, as it always was, but never that
    // folder itself.
    const EntryPlace place = placeOfEntry(platform, desktop.empty() ? ".\\" : desktop, baseName);
    const bool ownFolder =
        place == EntryPlace::Inside || (desktop.empty() && place == EntryPlace::Outside);
    if (!ownFolder ||
        (!directoryExists(platform, extractFolder) && !platform.createFolder(extractFolder))) {
        dialogs.show(MessageId::MsgDesktopFolderFailed);
        return;
    }
    InstalledFiles records;
    // Nothing reads an extraction's records back. An uninstall run that
    // extracts (Tavik's entry gone) reads the installation's copy in the host
    // folder, whose records the later uninstall still needs: it writes none.
    records.intoFile = writeRecords;
    records.installs = false;
    const bool copied = copyPluginFiles(platform, dialogs, records, description,
                                        folderPart(description.path(), platform), extractFolder,
                                        readme) == RunOutcome::Done;
    // A run that wrote no record leaves the list alone as well.
    if (records.intoFile && records.counter() > 0) endRemovalRecords(records, description);
    if (copied) platform.shellOpen(extractFolder);
}

}  // namespace setup
