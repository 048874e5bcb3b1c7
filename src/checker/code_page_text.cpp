// The conversions by the system's tables (platform/code_page_conversion.h).
#include "checker/code_page_text.h"

#include <cstdio>

#include "platform/code_page_conversion.h"

namespace setup {

namespace {

// Every value but Japanese maps to the Western number, so a code page added to the enum would be
// converted as 1252 until it gets a case here.
unsigned number(CodePage codePage) {
    return codePage == CodePage::Japanese ? kCodePageJapanese : kCodePageWestern;
}

}  // namespace

// ASCII is the same bytes in 1252, 932 and UTF-8: most names and values
// need no conversion (the system's converter is opened per call).
std::optional<std::string> toUtf8(const std::string& bytes, CodePage codePage) {
    if (!hasNonAscii(bytes)) return bytes;
    return convertCodePage(bytes, number(codePage), kCodePageUtf8);
}

std::optional<std::string> fromUtf8(const std::string& text, CodePage codePage) {
    if (!hasNonAscii(text)) return text;
    return convertCodePage(text, kCodePageUtf8, number(codePage));
}

std::string displayUtf8(const std::string& bytes, CodePage codePage) {
    // Pure ASCII and wholly valid text return here; the loop below runs only after the conversion
    // of the whole text has failed.
    if (auto whole = toUtf8(bytes, codePage)) return *whole;
    // Piece by piece: one or two bytes at a time, so that one bad byte does
    // not hide the readable rest.
    std::string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        const bool lead = isLeadByteIn(codePage, static_cast<unsigned char>(bytes[i]));
        // A lead byte that is the last byte is taken alone, so the escape loop never reads past
        // the end.
        const std::size_t width = lead && i + 1 < bytes.size() ? 2 : 1;
        if (auto piece = toUtf8(bytes.substr(i, width), codePage)) {
            shown += *piece;
        } else {
            // When a pair fails, both of its bytes are escaped and skipped; the second is not
            // tried again as a character of its own.
            for (std::size_t k = 0; k < width; ++k) {
                char hex[5];
                // The cast stops a negative char from being widened to FFFFFF83 instead of 83. The
                // buffer holds the four characters and the NUL.
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bytes[i + k]));
                shown += hex;
            }
        }
        i += width;
    }
    return shown;
}

std::size_t utf8SequenceAt(const std::string& text, std::size_t i) {
    unsigned code = 0;
    return utf8SequenceAt(text, i, code);
}

std::string terminalSafe(const std::string& text, bool keepLineEnds) {
    std::string out;
    out.reserve(text.size());
    auto hex = [&](unsigned value) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", value);
        out += escaped;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceAt(text, i);
        // This test comes first because the branches below rely on a valid sequence, the third
        // reading text[i + 1]. Only one byte is skipped, so a good character right after a bad
        // byte still comes through.
        if (length == 0) {
            hex(byte);
            ++i;
        } else if (length == 1 && (byte < 0x20 || byte == 0x7F) &&
                   !(keepLineEnds && (byte == '\n' || byte == '\t'))) {
            hex(byte);
            // U+009B is C2 9B in UTF-8, and the second byte equals the code, so it prints as \x9b.
            // C2 A0, the no-break space, is outside the range and is copied as it is.
            ++i;
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            hex(static_cast<unsigned char>(text[i + 1]));  // C1: U+0080-U+009F
            i += 2;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

bool hasNonAscii(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) return true;
    }
    return false;
}

// Empty and pure ASCII text give false, so true means there is something for UTF-8 and an ANSI
// code page to disagree about.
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
        // Text that ends in the middle of a sequence fails: C3 alone wants one more byte and finds
        // the end.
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
