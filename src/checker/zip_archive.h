// Reading a ZIP archive held in memory, for the checker's winget manifests,
// through zlib's minizip (unzip.h), the library --pack writes with: the
// central directory's entries and the bytes of an entry, stored or deflated
// (the two methods every ZIP tool writes), checked against its CRC-32. An
// encrypted or spanned archive, sizes that need ZIP64, or another method is
// refused, never guessed at. Writes nothing; no format is parsed here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct ZipEntry {
    std::string name;        // as stored, with forward slashes
    std::uint64_t size = 0;  // its bytes, as the directory gives them
    // Where minizip finds the entry again: its central directory record.
    std::uint64_t directoryAt = 0;
    std::uint64_t number = 0;
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

// The entries of the archive's central directory, in its order; nothing when
// the bytes are no ZIP archive this reader takes.
std::optional<std::vector<ZipEntry>> zipEntries(const std::string& archive);

// The entry's bytes, checked against its CRC-32; nothing when they cannot be
// read, are compressed by another method than stored or deflate, are
// damaged, or are more than limit bytes.
std::optional<std::string> zipEntryBytes(const std::string& archive, const ZipEntry& entry,
                                         std::uint64_t limit);

}  // namespace setup
