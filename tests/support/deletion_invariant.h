// The deletion invariant of the whole-run oracles (the failure sweep and the
// fuzz target) over a PluginWorld machine: nothing is deleted outside the
// plug-in folders, whatever the description file's records say.
#pragma once

#include <string>

#include "support/memory_platform.h"
#include "support/plugin_world.h"

namespace setup {

// Empty when the change keeps the invariant, else what it broke. A deleted
// file lies strictly inside the host's or the data folder's plug-in folder,
// or is the host copy of the description file; a removed folder lies
// strictly inside a plug-in folder, so a plug-in folder itself never goes.
// Other changes keep it.
inline std::string deletionOutsidePluginFolders(const MemoryPlatform& memory,
                                                const Change& change) {
    const auto strictlyInside = [&](const std::string& folder) {
        return memory.isInside(change.path, folder) && !memory.samePath(change.path, folder);
    };
    const bool inPluginFolder =
        strictlyInside(kWorldHostPlugins) || strictlyInside(kWorldDataPlugins);
    switch (change.kind) {
        case ChangeKind::FileDeleted:
            if (inPluginFolder || memory.samePath(change.path, kWorldHostDescription)) return "";
            return "deleted outside the plug-in folders: " + change.path;
        case ChangeKind::FolderRemoved:
            if (inPluginFolder) return "";
            return "removed a folder outside the plug-in folders: " + change.path;
        default:
            return "";
    }
}

}  // namespace setup
