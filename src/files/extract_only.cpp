#include "files/extract_only.h"

#include "common/text_rules.h"
#include "description/description_file.h"
#include "files/copy_engine.h"
#include "files/removal_records.h"
#include "messages/messages.h"

namespace setup {

std::string findDesktopFolder(PlatformServices& platform) {
    const auto desktop = platform.desktopFolder();
    if (!desktop) return std::string();
    return addTrailingDelimiter(trim(*desktop), platform);
}

void extractOnly(PlatformServices& platform, const Dialogs& dialogs, const std::string& baseName,
                 const std::string& descriptionPath, const std::string& readme) {
    const std::string extractFolder = findDesktopFolder(platform) + baseName + "\\";
    if (!directoryExists(platform, extractFolder) && !platform.createFolder(extractFolder)) {
        dialogs.show(MessageId::MsgDesktopFolderFailed);
        return;
    }
    DescriptionFile description(platform, descriptionPath);
    RemovalRecords records;
    const bool copied =
        copyPluginFiles(platform, dialogs, records, description,
                        folderPart(descriptionPath, platform), extractFolder, readme);
    // Nothing reads an extraction's records back, so a run that wrote none
    // leaves the list alone: started from the host folder by the uninstall
    // entry on a machine that lost Tavik's entry, the description file is the
    // installation's copy, whose records the later uninstall still needs.
    if (records.counter() > 0) endRemovalRecords(records, description);
    if (copied) platform.shellOpen(extractFolder);
}

}  // namespace setup
