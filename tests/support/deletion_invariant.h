// The deletion invariant of the whole-run oracles (the failure sweep and the
// fuzz target): nothing is deleted outside the plug-in folders, whatever the
// description file's records say. A plug-in folder is the outermost folder
// named PlugIns on a path (and Tavik's own two): the program never makes one,
// and its uninstall may take only what lies inside one, never the folder
// itself, nor any other folder named PlugIns (a data folder's may lie below
// Tavik's, whatever the setting says now).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "memory/memory_platform.h"
#include "support/plugin_world.h"

namespace setup {

// The parts of a full path as MemoryPlatform stores it, split at the
// backslashes that are no trail bytes of its code page, in ASCII lower case.
inline std::vector<std::string> storedParts(const MemoryPlatform& memory, const std::string& path) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (memory.isLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            parts.back() += path.substr(i++, 2);
        } else if (c == '\\') {
            parts.emplace_back();
        } else {
            parts.back() += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return parts;
}

// True when the stored full path lies strictly inside a folder named PlugIns.
inline bool insidePluginFolder(const MemoryPlatform& memory, const std::string& path) {
    const std::vector<std::string> parts = storedParts(memory, path);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "plugins" && !parts.back().empty()) return true;
    }
    return false;
}

// Empty when the change keeps the invariant, else what it broke. A deleted
// file lies strictly inside a plug-in folder or is the host copy of the
// description file; a removed folder lies strictly inside a plug-in folder
// and is named none. Other changes keep it.
inline std::string deletionOutsidePluginFolders(const MemoryPlatform& memory,
                                                const Change& change) {
    switch (change.kind) {
        case ChangeKind::FileDeleted:
            if (insidePluginFolder(memory, change.path) ||
                memory.samePath(change.path, kWorldHostDescription)) {
                return "";
            }
            return "deleted outside the plug-in folders: " + change.path;
        case ChangeKind::FolderRemoved: {
            const std::vector<std::string> parts = storedParts(memory, change.path);
            const auto outermost = std::find(parts.begin(), parts.end(), "plugins");
            if (outermost + 1 == parts.end() || parts.back() == "plugins" ||
                memory.samePath(change.path, kWorldHostPlugins) ||
                memory.samePath(change.path, kWorldDataPlugins)) {
                return "removed a plug-in folder: " + change.path;
            }
            if (insidePluginFolder(memory, change.path)) return "";
            return "removed a folder outside the plug-in folders: " + change.path;
        }
        default:
            return "";
    }
}

}  // namespace setup
