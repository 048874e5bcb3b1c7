// Byte-level forms of the shared text and path rules.
#include "common/text_rules.h"

namespace setup {

namespace {

// Position of the last backslash or colon that is a character of its own, or
// npos. Walks from the start because only a forward walk can tell lead bytes
// from trail bytes.
std::size_t lastDelimiter(const std::string& path, const LeadByteTest& codePage) {
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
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
    if (text.empty() || text.back() != '\\') return false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t width = (codePage.isLeadByte(byte) && i + 1 < text.size()) ? 2 : 1;
        if (i + width == text.size()) return width == 1;
        i += width;
    }
    return false;
}

bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankByte(text[begin])) ++begin;
    while (end > begin && isBlankByte(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string folderPart(const std::string& path, const LeadByteTest& codePage) {
    const std::size_t at = lastDelimiter(path, codePage);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string fileNamePart(const std::string& path, const LeadByteTest& codePage) {
    const std::size_t at = lastDelimiter(path, codePage);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string addTrailingDelimiter(const std::string& text, const LeadByteTest& codePage) {
    return endsWithDelimiter(text, codePage) ? text : text + '\\';
}

std::string removeTrailingDelimiter(const std::string& text, const LeadByteTest& codePage) {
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
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + number % 10));
        number /= 10;
    } while (number != 0);
    return digits;
}

bool directoryExists(PlatformServices& platform, const std::string& path) {
    const auto attributes = platform.attributes(path);
    return attributes && (*attributes & kAttributeDirectory) != 0;
}

// No DOS time (before 1980, after 2107) counts as missing on purpose: the setup's rule of old.
bool fileExists(PlatformServices& platform, const std::string& path) {
    const auto entry = platform.findFile(path);
    return entry && !entry->isDirectory && entry->hasDosTime;
}

void clearReadOnly(PlatformServices& platform, const std::string& path) {
    const auto attributes = platform.attributes(path);
    if (attributes && (*attributes & kAttributeReadOnly) != 0) {
        platform.setAttributes(path, *attributes & ~kAttributeReadOnly);
    }
}

std::optional<std::string> folderKey(PlatformServices& platform, const std::string& folder) {
    const auto full = platform.fullPath(folder);
    if (!full) return std::nullopt;
    return platform.lowerCase(addTrailingDelimiter(*full, platform));
}

namespace {

bool isAbsolute(const std::string& entry) {
    if (entry.empty()) return false;
    if (entry[0] == '\\' || entry[0] == '/') return true;  // root of the drive, or UNC
    return entry.size() >= 2 && entry[1] == ':';          // drive
}

}  // namespace

bool staysInside(PlatformServices& platform, const std::string& folder, const std::string& entry) {
    if (isAbsolute(entry)) return false;
    const auto base = folderKey(platform, folder);
    const auto full = platform.fullPath(folder + entry);
    if (!base || !full) return false;
    const std::string inside = platform.lowerCase(*full);
    return inside.size() > base->size() && inside.compare(0, base->size(), *base) == 0;
}

}  // namespace setup
