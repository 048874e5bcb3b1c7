// Conversion of text between code pages by the system's own tables: iconv
// on Linux, MultiByteToWideChar and WideCharToMultiByte on Windows. For the
// programs that show the setup program's ANSI text on a terminal; the setup
// program itself converts nothing.
#pragma once

#include <optional>
#include <string>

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

// Makes the console show the program's UTF-8 output as UTF-8
// (SetConsoleOutputCP on Windows; terminals on Linux already do).
void useUtf8Console();

}  // namespace setup
