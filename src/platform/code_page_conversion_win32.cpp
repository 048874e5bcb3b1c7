// convertCodePage through UTF-16, with the flags that make both calls
// refuse what they cannot convert instead of putting default characters in.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <vector>

#include "platform/code_page_conversion.h"

namespace setup {

// Goes through UTF-16 in two legs. Each leg calls the system twice, first with a null buffer to
// learn the size and then to fill a buffer of exactly that size.
std::optional<std::string> convertCodePage(const std::string& bytes, unsigned from, unsigned to) {
    // Both calls fail on a length of 0, so without this empty text would come back as nothing, as
    // if it were invalid.
    if (bytes.empty()) return std::string();
    const int length = static_cast<int>(bytes.size());
    const int wide =
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    // The size is 0 when a sequence is invalid in `from`, because MB_ERR_INVALID_CHARS makes the
    // call fail instead of putting in a replacement character.
    if (wide <= 0) return std::nullopt;
    std::vector<wchar_t> text(static_cast<std::size_t>(wide));
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes.data(), length, text.data(), wide);
    // UTF-8 takes no default character; the others report its use.
    BOOL usedDefault = FALSE;
    BOOL* defaultFlag = to == kCodePageUtf8 ? nullptr : &usedDefault;
    // Each flag fits only its own case. Without WC_NO_BEST_FIT_CHARS "Ł" would reach code page
    // 1252 as "L" with usedDefault still false, and the loss would go unseen.
    const DWORD flags = to == kCodePageUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int narrow =
        WideCharToMultiByte(to, flags, text.data(), wide, nullptr, 0, nullptr, defaultFlag);
    // The sizing call already sets usedDefault, so text with a character that has no form in `to`
    // ends here, before a buffer is made.
    if (narrow <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(to, flags, text.data(), wide, out.data(), narrow, nullptr, defaultFlag);
    if (usedDefault) return std::nullopt;
    return out;
}

namespace {

// Lengths are passed explicitly, so no terminating null is counted or written into the result.
std::string wideTo(const std::u16string& text, unsigned codePage, DWORD flags) {
    if (text.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int narrow =
        WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
    // When the whole call fails, the caller still gets text: one "?" for each UTF-16 unit, so a
    // surrogate pair counts as two.
    if (narrow <= 0) return std::string(text.size(), '?');
    std::string out(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(codePage, flags, wide, length, out.data(), narrow, nullptr, nullptr);
    return out;
}

}  // namespace

std::string wideToCodePage(const std::u16string& text, unsigned codePage) {
    return wideTo(text, codePage, 0);
}

std::string wideToCodePageWithoutBestFit(const std::u16string& text, unsigned codePage) {
    // WideCharToMultiByte refuses WC_NO_BEST_FIT_CHARS for UTF-8, and wideTo would then return
    // only "?". UTF-8 has its own form for every character, so there is no best fit to exclude.
    return wideTo(text, codePage, codePage == kCodePageUtf8 ? 0 : WC_NO_BEST_FIT_CHARS);
}

void useUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // If the wide command line cannot be split, the arguments are argv's bytes as given, not
    // converted to UTF-8.
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = wcslen(wide[i]);
        arguments.push_back(wideTo(
            std::u16string(reinterpret_cast<const char16_t*>(wide[i]), length), kCodePageUtf8, 0));
    }
    // CommandLineToArgvW returns the pointers and the strings in one block, so this single call
    // frees them all, and only after the last has been converted.
    LocalFree(wide);
    return arguments;
}

}  // namespace setup
