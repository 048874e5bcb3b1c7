// convertCodePage through iconv, which knows the code pages as CP1252,
// CP932 and UTF-8.
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/code_page_conversion.h"

namespace setup {

namespace {

const char* iconvName(unsigned codePage) {
    switch (codePage) {
        case kCodePageJapanese:
            return "CP932";
        case kCodePageUtf8:
            return "UTF-8";
        default:
            return "CP1252";
    }
}

}  // namespace

std::optional<std::string> convertCodePage(const std::string& bytes, unsigned from, unsigned to) {
    iconv_t converter = iconv_open(iconvName(to), iconvName(from));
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

namespace {

// One character at a time; with bestFit false, a character whose form does
// not convert back to it is lost too.
std::string wideTo(const std::u16string& text, unsigned codePage, bool bestFit) {
    iconv_t converter = iconv_open(iconvName(codePage), "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text.size(), '?');
    iconv_t back = iconv_open("UTF-16LE", iconvName(codePage));
    std::string out;
    // One character at a time, so that one without a form becomes "?" and
    // the rest still converts.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            units = 2;
        }
        char input[4];
        for (std::size_t u = 0; u < units; ++u) {
            input[2 * u] = static_cast<char>(text[i + u] & 0xFF);
            input[2 * u + 1] = static_cast<char>(text[i + u] >> 8);
        }
        char output[8];
        char* in = input;
        std::size_t inLeft = units * 2;
        char* put = output;
        std::size_t outLeft = sizeof output;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        bool held =
            iconv(converter, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1) &&
            inLeft == 0;
        if (held && !bestFit) {
            char again[8];
            char* from = output;
            std::size_t fromLeft = static_cast<std::size_t>(put - output);
            char* to = again;
            std::size_t toLeft = sizeof again;
            iconv(back, nullptr, nullptr, nullptr, nullptr);
            held = back != reinterpret_cast<iconv_t>(-1) &&
                   iconv(back, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
                   fromLeft == 0 && to - again == static_cast<std::ptrdiff_t>(units * 2) &&
                   std::equal(again, to, input);
        }
        if (held) {
            out.append(output, put);
        } else {
            out += '?';
        }
        i += units;
    }
    iconv_close(converter);
    if (back != reinterpret_cast<iconv_t>(-1)) iconv_close(back);
    return out;
}

}  // namespace

std::string wideToCodePage(const std::u16string& text, unsigned codePage) {
    return wideTo(text, codePage, true);
}

std::string wideToCodePageWithoutBestFit(const std::u16string& text, unsigned codePage) {
    return wideTo(text, codePage, false);
}

void useUtf8Console() {}

}  // namespace setup
