// The text rules of the ANSI code pages the in-memory system knows (1252 and
// 932): which bytes start a double-byte character, how a text splits into
// characters and path parts, and CharLowerBuffA's lower case as measured
// under Wine.
//
// Pure functions of the bytes and the code page: no system, no state. They
// know no other code page; a 932 lead byte at the very end of a text stands
// alone, as the system functions take it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_services.h"

namespace setup {

// The ANSI code page the fake system runs in.
enum class CodePage {
    Western,   // 1252: no lead bytes
    Japanese,  // 932 (Shift_JIS): lead bytes 0x81-0x9F and 0xE0-0xFC
};

// Whether the byte starts a double-byte character in the code page. Inline:
// every walk of a text by character asks it of each byte.
inline bool isLeadByteIn(CodePage codePage, unsigned char byte) {
    if (codePage != CodePage::Japanese) return false;
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The code page's lead bytes where the logic asks for a LeadByteTest (the
// text rules of src/common) without any platform.
class CodePageLeadBytes final : public LeadByteTest {
public:
    explicit CodePageLeadBytes(CodePage codePage) : codePage_(codePage) {}
    bool isLeadByte(unsigned char byte) const override { return isLeadByteIn(codePage_, byte); }

private:
    CodePage codePage_;
};

// The length of the character at i: a lead byte and its trail byte (2), or 1.
inline std::size_t characterLengthAt(std::string_view text, std::size_t i, CodePage codePage) {
    return isLeadByteIn(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                              : 1;
}
// How many characters the text holds (a double-byte character counts once).
std::size_t characterCountOf(const std::string& text, CodePage codePage);
// The characters of the text in order, each as its one or two bytes.
std::vector<std::string> charactersOf(const std::string& text, CodePage codePage);

// The text cut at real backslashes (never at a trail byte 0x5C); empty parts
// kept, so that "a\\" gives "a" and "".
std::vector<std::string> splitAtBackslashes(const std::string& text, CodePage codePage);
// Where the last real backslash stands, or npos when there is none: the
// parts before it are the text's folder, the part after it its last part.
std::size_t lastBackslashOf(std::string_view text, CodePage codePage);
// The last character is a backslash (not the trail byte of one).
bool endsWithBackslash(const std::string& text, CodePage codePage);

// CharLowerBuffA as measured under Wine: A-Z everywhere; in 1252 also the
// Latin-1 capitals 0xC0-0xDE but 0xD7, and 0x8A, 0x8C, 0x8E, 0x9F; in 932 the
// double-byte full-width Latin, Greek and Cyrillic capitals, other trail
// bytes left alone.
std::string ansiLowerCase(const std::string& text, CodePage codePage);
// A-Z only, whatever the code page (names the system compares that way).
std::string lowerAsciiLetters(const std::string& text);
inline char lowerAsciiLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
// How many of the text's first bytes are ASCII (below 0x80), counted eight at
// a time: up to there no byte leads a 932 pair, which most paths of a 932
// system never hold at all.
std::size_t asciiPrefixLength(std::string_view text);

}  // namespace setup
