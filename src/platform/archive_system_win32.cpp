// The archive writer's system on Windows: minizip's Win32 file functions in
// their wide form, so that a path names the file whatever the ANSI code page
// holds, and the SHA-256 of Windows' CNG (bcrypt.dll, there since Windows
// Vista), so that no hash is compiled in.
#include "platform/archive_system.h"

#include <windows.h>

#include <bcrypt.h>

// After zip.h: it needs minizip's and zlib's declarations before it.
#include <minizip/iowin32.h>

namespace setup {

zipFile createZipFile(const std::filesystem::path& path) {
    zlib_filefunc64_def functions{};
    fill_win32_filefunc64W(&functions);
    return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

std::optional<Sha256Digest> sha256Of(std::string_view bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return std::nullopt;
    // No hash object given: CNG keeps it itself.
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool good = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // One call for all the bytes: a ULONG holds any size of this 32-bit program.
    static_assert(sizeof(std::size_t) <= sizeof(ULONG));
    good = good && BCRYPT_SUCCESS(BCryptHashData(
                       hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                       static_cast<ULONG>(bytes.size()), 0));
    Sha256Digest digest{};
    good = good && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(),
                                                   static_cast<ULONG>(digest.size()), 0));
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!good) return std::nullopt;
    return digest;
}

}  // namespace setup
