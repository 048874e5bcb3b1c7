#include "checker/zip_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace setup {

namespace {

// The archive's bytes as the one file minizip opens: its file functions
// over memory, read-only. minizip opens the file once per unzOpen2_64, so
// the stream is the caller's, and closing it frees nothing.
struct MemoryFile {
    const std::string* bytes;
    ZPOS64_T at = 0;
};

voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int mode) {
    const bool reading = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
    return reading ? opaque : nullptr;
}

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    const ZPOS64_T left = file->bytes->size() - file->at;
    const uLong count = size < left ? size : static_cast<uLong>(left);
    std::memcpy(buffer, file->bytes->data() + file->at, count);
    file->at += count;
    return count;
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryFile*>(stream)->at;
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    const ZPOS64_T size = file->bytes->size();
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = file->at;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = size;
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    if (offset > size - base) return -1;
    file->at = base + offset;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf) { return 0; }

int ZCALLBACK errorMemory(voidpf, voidpf) { return 0; }

// An open archive, closed when it goes.
class OpenArchive {
public:
    explicit OpenArchive(const std::string& bytes) : file_{&bytes} {
        zlib_filefunc64_def functions{openMemory, readMemory,  writeMemory, tellMemory,
                                      seekMemory, closeMemory, errorMemory, &file_};
        zip_ = unzOpen2_64("archive", &functions);
    }
    ~OpenArchive() {
        if (zip_) unzClose(zip_);
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    unzFile get() const { return zip_; }

private:
    MemoryFile file_;
    unzFile zip_ = nullptr;
};

// Sizes from 4 GiB on are kept in ZIP64 fields: refused, as an archive of
// them is no plug-in package.
constexpr ZPOS64_T kZip64Size = 0xFFFFFFFFu;

}  // namespace

std::optional<std::vector<ZipEntry>> zipEntries(const std::string& archive) {
    if (archive.size() >= kZip64Size) return std::nullopt;
    const OpenArchive open(archive);
    if (!open.get()) return std::nullopt;
    std::vector<ZipEntry> entries;
    for (int at = unzGoToFirstFile(open.get()); at != UNZ_END_OF_LIST_OF_FILE;
         at = unzGoToNextFile(open.get())) {
        if (at != UNZ_OK) return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(open.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return std::nullopt;
        ZipEntry entry;
        entry.name.resize(info.size_filename);
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(open.get(), &info, entry.name.data(), info.size_filename,
                                    nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(open.get(), &position) != UNZ_OK)
            return std::nullopt;
        // Encrypted (flag bit 0), or sizes kept in a ZIP64 field.
        if ((info.flag & 1) != 0 || info.compressed_size >= kZip64Size ||
            info.uncompressed_size >= kZip64Size)
            return std::nullopt;
        entry.size = info.uncompressed_size;
        entry.directoryAt = position.pos_in_zip_directory;
        entry.number = position.num_of_file;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> zipEntryBytes(const std::string& archive, const ZipEntry& entry,
                                         std::uint64_t limit) {
    if (entry.size > limit) return std::nullopt;
    const OpenArchive open(archive);
    const unz64_file_pos position{entry.directoryAt, entry.number};
    unz_file_info64 info{};
    if (!open.get() || unzGoToFilePos64(open.get(), &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(open.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
        unzOpenCurrentFile(open.get()) != UNZ_OK)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(entry.size), '\0');
    std::size_t got = 0;
    bool good = true;
    // Reads one byte past the size: data longer than the directory says is
    // damage, and minizip checks the CRC only once all is read.
    for (;;) {
        char extra;
        char* into = got < bytes.size() ? bytes.data() + got : &extra;
        const unsigned room =
            got < bytes.size()
                ? static_cast<unsigned>(std::min<std::size_t>(bytes.size() - got, 1u << 20))
                : 1u;
        const int read = unzReadCurrentFile(open.get(), into, room);
        if (read < 0 || (read > 0 && got >= bytes.size())) {
            good = false;
            break;
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    // UNZ_CRCERROR when all was read and the CRC is another text's.
    if (unzCloseCurrentFile(open.get()) != UNZ_OK || !good || got != bytes.size())
        return std::nullopt;
    return bytes;
}

}  // namespace setup
