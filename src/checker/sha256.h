// SHA-256 (FIPS 180-4) of bytes in memory, for the checker's winget
// manifests, which name an archive by its hash. Nothing else.
#pragma once

#include <string>

namespace setup {

// The SHA-256 of the bytes as 64 upper-case hexadecimal digits.
std::string sha256Hex(const std::string& bytes);

}  // namespace setup
