// Byte-level forms of the shared text and path rules.
#include "common/text_rules.h"

#include <algorithm>
#include <vector>

namespace setup {

namespace {

// Position of the last backslash or colon that is a character of its own, or
// npos. Walks from the start because only a forward walk can tell lead bytes
// from trail bytes.
std::size_t lastDelimiter(const std::string& path, const LeadByteTest& codePage) {
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // The trail byte is stepped over, so a 0x5C in second place never counts. A lead byte that
        // ends the text has no partner and is tested as a single byte.
        if (codePage.isLeadByte(byte) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (byte == '\\' || byte == ':') found = i;
    }
    return found;
}

// True when the text's last character is a backslash of its own.
bool endsWithDelimiter(const std::string& text, const LeadByteTest& codePage) {
    // Most texts are settled by their last byte; only one ending in 0x5C needs the walk from the
    // start.
    if (text.empty() || text.back() != '\\') return false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t width = (codePage.isLeadByte(byte) && i + 1 < text.size()) ? 2 : 1;
        // The character that reaches the end decides: with 0x83 as a lead byte, the text 0x83 0x5C
        // is one character of width 2, so its final byte is no delimiter.
        if (i + width == text.size()) return width == 1;
        i += width;
    }
    return false;
}

}  // namespace

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece.data(), piece.size());
    return text;
}

std::string trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankByte(text[begin])) ++begin;
    while (end > begin && isBlankByte(text[end - 1])) --end;
    // For a text of blanks alone the first loop brings begin up to end, and the result is empty.
    return text.substr(begin, end - begin);
}

std::string folderPart(const std::string& path, const LeadByteTest& codePage) {
    const std::size_t at = lastDelimiter(path, codePage);
    // The delimiter stays with the folder, so folderPart followed by fileNamePart gives the path
    // back: "D:a.txt" splits into "D:" and "a.txt". A forward slash does not split here, unlike in
    // splitParts.
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string fileNamePart(const std::string& path, const LeadByteTest& codePage) {
    const std::size_t at = lastDelimiter(path, codePage);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string addTrailingDelimiter(const std::string& text, const LeadByteTest& codePage) {
    return endsWithDelimiter(text, codePage) ? text : joined({text, "\\"});
}

std::string removeTrailingDelimiter(const std::string& text, const LeadByteTest& codePage) {
    // A drive root loses its backslash too: "C:\" becomes "C:", which isAbsolutePath no longer
    // accepts.
    return endsWithDelimiter(text, codePage) ? text.substr(0, text.size() - 1) : text;
}

std::string asciiLowerCase(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string decimalKey(unsigned number) {
    char digits[10];  // the most a 32-bit number has
    std::size_t first = sizeof digits;
    // Digits are filled in from the back of the buffer, lowest first. The test comes last so that
    // 0 still gives "0".
    do {
        digits[--first] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return std::string(digits + first, digits + sizeof digits);
}

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The parts of a path between backslashes and slashes that are characters of
// their own, empty parts included.
std::vector<std::string> splitParts(const std::string& path, const LeadByteTest& codePage) {
    // Starting with one part keeps back() valid and the result never empty, which the callers rely
    // on. "c:\a\" gives "c:", "a" and an empty last part.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (codePage.isLeadByte(byte) && i + 1 < path.size()) {
            // A lead byte and its trail byte, which may be a backslash.
            parts.back() += path[i++];
            parts.back() += path[i];
        } else if (isSlash(path[i])) {
            parts.emplace_back();
        } else {
            parts.back() += path[i];
        }
    }
    return parts;
}

}  // namespace

bool hasBackslash(const std::string& text, const LeadByteTest& codePage) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (codePage.isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;  // the trail byte may be 0x5C and is no backslash
        } else if (text[i] == '\\') {
            return true;
        }
    }
    return false;
}

bool hasWildcard(const std::string& text) {
    for (const char c : text) {
        // No lead-byte test is needed: trail bytes in the double-byte ANSI code pages start at
        // 0x40, above both characters.
        if (c == '*' || c == '?') return true;
    }
    return false;
}

bool isDeviceName(const std::string& name) {
    std::size_t end = 0;
    while (end < name.size() && name[end] != '.' && name[end] != ':') ++end;
    while (end > 0 && name[end - 1] == ' ') --end;
    const std::string base = asciiLowerCase(name.substr(0, end));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
    // The length test comes first, so base[3] exists; it also keeps "com10" out.
    return end == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

bool isAbsolutePath(const std::string& path, const LeadByteTest& codePage) {
    if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSlash(path[2])) {
        return true;
    }
    if (path.size() < 2 || !isSlash(path[0]) || !isSlash(path[1])) return false;
    // \\server\share: parts "", "", server, share, ...
    const std::vector<std::string> parts = splitParts(path, codePage);
    // "\\server\" also splits into four parts, but its share is empty, so it is refused.
    return parts.size() >= 4 && !parts[2].empty() && !parts[3].empty();
}

bool liesInPluginFolder(const std::string& lowerFullPath, const LeadByteTest& codePage) {
    const std::vector<std::string> parts = splitParts(lowerFullPath, codePage);
    // An empty last part means the path ends with a delimiter and names a folder, not something in
    // it.
    if (parts.back().empty()) return false;
    bool inside = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The loop runs on after a match because a later ".." could lead out again, as in
        // "c:\plugins\..\x".
        if (parts[i] == "." || parts[i] == "..") return false;
        if (i + 1 < parts.size() && parts[i] == "plugins") inside = true;
    }
    return inside;
}

bool isPluginFolderName(const std::string& lowerFolder, const LeadByteTest& codePage) {
    std::vector<std::string> parts = splitParts(lowerFolder, codePage);
    // Only one trailing delimiter is forgiven, and the size test keeps the single part of an empty
    // text for back() below.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts.back() == "plugins";
}

std::optional<std::size_t> outermostPluginFolderLength(const std::string& lowerPath,
                                                       const LeadByteTest& codePage) {
    std::size_t length = 0;
    const std::vector<std::string> parts = splitParts(lowerPath, codePage);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // The 1 is the delimiter after the part. For "c:\plugins\a" the length grows to 3, then
        // 11, which covers "c:\plugins\".
        length += parts[i].size() + 1;
        if (parts[i] == "plugins") return length;
    }
    return std::nullopt;
}

bool liesBelow(const std::string& lowerFullPath, const std::string& folderKey) {
    // A plain byte prefix test: the key must end with its delimiter, or "c:\a" would also take in
    // "c:\ab\x". The folder itself, being no longer than its key, is not below it.
    return lowerFullPath.size() > folderKey.size() &&
           lowerFullPath.compare(0, folderKey.size(), folderKey) == 0;
}

}  // namespace setup
