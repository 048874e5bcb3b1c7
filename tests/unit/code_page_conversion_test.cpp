// The conversions by tables against a converter iconv opens for each text:
// over every character of both code pages, and over random texts in which
// valid characters, invalid bytes, cut characters and bad UTF-8 meet.
#include "platform/code_page_conversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <random>
#include <string>

namespace setup {
namespace {

std::optional<std::string> byIconv(const std::string& bytes, const char* from, const char* to) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string input = bytes;
    std::string output(bytes.size() * 4 + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

std::string hex(const std::optional<std::string>& text) {
    if (!text) return "(none)";
    std::string out;
    for (unsigned char c : *text) {
        static const char digits[] = "0123456789ABCDEF";
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

struct Page {
    unsigned number;
    const char* name;
};
constexpr Page kPages[] = {{kCodePageWestern, "CP1252"}, {kCodePageJapanese, "CP932"}};

void expectSame(const std::string& input, unsigned from, const char* fromName, unsigned to,
                const char* toName) {
    const auto table = convertCodePage(input, from, to);
    const auto iconvResult = byIconv(input, fromName, toName);
    ASSERT_EQ(hex(table), hex(iconvResult)) << fromName << " -> " << toName << " of " << hex(input);
}

TEST(CodePageConversion, EveryCharacterAsIconvConvertsIt) {
    for (const Page& page : kPages) {
        for (unsigned first = 0; first < 256; ++first) {
            const std::string one(1, static_cast<char>(first));
            expectSame(one, page.number, page.name, kCodePageUtf8, "UTF-8");
            for (unsigned second = 0; second < 256; ++second) {
                expectSame(one + static_cast<char>(second), page.number, page.name, kCodePageUtf8,
                           "UTF-8");
            }
        }
        // Back: every code point of the Basic Multilingual Plane and a few
        // beyond, surrogates too (written as UTF-8 would, which is invalid).
        for (unsigned code = 0x80; code < 0x10000 + 0x200; ++code) {
            std::string text;
            if (code < 0x800) {
                text = {static_cast<char>(0xC0 | code >> 6),
                        static_cast<char>(0x80 | (code & 0x3F))};
            } else if (code < 0x10000) {
                text = {static_cast<char>(0xE0 | code >> 12),
                        static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (code & 0x3F))};
            } else {
                text = {static_cast<char>(0xF0 | code >> 18),
                        static_cast<char>(0x80 | (code >> 12 & 0x3F)),
                        static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (code & 0x3F))};
            }
            expectSame("a" + text + "b", kCodePageUtf8, "UTF-8", page.number, page.name);
        }
    }
}

TEST(CodePageConversion, RandomTextsAsIconvConvertsThem) {
    std::mt19937 random(31);
    // Mostly bytes that start or continue characters, so that valid texts
    // are common and invalid ones fail at every place.
    const unsigned char pool[] = {'a',  '\\', 0x00, 0x5C, 0x7F, 0x80, 0x81, 0x82, 0x9F,
                                  0xA0, 0xA5, 0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0,
                                  0xF4, 0xF5, 0xFC, 0xFD, 0xFF, 0x40, 0xBF, 0x8B};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) text += static_cast<char>(pool[random() % sizeof pool]);
        for (const Page& page : kPages) {
            expectSame(text, page.number, page.name, kCodePageUtf8, "UTF-8");
            expectSame(text, kCodePageUtf8, "UTF-8", page.number, page.name);
        }
    }
}

}  // namespace
}  // namespace setup
