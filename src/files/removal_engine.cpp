#include "files/removal_engine.h"

#include "common/text_rules.h"
#include "description/description_file.h"

namespace setup {

namespace {

// A deleted file another process still holds stays until released, and keeps its folder non-empty.
constexpr unsigned kPauseAfterDeletion = 200;

// A folder the system cannot normalize counts as kept, and so does any folder
// when a kept folder cannot be normalized for the comparison: better an empty
// folder left behind than a plug-in folder of the host removed. An empty text
// in keptFolders names no folder.
bool isKept(PlatformServices& platform, const std::string& folder,
            const std::vector<std::string>& keptFolders) {
    const auto key = folderKey(platform, folder);
    if (!key) return true;
    for (const std::string& kept : keptFolders) {
        if (kept.empty()) continue;
        const auto keptKey = folderKey(platform, kept);
        if (!keptKey || *keptKey == *key) return true;
    }
    return false;
}

}  // namespace

bool removeRecordedFiles(PlatformServices& platform, const std::string& descriptionPath,
                         const std::vector<std::string>& keptFolders) {
    DescriptionFile description(platform, descriptionPath);
    for (unsigned index = 0;; ++index) {
        const std::string path =
            description.readValue(kSectionDelFiles, decimalKey(index), kCapacityDelFiles);
        if (path.empty()) return platform.deleteFile(descriptionPath);
        if (path.size() >= kMaxPath || !fileExists(platform, path)) continue;
        if (!platform.deleteFile(path)) return false;
        platform.pause(kPauseAfterDeletion);
        const std::string folder = folderPart(path, platform);
        if (!isKept(platform, folder, keptFolders)) platform.removeFolder(folder);
    }
}

}  // namespace setup
