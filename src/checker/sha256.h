// The SHA-256 of bytes as the checker prints it: the digest of the one
// maintained implementation the system gives (platform/archive_system.h),
// which --pack and --winget both take, in hexadecimal. No hash is computed
// here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits; nothing when
// the implementation fails.
std::optional<std::string> sha256Hex(std::string_view bytes);

}  // namespace setup
