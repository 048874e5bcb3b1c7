// The SARIF log: rules, results within code scanning's limits, the run's
// invocation with what could not be checked.
#include "checker/sarif_log.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

namespace setup {

namespace {

// Both separators count, so Windows and POSIX spellings of a path split alike in absolutePath,
// which joins the parts again with "/" only.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The bytes percent-encoded where a URI takes them not as they are; "/"
// kept; ":" too where no scheme can be read into it.
std::string percentEncoded(const std::string& path, bool keepColon) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The byte is read as unsigned because it is split into two table indexes below: a signed char
    // of 0x80 or more would turn negative and index before the table. A space (0x20) becomes
    // "%20", and a UTF-8 "é" (C3 A9) becomes "%C3%A9".
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/' || (keepColon && c == ':');
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// "file://" and the absolute path: "/home/x", "/C:/x", or the server of
// "//server/share/x" as the authority.
std::string fileUri(const std::string& absolute) {
    if (absolute.size() > 2 && absolute[0] == '/' && absolute[1] == '/') {
        return "file:" + percentEncoded(absolute, true);
    }
    const bool rooted = !absolute.empty() && absolute[0] == '/';
    return "file://" + std::string(rooted ? "" : "/") + percentEncoded(absolute, true);
}

// FNV-1a, 64 bits: the same on every machine and build.
std::uint64_t hashOf(const std::string& text, std::uint64_t hash = 14695981039346656037ull) {
    // Unsigned bytes keep sign extension out of the hash, and the multiplication wraps modulo 2^64
    // by design. A change to the constants or the order of the two steps changes every
    // fingerprint, and findings already recorded would then look new.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex64(std::uint64_t value) {
    // Sixteen hex digits and the terminating NUL. The zero padding gives every fingerprint the
    // same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A message or description: {"text": ...}.
void appendText(std::string& out, const std::string& text) {
    out += "{\"text\": ";
    appendJsonString(out, text);
    out += '}';
}

std::string guideOf(const SarifRun& run, ReportLanguage language) {
    return run.guideUri + (language == ReportLanguage::Japanese ? ".ja.md" : ".md");
}

void appendRule(std::string& out, const FindingKind& kind, const SarifRun& run,
                ReportLanguage language) {
    // The rule's code doubles as the anchor in the guide, so the guide of each language needs a
    // heading or anchor that matches it.
    const std::string help = guideOf(run, language) + "#" + kind.code;
    const std::string title = kindTitle(kind, language);
    const std::string text = kindText(kind, language);
    const bool japanese = language == ReportLanguage::Japanese;
    out += "{\"id\": ";
    appendJsonString(out, kind.code);
    out += ", \"name\": ";
    appendJsonString(out, kind.name);
    out += ", \"shortDescription\": ";
    appendText(out, title + (japanese ? "。" : "."));
    out += ", \"fullDescription\": ";
    appendText(out, text);
    // The help is written twice, as plain text and as Markdown, for viewers that show only one of
    // them; both lead to the same guide address.
    out += ", \"help\": {\"text\": ";
    appendJsonString(out, text + (japanese ? " 詳しくは " : " More in the makers' guide: ") + help +
                              (japanese ? " を参照してください。" : "."));
    out += ", \"markdown\": ";
    appendJsonString(out, "**" + title + "**\n\n" + text + "\n\n[" +
                              (japanese ? "作者ガイドの " : "The makers' guide on ") + "`" +
                              kind.code + "`](" + help + ")");
    out += "}, \"helpUri\": ";
    appendJsonString(out, help);
    out += ", \"defaultConfiguration\": {\"level\": ";
    appendJsonString(out, severityName(kind.severity));
    out += "}}";
}

// One result: the finding at its place, with its fingerprint.
std::string resultOf(const Finding& finding, const std::string& message, const SarifRun& run,
                     const std::string& fingerprint) {
    std::string out = "{\"ruleId\": ";
    appendJsonString(out, codeName(finding.code));
    // The numeric value of the code is used as the position in the rules array, which
    // formatSarifLog writes in the order of findingKinds(). The enumeration and that list must
    // keep the same order, or results point at another rule.
    out += ", \"ruleIndex\": " + std::to_string(static_cast<std::size_t>(finding.code));
    out += ", \"level\": ";
    appendJsonString(out, severityName(finding.severity));
    out += ", \"message\": ";
    appendText(out, message);
    // The finding's file may be relative to the current folder, so it is made absolute before it
    // is compared with the base folder. sarifUri sets the flag, and uriBaseId is written only for
    // a URI that needs the base to be resolved.
    bool relative = false;
    const std::string uri = sarifUri(
        absolutePath(std::string(finding.file.str()), run.currentFolder), run.baseFolder, relative);
    out += ", \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
    appendJsonString(out, uri);
    if (relative) {
        out += ", \"uriBaseId\": ";
        appendJsonString(out, run.baseId);
    }
    out += "}, \"region\": {\"startLine\": " + std::to_string(finding.line) + "}}}]";
    out += ", \"partialFingerprints\": {\"setupCheckFinding/v1\": \"" + fingerprint + "\"}}";
    return out;
}

// What the log tells of the findings left out of it, per code.
std::string leftOutText(std::size_t count, ReportLanguage language) {
    if (language == ReportLanguage::Japanese) {
        return "このコードの指摘はここから先にほかに " + groupedNumber(count) +
               " 件あり、省略しました: code scanning が 1 回に受け付けるのは " +
               groupedNumber(kSarifMaxResults) +
               " 件、10 MB までです。すべては --format text か json で見られます。";
    }
    return groupedNumber(count) +
           " more findings of this code, from here on, are left out: code scanning takes at most " +
           groupedNumber(kSarifMaxResults) +
           " results and 10 MB a run. --format text or json shows them all.";
}

std::string runLeftOutText(std::size_t count, ReportLanguage language) {
    if (language == ReportLanguage::Japanese) {
        return "code scanning の上限（1 回 " + groupedNumber(kSarifMaxResults) +
               " 件、10 MB）を守るため、" + groupedNumber(count) +
               " 件の指摘を省略しました。省略したコードごとに、その件数を伝える結果があります。";
    }
    return groupedNumber(count) + " findings are left out to keep within code scanning's limits (" +
           groupedNumber(kSarifMaxResults) +
           " results and 10 MB a run): a result per code left out says how many.";
}

std::string moreUncheckedText(std::size_t count, ReportLanguage language) {
    if (language == ReportLanguage::Japanese) {
        return "ほかに " + groupedNumber(count) +
               " 個のフォルダを検査できませんでした。すべては標準エラーに出ています。";
    }
    return groupedNumber(count) +
           " more folders could not be checked; standard error names them all.";
}

// The level goes into the JSON without escaping, so callers must pass a plain literal such as
// "error" or "warning". An empty folder gives a notification without a location, as the summaries
// of left-out items use it.
void appendNotification(std::string& out, const char* level, const std::string& text,
                        const std::string& folder, const SarifRun& run) {
    out += "{\"level\": \"";
    out += level;
    out += "\", \"message\": ";
    appendText(out, text);
    if (!folder.empty()) {
        bool relative = false;
        const std::string uri =
            sarifUri(absolutePath(folder, run.currentFolder), run.baseFolder, relative);
        out += ", \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
        appendJsonString(out, uri.empty() ? "./" : uri);
        if (relative) {
            out += ", \"uriBaseId\": ";
            appendJsonString(out, run.baseId);
        }
        out += "}}}]";
    }
    out += "}";
}

}  // namespace

void addSarifFindings(std::vector<SarifFinding>& out, const std::vector<Finding>& findings,
                      const std::string& descriptionFile, const std::string& descriptionBytes) {
    std::vector<std::size_t> lineStarts;  // made at the first finding that needs them
    for (const Finding& finding : findings) {
        std::string lineText;
        if (finding.file == descriptionFile && finding.line > 0) {
            if (lineStarts.empty()) {
                lineStarts.push_back(0);
                for (std::size_t i = 0; i < descriptionBytes.size(); ++i) {
                    if (descriptionBytes[i] == '\n') lineStarts.push_back(i + 1);
                }
            }
            if (finding.line <= lineStarts.size()) {
                const std::size_t begin = lineStarts[finding.line - 1];
                const std::size_t end = finding.line < lineStarts.size() ? lineStarts[finding.line]
                                                                         : descriptionBytes.size();
                lineText = descriptionBytes.substr(begin, end - begin);
                // Blanks and line ends at both sides are dropped, so a new indentation or a switch
                // between CRLF and LF leaves the fingerprint as it was.
                const auto blank = [](char c) {
                    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
                };
                while (!lineText.empty() && blank(lineText.back())) lineText.pop_back();
                std::size_t lead = 0;
                while (lead < lineText.size() && blank(lineText[lead])) ++lead;
                lineText.erase(0, lead);
            }
        }
        out.push_back({finding, std::move(lineText)});
    }
}

// Works on the text alone, without asking the file system, so links are not resolved and the path
// need not exist. "../b/./c.inf" in "/home/a" is joined to "/home/a/../b/./c.inf" and comes out as
// "/home/b/c.inf".
std::string absolutePath(const std::string& path, const std::string& currentFolder) {
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool absolute = drive || (!path.empty() && isSeparator(path[0]));
    const std::string whole = absolute ? path : currentFolder + "/" + path;
    // The root: "/", "//" of a server's share, or a drive "C:/".
    std::string root;
    std::size_t at = 0;
    if (whole.size() >= 2 && whole[1] == ':') {
        root = whole.substr(0, 2) + "/";
        at = 2;
    } else if (whole.size() >= 2 && isSeparator(whole[0]) && isSeparator(whole[1]) &&
               (whole.size() == 2 || !isSeparator(whole[2]))) {
        root = "//";
        at = 2;
    } else {
        root = "/";
    }
    std::vector<std::string> parts;
    // The bound includes the size itself: a path ending in a separator yields one last empty part,
    // which is dropped like those between doubled separators. The step to end + 1 then ends the
    // loop.
    while (at <= whole.size()) {
        std::size_t end = at;
        while (end < whole.size() && !isSeparator(whole[end])) ++end;
        const std::string part = whole.substr(at, end - at);
        if (part == "..") {
            // A server's name stays: ".." does not climb out of its share.
            if (!parts.empty() && !(root == "//" && parts.size() == 1)) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    // The root already ends in a slash, so separators go only between parts; with no parts left,
    // the root alone is returned.
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out;
}

std::string sarifUri(const std::string& file, const std::string& baseFolder, bool& relative) {
    // The base is compared with its closing slash, so that "/repo" does not claim "/repo2/x".
    // "/repo/a b.inf" under "/repo" gives "a%20b.inf", while the base folder itself gets an
    // absolute URI.
    const std::string base =
        !baseFolder.empty() && baseFolder.back() == '/' ? baseFolder : baseFolder + "/";
    relative =
        !baseFolder.empty() && file.size() > base.size() && file.compare(0, base.size(), base) == 0;
    // The colon is encoded here because a relative "a:b.inf" would otherwise be read as a URI with
    // the scheme "a".
    if (relative) return percentEncoded(file.substr(base.size()), false);
    return fileUri(file);
}

std::string folderUri(const std::string& folder) {
    // A base URI needs its closing slash: without it, resolving a relative URI would replace the
    // last folder name rather than go below it.
    const std::string uri = fileUri(folder);
    return !uri.empty() && uri.back() == '/' ? uri : uri + "/";
}

std::string formatSarifLog(const std::vector<SarifFinding>& findings, const SarifRun& run,
                           ReportLanguage language) {
    const std::vector<FindingKind>& kinds = findingKinds();
    std::string out =
        "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
        "  \"version\": \"2.1.0\",\n  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": "
        "\"setup-check\", \"fullName\": ";
    appendJsonString(
        out, "setup-check " + run.toolVersion + ", the package checker of Tavik's plug-in setup");
    out += ", \"version\": ";
    appendJsonString(out, run.toolVersion);
    out += ", \"semanticVersion\": ";
    appendJsonString(out, run.toolVersion);
    out += ", \"informationUri\": ";
    appendJsonString(out, guideOf(run, language));
    out += ", \"rules\": [";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        out += i == 0 ? "\n      " : ",\n      ";
        appendRule(out, kinds[i], run, language);
    }
    out += "]}},\n    \"automationDetails\": {\"id\": \"setup-check/\"}";
    // Without a base folder sarifUri never reports a relative URI, so no result refers to the
    // entry that is omitted here.
    if (!run.baseFolder.empty()) {
        out += ",\n    \"originalUriBaseIds\": {";
        appendJsonString(out, run.baseId);
        out += ": {\"uri\": ";
        appendJsonString(out, folderUri(run.baseFolder));
        out += "}}";
    }
    out += ",\n    \"results\": [";

    // The notifications of the folders not checked, the first megabyte of
    // them: a list of many missing folders must not crowd out the results.
    std::string notes;
    std::size_t notesLeftOut = 0;
    for (const SarifProblem& problem : run.problems) {
        // The size is tested before a notification is added, so the last one may go past the mark.
        // Once it is passed, the rest are only counted.
        if (notes.size() > kSarifMaxBytes / 10) {
            ++notesLeftOut;
            continue;
        }
        notes += notes.empty() ? "\n      " : ",\n      ";
        appendNotification(notes, "error", problem.problem, problem.folder, run);
    }
    if (notesLeftOut > 0) {
        notes += ",\n      ";
        appendNotification(notes, "error", moreUncheckedText(notesLeftOut, language), "", run);
    }
    // Room kept for a result per code left out, its file's URI at most a
    // few hundred bytes, and for the run's notice of them.
    const std::size_t maxResults = kSarifMaxResults - kinds.size();
    const std::size_t budget =
        kSarifMaxBytes - out.size() - notes.size() - kinds.size() * 2048 - 4096;
    std::map<std::string, unsigned> seen;  // the fingerprints' inputs, each with its count
    std::vector<std::size_t> leftOut(kinds.size(), 0);
    std::vector<const Finding*> firstLeftOut(kinds.size(), nullptr);
    std::size_t written = 0;
    std::size_t leftOutInAll = 0;
    std::size_t bytes = 0;
    bool full = false;
    for (const SarifFinding& item : findings) {
        const Finding& finding = item.finding;
        const auto code = static_cast<std::size_t>(finding.code);
        if (!full) {
            // The file, the code and the line's text, not its number: the
            // same finding keeps its fingerprint when lines come before it.
            bool relative = false;
            std::string key = codeName(finding.code);
            key += '\0';
            key += sarifUri(absolutePath(std::string(finding.file.str()), run.currentFolder),
                            run.baseFolder, relative);
            key += '\0';
            key += item.lineText;
            // The count is taken before it is added to the key, so identical lines with the same
            // code share one map entry and get 0, 1, 2 and so on. Their fingerprints therefore
            // differ, yet stay stable while their order does.
            const unsigned repeat = seen[key]++;
            key += '\0';
            key += std::to_string(repeat);
            const std::string result =
                resultOf(finding, findingText(finding, language), run, hex64(hashOf(key)));
            // The 8 is the longest separator: a comma, a line break and six spaces. Once one
            // result does not fit, full stays set and later, shorter ones are left out too, which
            // is what "from here on" in the summary relies on.
            full = written == maxResults || bytes + result.size() + 8 > budget;
            if (!full) {
                out += written == 0 ? "\n      " : ",\n      ";
                out += result;
                bytes += result.size() + 8;
                ++written;
                continue;
            }
        }
        // The old count is tested, so only the first left-out finding of a code is remembered; its
        // place and severity serve for the summary. The pointer refers into the caller's list,
        // which is not changed here.
        if (leftOut[code]++ == 0) firstLeftOut[code] = &finding;
        ++leftOutInAll;
    }
    for (std::size_t code = 0; code < kinds.size(); ++code) {
        if (leftOut[code] == 0) continue;
        // The explicit length 9 keeps the NUL after "left out", at which a plain C string would
        // stop. The count is not hashed, so the summary keeps its fingerprint when the number
        // changes.
        const std::string fingerprint =
            hex64(hashOf(std::string("left out\0", 9) + kinds[code].code));
        out += written++ == 0 ? "\n      " : ",\n      ";
        out +=
            resultOf(*firstLeftOut[code], leftOutText(leftOut[code], language), run, fingerprint);
    }
    out += written == 0 ? "]" : "\n    ]";

    out += ",\n    \"invocations\": [{\"executionSuccessful\": ";
    // Only unchecked folders make the run unsuccessful; findings left out for size add a warning
    // and leave this value alone.
    out += run.problems.empty() ? "true" : "false";
    if (leftOutInAll > 0) {
        notes += notes.empty() ? "\n      " : ",\n      ";
        appendNotification(notes, "warning", runLeftOutText(leftOutInAll, language), "", run);
    }
    if (!notes.empty()) out += ", \"toolExecutionNotifications\": [" + notes + "\n    ]";
    out += "}]\n  }]\n}\n";
    return out;
}

}  // namespace setup
