#include "files/removal_engine.h"

#include <optional>

#include "common/in_use_retry.h"
#include "common/text_rules.h"
#include "description/description_file.h"

namespace setup {

namespace {

// A deleted file another process still holds stays until released, and keeps its folder non-empty.
constexpr unsigned kPauseAfterDeletion = 200;

// The record's normalized full path when the engine may delete the file it
// names; nothing otherwise. The wildcard test comes first: a file search for
// such a record would match other files. Installations record only paths
// inside their plug-in folder, so the PlugIns test costs none of them
// anything, whichever data folder the uninstall run sees.
std::optional<std::string> deletablePath(PlatformServices& platform, const std::string& record) {
    if (record.size() >= kMaxPath || hasWildcard(record)) return std::nullopt;
    const auto full = platform.fullPath(record);
    if (!full || !liesInPluginFolder(platform.lowerCase(*full), platform)) return std::nullopt;
    if (!fileExists(platform, *full)) return std::nullopt;
    return full;
}

}  // namespace

bool removeRecordedFiles(PlatformServices& platform, const std::string& descriptionPath) {
    DescriptionFile description(platform, descriptionPath);
    for (unsigned index = 0;; ++index) {
        const std::string record =
            description.readValue(kSectionDelFiles, decimalKey(index), kCapacityDelFiles);
        if (record.empty())
            return retryWhileInUse(platform, [&] { return platform.deleteFile(descriptionPath); });
        const auto path = deletablePath(platform, record);
        if (!path) continue;
        if (!retryWhileInUse(platform, [&] { return platform.deleteFile(*path); })) return false;
        platform.pause(kPauseAfterDeletion);
        // The folder part of a normalized path is normalized too. The program
        // never creates a PlugIns folder, so it never removes one, whether
        // the host's, a data folder's of any user, or one it cannot tell.
        const std::string folder = folderPart(*path, platform);
        if (!isPluginFolderName(platform.lowerCase(folder), platform))
            platform.removeFolder(folder);
    }
}

}  // namespace setup
