// The archive writer's system on Linux: minizip's own stdio functions, whose
// paths are the bytes as stored, and OpenSSL's SHA-256.
#include <openssl/evp.h>

#include "platform/archive_system.h"

namespace setup {

zipFile createZipFile(const std::filesystem::path& path) {
    return zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
}

std::optional<Sha256Digest> sha256Of(std::string_view bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

}  // namespace setup
