// The walks of the description file's numbered lists: which keys are read,
// in which order, and where each list ends. The copy engine, the Delete and
// DelFiles walks and setup-check all walk the lists through these, so that
// what the checker tells of an installation is what the engines do.
//
// Only the order and the end: what is read under a key (capacity, pause)
// is the caller's reader, what an entry does is the caller's visitor.
#pragma once

#include <string>

#include "platform/platform_services.h"

namespace setup {

// Reads the keys first, first + 1, ... through read(key) -> std::string and
// hands each non-blank value to visit(key, value) -> bool, up to the first
// blank key or the first visit that returns false. Returns the key it ended
// at: the blank one, or the one whose visit refused to go on.
template <class Read, class Visit>
unsigned walkList(Read&& read, Visit&& visit, unsigned first = 0) {
    for (unsigned key = first;; ++key) {
        const std::string value = read(key);
        if (value.empty() || !visit(key, value)) return key;
    }
}

// The copy engine's walk of the Files list for a readme: every key from 0 in
// order through read(key) -> std::string; the first blank key is filled with
// the readme unless a key read before it named the readme (the user locale's
// lower case, blank keys included, so an empty readme fills nothing); the
// list ends at the next blank key. Hands each entry to visit(key, entry,
// fromReadme) -> bool. False when a visit refused to go on.
template <class Read, class Visit>
bool walkFilesList(PlatformServices& platform, const std::string& readme, Read&& read,
                   Visit&& visit) {
    const std::string readmeLower = platform.lowerCase(readme);
    bool readmeSeen = false;
    for (unsigned key = 0;; ++key) {
        std::string entry = read(key);
        if (platform.lowerCase(entry) == readmeLower) readmeSeen = true;
        const bool fromReadme = entry.empty();
        if (fromReadme) {
            if (readmeSeen) return true;
            entry = readme;
            readmeSeen = true;
        }
        if (!visit(key, entry, fromReadme)) return false;
    }
}

}  // namespace setup
