// The archive writer's system on Windows: minizip's Win32 file functions in
// their wide form, so that a path names the file whatever the ANSI code page
// holds, and the SHA-256 of Windows' own CryptoAPI, so that no hash is
// compiled in. Not CNG: bcrypt.dll is no Known DLL, and a copy planted
// beside setup-check.exe (a downloads folder) would be loaded in its place;
// advapi32.dll is one, and loads its provider from System32.
#include <windows.h>

#include "platform/archive_system.h"
// In this order: wincrypt.h takes windows.h's types, iowin32.h needs
// zip.h's declarations.
#include <minizip/iowin32.h>
#include <wincrypt.h>

namespace setup {

zipFile createZipFile(const std::filesystem::path& path) {
    zlib_filefunc64_def functions{};
    fill_win32_filefunc64W(&functions);
    return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

std::optional<Sha256Digest> sha256Of(std::string_view bytes) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return std::nullopt;
    HCRYPTHASH hash = 0;
    bool good = CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) != FALSE;
    // One call for all the bytes: a DWORD holds any size of this 32-bit program.
    static_assert(sizeof(std::size_t) <= sizeof(DWORD));
    good = good && CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()), 0);
    Sha256Digest digest{};
    DWORD length = static_cast<DWORD>(digest.size());
    good = good && CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &length, 0) &&
           length == digest.size();
    if (hash) CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    if (!good) return std::nullopt;
    return digest;
}

}  // namespace setup
