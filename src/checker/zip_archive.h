// Reading a ZIP archive held in memory, for the checker's winget manifests:
// the central directory's entries and the bytes of an entry, stored or
// deflated (the two methods every ZIP tool writes). No ZIP64, no encryption,
// no spanned archives: such an archive is refused, never guessed at. Writes
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct ZipEntry {
    std::string name;  // as stored, with forward slashes
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeader = 0;  // offset of the entry's local header
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

// The entries of the archive's central directory, in its order; nothing when
// the bytes are no ZIP archive this reader takes.
std::optional<std::vector<ZipEntry>> zipEntries(const std::string& archive);

// The entry's bytes, checked against its CRC-32; nothing when they cannot be
// read, are compressed by another method than stored or deflate, or are
// damaged.
std::optional<std::string> zipEntryBytes(const std::string& archive, const ZipEntry& entry);

// Raw deflate data (RFC 1951) inflated; nothing when it is invalid or would
// give more than limit bytes.
std::optional<std::string> inflate(const std::string& data, std::size_t limit);

// The CRC-32 of ZIP and PNG.
std::uint32_t crc32(const std::string& bytes);

}  // namespace setup
