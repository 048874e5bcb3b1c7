// Conversion of text between code pages by the system's own tables: iconv
// on Linux, MultiByteToWideChar and WideCharToMultiByte on Windows. For the
// programs that show the setup program's ANSI text on a terminal; the setup
// program itself converts nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace setup {

// Windows code page numbers.
inline constexpr unsigned kCodePageWestern = 1252;
inline constexpr unsigned kCodePageJapanese = 932;
inline constexpr unsigned kCodePageUtf8 = 65001;

// The bytes of code page `from` as bytes of code page `to`; nothing when
// some byte sequence is invalid in `from` or has no form in `to`.
std::optional<std::string> convertCodePage(const std::string& bytes, unsigned from, unsigned to);

// The UTF-16 text in the code page, each character without a form there as
// "?" (WideCharToMultiByte's default character).
std::string wideToCodePage(const std::u16string& text, unsigned codePage);
// The same, but a character whose only form there is another's (a best fit:
// "\\" for "¥" in code page 932, "L" for "Ł" in 1252) also as "?", as
// WideCharToMultiByte gives it with WC_NO_BEST_FIT_CHARS.
std::string wideToCodePageWithoutBestFit(const std::u16string& text, unsigned codePage);

// The length of the valid UTF-8 sequence at i (its code point in code), or
// 0: no overlong forms, no surrogates, nothing past U+10FFFF, as iconv and
// MultiByteToWideChar take them.
inline std::size_t utf8SequenceAt(const std::string& text, std::size_t i, unsigned& code) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    unsigned minimum = 0;
    if (byte < 0x80) {
        code = byte;
        return 1;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        more = 1;
        minimum = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        more = 2;
        minimum = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        more = 3;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + more >= text.size()) return 0;
    code = byte & (0x3F >> more);
    for (std::size_t k = 1; k <= more; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < 0x80 || next > 0xBF) return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return more + 1;
}

// Makes the console show the program's UTF-8 output as UTF-8
// (SetConsoleOutputCP on Windows; terminals on Linux already do).
void useUtf8Console();

// The program's arguments as UTF-8, its own name first: on Windows from the
// wide command line (argv holds the ANSI code page's forms, "?" for what it
// cannot hold, where std::filesystem takes UTF-8), elsewhere argv as given.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace setup
