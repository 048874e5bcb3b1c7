// The ANSI code pages' text rules; see ansi_text.h. Measured under Wine 8.
#include "memory/ansi_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace setup {

namespace {

// Every byte of the text is a character of its own: a 1252 text, or a 932
// text of ASCII only (every lead byte is 0x81 or above). Most paths are.
bool singleBytes(std::string_view text, CodePage codePage) {
    return codePage != CodePage::Japanese || asciiPrefixLength(text) == text.size();
}

}  // namespace

std::size_t characterCountOf(const std::string& text, CodePage codePage) {
    if (singleBytes(text, codePage)) return text.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += characterLengthAt(text, i, codePage)) ++count;
    return count;
}

std::vector<std::string> charactersOf(const std::string& text, CodePage codePage) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLengthAt(text, i, codePage);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// Walked by index: every path operation of the in-memory system calls it.
std::vector<std::string> splitAtBackslashes(const std::string& text, CodePage codePage) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            parts.push_back(text.substr(start, i - start));
            start = ++i;
            continue;
        }
        i += characterLengthAt(text, i, codePage);
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::size_t lastBackslashOf(std::string_view text, CodePage codePage) {
    if (singleBytes(text, codePage)) return text.rfind('\\');
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') last = i;
        i += isLeadByteIn(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                                : 1;
    }
    return last;
}

bool endsWithBackslash(const std::string& text, CodePage codePage) {
    if (text.empty() || text.back() != '\\') return false;
    if (singleBytes(text, codePage)) return true;
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += characterLengthAt(text, i, codePage)) last = i;
    return last == text.size() - 1;
}

namespace {

// A single-byte character's lower case: A-Z, and in 1252 its other capitals.
constexpr unsigned char lowerSingle(unsigned char byte, bool japanese) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 32);
    if (japanese) return byte;
    if (byte == 0x8A || byte == 0x8C || byte == 0x8E)
        return static_cast<unsigned char>(byte + 0x10);
    if (byte == 0x9F) return 0xFF;
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 32);
    return byte;
}

// lowerSingle for every byte of 1252, looked up: every path the in-memory
// system keys is lowered.
struct WesternLower {
    unsigned char of[256] = {};
    constexpr WesternLower() {
        for (unsigned byte = 0; byte < 256; ++byte) {
            of[byte] = lowerSingle(static_cast<unsigned char>(byte), false);
        }
    }
};
constexpr WesternLower kWesternLower;

// Eight bytes at a time where all eight are ASCII (the whole of most paths):
// A-Z gain 0x20, found by the high bit of two sums that cannot carry from
// one byte into the next.
void lowerSingleBytes(std::string& text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & kHigh) {
            for (std::size_t k = i; k < i + 8; ++k)
                text[k] = static_cast<char>(kWesternLower.of[static_cast<unsigned char>(text[k])]);
            continue;
        }
        const std::uint64_t atLeastA = word + (0x80 - 'A') * kOnes;
        const std::uint64_t pastZ = word + (0x80 - 'Z' - 1) * kOnes;
        word |= (atLeastA & ~pastZ & kHigh) >> 2;
        std::memcpy(text.data() + i, &word, 8);
    }
    for (; i < text.size(); ++i)
        text[i] = static_cast<char>(kWesternLower.of[static_cast<unsigned char>(text[i])]);
}

}  // namespace

std::string ansiLowerCase(const std::string& text, CodePage codePage) {
    std::string out = text;
    // ASCII lowers alike in both code pages: A-Z only.
    if (singleBytes(text, codePage)) {
        lowerSingleBytes(out);
        return out;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(out[i]);
        if (characterLengthAt(out, i, codePage) == 2) {
            unsigned char trail = static_cast<unsigned char>(out[i + 1]);
            if (byte == 0x82 && trail >= 0x60 && trail <= 0x79) {
                trail = static_cast<unsigned char>(trail + 0x21);
            } else if (byte == 0x83 && trail >= 0x9F && trail <= 0xB6) {
                trail = static_cast<unsigned char>(trail + 0x20);
            } else if (byte == 0x84 && trail >= 0x40 && trail <= 0x60) {
                // The small letters skip 0x7F, which is no trail byte.
                unsigned index = trail - 0x40u;
                trail = static_cast<unsigned char>(index < 15 ? 0x70 + index : 0x71 + index);
            }
            out[i + 1] = static_cast<char>(trail);
            ++i;
            continue;
        }
        out[i] = static_cast<char>(lowerSingle(byte, true));
    }
    return out;
}

std::string lowerAsciiLetters(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = lowerAsciiLetter(c);
    return out;
}

std::size_t asciiPrefixLength(std::string_view text) {
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace setup
