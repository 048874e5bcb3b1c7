// GetFullPathNameA's rules; see full_path.h.
#include "platform/full_path.h"

#include <algorithm>
#include <vector>

namespace setup {

namespace {

// The device a last path part names (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// any case, with any extension or trailing blanks), as written; else nothing.
std::optional<std::string> deviceName(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::string lowered = lowerAsciiLetters(base);
    const bool plain = lowered == "con" || lowered == "prn" || lowered == "aux" || lowered == "nul";
    const bool numbered =
        lowered.size() == 4 &&
        (lowered.compare(0, 3, "com") == 0 || lowered.compare(0, 3, "lpt") == 0) &&
        lowered[3] >= '1' && lowered[3] <= '9';
    if (!plain && !numbered) return std::nullopt;
    return base;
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
    std::string text = path;
    std::replace(text.begin(), text.end(), '/', '\\');  // 0x2F is never a trail byte

    std::string root;                // "C:\" or "\\"
    std::vector<std::string> parts;  // below the root
    std::size_t minimum = 0;         // parts ".." cannot pop (UNC server and share)
    std::string rest;
    bool endsWithSeparator = false;

    auto useCurrentFolder = [&] {
        root = std::string(currentFolder.substr(0, 3));
        for (std::string& part :
             splitAtBackslashes(std::string(currentFolder.substr(3)), codePage)) {
            if (!part.empty()) parts.push_back(std::move(part));
        }
    };

    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        root = "\\\\";
        rest = text.substr(2);
        minimum = 2;
    } else if (text.size() >= 2 && isDriveLetter(text[0]) && text[1] == ':') {
        if (text.size() >= 3 && text[2] == '\\') {
            root = text.substr(0, 2) + "\\";
            rest = text.substr(3);
        } else {
            rest = text.substr(2);
            if (lowerAsciiLetters(text.substr(0, 2)) ==
                lowerAsciiLetters(std::string(currentFolder.substr(0, 2)))) {
                useCurrentFolder();
                endsWithSeparator = rest.empty();
            } else {
                root = text.substr(0, 2) + "\\";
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
        std::vector<std::string> pieces = splitAtBackslashes(rest, codePage);
        endsWithSeparator = pieces.back().empty();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::string piece = pieces[i];
            if (piece == ".") continue;
            if (piece == "..") {
                if (parts.size() > minimum) parts.pop_back();
                continue;
            }
            if (i + 1 == pieces.size()) {
                while (!piece.empty() && (piece.back() == '.' || piece.back() == ' '))
                    piece.pop_back();
                if (piece.empty()) {
                    endsWithSeparator = true;
                    continue;
                }
            } else if (!piece.empty() && piece.back() == '.' &&
                       piece.find_first_not_of('.') != std::string::npos) {
                // An inner part loses one trailing dot; a part of dots only
                // stays a name (Windows; Wine drops a dot of it too).
                piece.pop_back();
            }
            if (!piece.empty()) parts.push_back(piece);
        }
    }

    if (!endsWithSeparator && !parts.empty()) {
        std::optional<std::string> device = deviceName(parts.back());
        if (device) return "\\\\.\\" + *device;
    }
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += "\\";
        out += parts[i];
    }
    if (endsWithSeparator && !parts.empty()) out += "\\";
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
