// GetFullPathNameA's rules; see full_path.h.
#include "memory/full_path.h"

#include <algorithm>
#include <vector>

namespace setup {

namespace {

// The device a last path part names (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// any case, with any extension or trailing blanks), as written; else nothing.
std::optional<std::string> deviceName(std::string_view part) {
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    if (base.size() != 3 && base.size() != 4) return std::nullopt;
    // Compared in place: the last part of nearly every path comes here.
    const auto startsWith = [&](const char* three) {
        return lowerAsciiLetter(base[0]) == three[0] && lowerAsciiLetter(base[1]) == three[1] &&
               lowerAsciiLetter(base[2]) == three[2];
    };
    const bool plain = base.size() == 3 && (startsWith("con") || startsWith("prn") ||
                                            startsWith("aux") || startsWith("nul"));
    const bool numbered = base.size() == 4 && (startsWith("com") || startsWith("lpt")) &&
                          base[3] >= '1' && base[3] <= '9';
    if (!plain && !numbered) return std::nullopt;
    return std::string(base);
}

// Calls part(view) for each piece of the text between real backslashes
// (never at a trail byte 0x5C), empty pieces included, as splitAtBackslashes
// cuts it; views, not copies: every path operation of the in-memory system
// comes here.
template <typename Part>
void forEachPart(std::string_view text, CodePage codePage, Part part) {
    std::size_t start = 0;
    // Before the first byte that may lead a pair every backslash is a real
    // one (in 932 most paths hold no such byte at all).
    const std::size_t single =
        codePage == CodePage::Japanese ? asciiPrefixLength(text) : text.size();
    for (std::size_t at; (at = text.find('\\', start)) < single;) {
        part(text.substr(start, at - start));
        start = at + 1;
    }
    if (single == text.size()) {
        part(text.substr(start));
        return;
    }
    for (std::size_t i = start; i < text.size();) {
        if (text[i] == '\\') {
            part(text.substr(start, i - start));
            start = ++i;
            continue;
        }
        const bool pair =
            isLeadByteIn(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        i += pair ? 2 : 1;
    }
    part(text.substr(start));
}

// A full path already: "X:\" and parts that none of the rules below
// change (no "." or "..", no empty inner part, no inner part ending in a dot,
// no last part ending in a dot or blank or naming a device). Most paths the
// in-memory system is given are such, and come back as they are.
bool alreadyFull(std::string_view path, CodePage codePage) {
    if (path.size() < 3 || !isDriveLetter(path[0]) || path[1] != ':' || path[2] != '\\') {
        return false;
    }
    bool full = true;
    bool first = true;
    std::string_view previous;
    forEachPart(path.substr(3), codePage, [&](std::string_view part) {
        if (!first &&
            (previous.empty() || previous == "." || previous == ".." || previous.back() == '.')) {
            full = false;
        }
        first = false;
        previous = part;
    });
    if (previous.empty()) return full;  // after a final backslash, or the root alone
    return full && previous != "." && previous != ".." && previous.back() != '.' &&
           previous.back() != ' ' && !deviceName(previous);
}

}  // namespace

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" alone is the current folder with its final backslash when the current
// folder is on C:, another drive's root otherwise; "." is the current folder
// without one. Only the last part loses trailing dots and blanks ("a\...\b"
// keeps its "..."); a last part made only of them leaves a final backslash.
std::optional<std::string> normalizedPath(const std::string& path, const PathStyle& style) {
    if (path.empty()) return std::nullopt;
    const CodePage codePage = style.codePage;
    const std::string_view currentFolder = style.currentFolder;
    // 0x2F is never a trail byte; most paths hold none and are not copied.
    std::string slashes;
    std::string_view text = path;
    if (path.find('/') != std::string::npos) {
        slashes = path;
        std::replace(slashes.begin(), slashes.end(), '/', '\\');
        text = slashes;
    }
    if (alreadyFull(text, codePage)) return std::string(text);

    std::string root;                     // "C:\" or "\\"
    std::vector<std::string_view> parts;  // below the root, in text or the current folder
    parts.reserve(16);
    std::size_t minimum = 0;  // parts ".." cannot pop (UNC server and share)
    std::string_view rest;
    bool endsWithSeparator = false;

    auto useCurrentFolder = [&] {
        root = std::string(currentFolder.substr(0, 3));
        forEachPart(currentFolder.substr(3), codePage, [&](std::string_view part) {
            if (!part.empty()) parts.push_back(part);
        });
    };

    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        root = "\\\\";
        rest = text.substr(2);
        minimum = 2;
    } else if (text.size() >= 2 && isDriveLetter(text[0]) && text[1] == ':') {
        if (text.size() >= 3 && text[2] == '\\') {
            root = std::string(text.substr(0, 2)) + "\\";
            rest = text.substr(3);
        } else {
            rest = text.substr(2);
            if (lowerAsciiLetters(std::string(text.substr(0, 2))) ==
                lowerAsciiLetters(std::string(currentFolder.substr(0, 2)))) {
                useCurrentFolder();
                endsWithSeparator = rest.empty();
            } else {
                root = std::string(text.substr(0, 2)) + "\\";
            }
        }
    } else if (text[0] == '\\') {
        root = std::string(currentFolder.substr(0, 3));
        rest = text.substr(1);
    } else {
        useCurrentFolder();
        rest = text;
    }

    if (!rest.empty()) {
        std::size_t count = 0;
        forEachPart(rest, codePage, [&](std::string_view) { ++count; });
        std::size_t i = 0;
        forEachPart(rest, codePage, [&](std::string_view piece) {
            const bool last = ++i == count;
            if (last) endsWithSeparator = piece.empty();
            if (piece == ".") return;
            if (piece == "..") {
                if (parts.size() > minimum) parts.pop_back();
                return;
            }
            if (last) {
                while (!piece.empty() && (piece.back() == '.' || piece.back() == ' '))
                    piece.remove_suffix(1);
                if (piece.empty()) {
                    endsWithSeparator = true;
                    return;
                }
            } else if (!piece.empty() && piece.back() == '.' &&
                       piece.find_first_not_of('.') != std::string_view::npos) {
                // An inner part loses one trailing dot; a part of dots only
                // stays a name (Windows; Wine drops a dot of it too).
                piece.remove_suffix(1);
            }
            if (!piece.empty()) parts.push_back(piece);
        });
    }

    if (!endsWithSeparator && !parts.empty()) {
        std::optional<std::string> device = deviceName(parts.back());
        if (device) return "\\\\.\\" + *device;
    }
    std::string out = root;
    out.reserve(root.size() + text.size() + currentFolder.size() + 1);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '\\';
        out += parts[i];
    }
    if (endsWithSeparator && !parts.empty()) out += '\\';
    return out;
}

// GetFullPathNameA works on at most MAX_PATH characters in and MAX_PATH less
// one out (measured under Wine).
std::optional<std::string> fullPathOf(const std::string& path, const PathStyle& style) {
    std::optional<std::string> full = normalizedPath(path, style);
    if (characterCountOf(path, style.codePage) > 260 ||
        (full && characterCountOf(*full, style.codePage) > 259))
        full.reset();
    return full;
}

}  // namespace setup
