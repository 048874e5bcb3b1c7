// convertCodePage through iconv, which knows the code pages as CP1252,
// CP932 and UTF-8.
#include <iconv.h>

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

void useUtf8Console() {}

}  // namespace setup
