/*
 * Turns the digest from sha256Of into lower-case hexadecimal text, passing a missing digest on as
 * nullopt.
 */
#include "checker/sha256.h"

#include "platform/archive_system.h"

namespace setup {

std::optional<std::string> sha256Hex(std::string_view bytes) {
    const std::optional<Sha256Digest> digest = sha256Of(bytes);
    if (!digest) return std::nullopt;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : *digest) {
        // High four bits first, so byte 10 gives "0a", keeping its zero.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

}  // namespace setup
