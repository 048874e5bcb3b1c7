// What the parts of MemoryPlatform (memory_platform*.cpp) share: the search
// and registry helpers. Private to them.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "memory/full_path.h"
#include "memory/memory_platform.h"
#include "platform/code_page_conversion.h"

namespace setup {

// ---------------------------------------------------------------------------
// Search and registry helpers
// ---------------------------------------------------------------------------
namespace memory_internal {

inline bool hasWildcard(const std::string& text) {
    // '*' and '?' are below 0x40 and so never trail bytes. Two scans of the
    // text: find_first_of would search the set once per byte.
    return text.find('*') != std::string::npos || text.find('?') != std::string::npos;
}

// FindFirstFile's matching of one name part: * any run, ? one character,
// "*.*" everything. Both sides are already lower case.
inline bool wildcardMatch(const std::vector<std::string>& pattern, std::size_t p,
                          const std::vector<std::string>& name, std::size_t n) {
    // Greedy with one step back to the last star: linear in the pattern and
    // name for each star, however many stars the pattern holds.
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == "*") {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == "*") ++p;
    return p == pattern.size();
}

inline std::uint16_t dosDateOf(const FileTime& t) {
    return static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}
inline std::uint16_t dosTimeOf(const FileTime& t) {
    return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

// A registry key path as its parts; nothing for a path with a leading
// backslash (ERROR_BAD_PATHNAME). Empty parts (doubled or trailing
// backslashes) are skipped, as Wine does.
inline std::optional<std::vector<std::string>> registryParts(const std::string& key,
                                                             CodePage codePage) {
    if (!key.empty() && key[0] == '\\') return std::nullopt;
    std::vector<std::string> parts;
    for (std::string& part : splitAtBackslashes(key, codePage)) {
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

inline std::string withoutTrailingZeros(std::string bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
}

inline std::size_t rootIndex(RegistryRoot root) { return static_cast<std::size_t>(root); }

}  // namespace memory_internal

}  // namespace setup
