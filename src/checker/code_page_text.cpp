// The conversions by the system's tables (platform/code_page_conversion.h).
#include "checker/code_page_text.h"

#include <cstdio>

#include "platform/code_page_conversion.h"

namespace setup {

namespace {

unsigned number(CodePage codePage) {
    return codePage == CodePage::Japanese ? kCodePageJapanese : kCodePageWestern;
}

}  // namespace

std::optional<std::string> toUtf8(const std::string& bytes, CodePage codePage) {
    return convertCodePage(bytes, number(codePage), kCodePageUtf8);
}

std::optional<std::string> fromUtf8(const std::string& text, CodePage codePage) {
    return convertCodePage(text, kCodePageUtf8, number(codePage));
}

std::string displayUtf8(const std::string& bytes, CodePage codePage) {
    if (auto whole = toUtf8(bytes, codePage)) return *whole;
    // Piece by piece: one or two bytes at a time, so that one bad byte does
    // not hide the readable rest.
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        const bool lead = isLeadByteIn(codePage, static_cast<unsigned char>(bytes[i]));
        const std::size_t width = lead && i + 1 < bytes.size() ? 2 : 1;
        if (auto piece = toUtf8(bytes.substr(i, width), codePage)) {
            shown += *piece;
        } else {
            for (std::size_t k = 0; k < width; ++k) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bytes[i + k]));
                shown += hex;
            }
        }
        i += width;
    }
    return shown;
}

bool hasNonAscii(const std::string& bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) return true;
    }
    return false;
}

bool isNonAsciiUtf8(const std::string& bytes) {
    if (!hasNonAscii(bytes)) return false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t more = 0;
        if (byte < 0x80)
            more = 0;
        else if (byte >= 0xC2 && byte <= 0xDF)
            more = 1;
        else if (byte >= 0xE0 && byte <= 0xEF)
            more = 2;
        else if (byte >= 0xF0 && byte <= 0xF4)
            more = 3;
        else
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if (i + k >= bytes.size()) return false;
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF) return false;
        }
        i += more + 1;
    }
    return true;
}

}  // namespace setup
