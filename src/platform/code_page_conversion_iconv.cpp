// convertCodePage through tables learnt from iconv, which knows the code
// pages as CP1252, CP932 and UTF-8.
//
// Why tables: a package of many thousand Japanese names converts each name
// for every system it is checked for, and iconv costs far more per call than
// the rest of a name's checks. Both code pages are stateless, one or two
// bytes a character, and UTF-8 is one code point at a time, so converting a
// text character by character through iconv's own answers gives iconv's
// result for the whole text. Each table part is asked of iconv the first
// time a character of it is met.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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
            // Any number other than 932 and 65001 is taken as 1252.
            return "CP1252";
    }
}

// What iconv makes of one character: its bytes, or why there are none.
struct Form {
    enum Kind : unsigned char { Invalid, Incomplete, Whole };
    Kind kind = Invalid;
    unsigned char size = 0;
    char bytes[4] = {};
};

Form askIconv(iconv_t converter, const char* input, std::size_t size) {
    Form form;
    if (converter == reinterpret_cast<iconv_t>(-1)) return form;
    char in[4];
    for (std::size_t i = 0; i < size; ++i) in[i] = input[i];
    char out[16];
    char* inPointer = in;
    std::size_t inLeft = size;
    char* outPointer = out;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    if (result == static_cast<std::size_t>(-1)) {
        if (errno == EINVAL) form.kind = Form::Incomplete;
        return form;
    }
    // A character that would be more than four bytes is left to no table.
    const auto produced = static_cast<std::size_t>(outPointer - out);
    if (inLeft != 0 || produced > sizeof form.bytes) return form;
    form.kind = Form::Whole;
    form.size = static_cast<unsigned char>(produced);
    for (std::size_t i = 0; i < produced; ++i) form.bytes[i] = out[i];
    return form;
}

// One ANSI code page both ways against UTF-8.
class CodePageTable {
public:
    explicit CodePageTable(unsigned codePage)
        : toUtf8_(iconv_open("UTF-8", iconvName(codePage))),
          fromUtf8_(iconv_open(iconvName(codePage), "UTF-8")) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const char input = static_cast<char>(byte);
            single_[byte] = askIconv(toUtf8_, &input, 1);
        }
    }
    ~CodePageTable() {
        for (iconv_t converter : {toUtf8_, fromUtf8_}) {
            if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
        }
    }
    CodePageTable(const CodePageTable&) = delete;
    CodePageTable& operator=(const CodePageTable&) = delete;

    // Appends the bytes as UTF-8; false when some byte sequence is invalid.
    bool decode(const std::string& bytes, std::string& out) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            const Form* form = &single_[byte];
            std::size_t width = 1;
            if (form->kind == Form::Incomplete) {
                if (i + 1 >= bytes.size()) return false;
                form = &pairOf(byte, static_cast<unsigned char>(bytes[i + 1]));
                width = 2;
            }
            if (form->kind != Form::Whole) return false;
            out.append(form->bytes, form->size);
            i += width;
        }
        return true;
    }

    // Appends the code point's bytes in the code page; false when it has
    // none there.
    bool encode(unsigned codePoint, std::string& out) {
        auto& block = encodeBlocks_[codePoint >> 8];
        if (!block) {
            block = std::make_unique<Block>();
            const unsigned first = codePoint & ~0xFFu;
            for (unsigned k = 0; k < 256; ++k) {
                std::string character;
                appendUtf8(first + k, character);
                (*block)[k] = character.empty()
                                  ? Form{}
                                  : askIconv(fromUtf8_, character.data(), character.size());
            }
        }
        const Form& form = (*block)[codePoint & 0xFF];
        if (form.kind != Form::Whole) return false;
        out.append(form.bytes, form.size);
        return true;
    }

    // UTF-8 of a code point that may stand in text (no surrogates); empty
    // for any other.
    static void appendUtf8(unsigned code, std::string& out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            return;
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

private:
    using Block = std::array<Form, 256>;
    const Form& pairOf(unsigned char lead, unsigned char trail) {
        auto& block = pairs_[lead];
        if (!block) {
            block = std::make_unique<Block>();
            for (unsigned k = 0; k < 256; ++k) {
                const char input[2] = {static_cast<char>(lead), static_cast<char>(k)};
                (*block)[k] = askIconv(toUtf8_, input, 2);
            }
        }
        return (*block)[trail];
    }

    iconv_t toUtf8_;
    iconv_t fromUtf8_;
    Block single_;
    std::array<std::unique_ptr<Block>, 256> pairs_;            // by lead byte
    std::array<std::unique_ptr<Block>, 0x1100> encodeBlocks_;  // by code point / 256
};

CodePageTable& tableOf(unsigned codePage) {
    // Made once per process: the tables only remember iconv's answers, so a
    // conversion gives what a converter opened for the call would.
    static CodePageTable western(kCodePageWestern);
    static CodePageTable japanese(kCodePageJapanese);
    return codePage == kCodePageJapanese ? japanese : western;
}

}  // namespace

std::optional<std::string> convertCodePage(const std::string& bytes, unsigned from, unsigned to) {
    std::string text;
    text.reserve(bytes.size() * 3 / 2 + 8);
    if (from == kCodePageUtf8) {
        text = bytes;
    } else if (!tableOf(from).decode(bytes, text)) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        const std::size_t length = utf8SequenceAt(text, i, code);
        if (length == 0) return std::nullopt;
        if (to == kCodePageUtf8) {
            out.append(text, i, length);
        } else if (!tableOf(to).encode(code, out)) {
            return std::nullopt;
        }
        i += length;
    }
    return out;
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

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace setup
