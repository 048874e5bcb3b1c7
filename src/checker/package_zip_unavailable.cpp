// packPackage for builds without an archive library (MinGW's has zlib but no
// minizip): it refuses, and says which build packs.
#include "checker/package_archive.h"

namespace setup {

PackResult packPackage(const Package&, const std::string&, const std::string&) {
    PackResult result;
    result.problem =
        "this build of setup-check cannot pack: pack with the Linux build of setup-check";
    return result;
}

}  // namespace setup
