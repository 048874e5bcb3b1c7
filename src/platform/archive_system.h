// What setup-check's archive writer needs of the system, and nothing of the
// archive's contents: a ZIP file created through minizip by its path as the
// system names it, and the SHA-256 of bytes through a maintained
// implementation. On Linux minizip's stdio functions and OpenSSL
// (archive_system_linux.cpp); on Windows minizip's Win32 functions with wide
// names and Windows' own CryptoAPI (archive_system_win32.cpp).
#pragma once

#include <minizip/zip.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace setup {

// A new ZIP file at path for minizip to write, replacing a file there; null
// when the system refuses.
zipFile createZipFile(const std::filesystem::path& path);

using Sha256Digest = std::array<unsigned char, 32>;

// The SHA-256 of bytes; nothing when the implementation fails.
std::optional<Sha256Digest> sha256Of(std::string_view bytes);

}  // namespace setup
