// The catalogue of finding kinds in both languages and the two output forms.
#include "checker/findings.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "checker/code_page_text.h"

namespace setup {

namespace {

// Both this table and the FindingCode enum are expanded from SETUP_FINDINGS, so a row's index is
// its code's value; findingKind and findingCodeNamed depend on that. The vector is filled during
// start-up, so initialisers of globals in other source files must not rely on it.
const std::vector<FindingKind> kKinds = {
#define SETUP_FINDING_ROW(name, code, severity, box, englishTitle, japaneseTitle, english, \
                          japanese)                                                        \
    {#name, code, Severity::severity, box, englishTitle, japaneseTitle, english, japanese},
    SETUP_FINDINGS(SETUP_FINDING_ROW)
#undef SETUP_FINDING_ROW
};

// %L: the copied files, the first kCopiedNamed of a longer list by name and
// then how many more and how many in all, so that a finding stays one
// readable line however many files the package has.
void appendCopiedList(std::string& text, const std::vector<std::string>& copied, bool japanese) {
    if (copied.empty()) {
        text += japanese ? "なし" : "nothing";
        return;
    }
    // With kCopiedNamed at 10, twelve files give ten names and " and 2 more (12 files in all)";
    // exactly ten give the names alone.
    const std::size_t named = std::min(copied.size(), kCopiedNamed);
    for (std::size_t k = 0; k < named; ++k) {
        if (k > 0) text += ", ";
        text += copied[k];
    }
    if (named == copied.size()) return;
    const std::string more = groupedNumber(copied.size() - named);
    const std::string all = groupedNumber(copied.size());
    text += japanese ? " ほか " + more + " 個（計 " + all + " 個）"
                     : " and " + more + " more (" + all + " files in all)";
}

}  // namespace

const std::vector<std::string>& copiedFiles(const Finding& finding) {
    // The function returns a reference, so the empty list must outlive the call. Findings without
    // a list share this one.
    static const std::vector<std::string> none;
    return finding.copiedBefore ? *finding.copiedBefore : none;
}

// The result tells appendObject whether the text lost bytes, in which case it adds a hex field
// with the originals.
bool appendJsonText(std::string& out, const std::string& text) {
    bool replaced = false;
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceAt(text, i);
        // Each bad byte becomes its own U+FFFD, so two stray bytes give two marks.
        if (length == 0) {
            out += "\\ufffd";
            replaced = true;
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    out += '"';
    return replaced;
}

// For text known to be valid, such as the severity and code names, where the replaced flag tells
// nothing.
void appendJsonString(std::string& out, const std::string& text) { appendJsonText(out, text); }

std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Taking the bytes as unsigned keeps c >> 4 within 0 to 15; a negative char would index before
    // the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    // Reached only by a value outside the enumerators, which then reads as an error. The switch
    // has no default, so compilers can warn when a new severity lacks a case.
    return "error";
}

std::string groupedNumber(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 10000 has five digits, so it
        // falls before index 2 and gives 10,000. The test i > 0 keeps 100 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

const std::vector<FindingKind>& findingKinds() { return kKinds; }

const char* kindTitle(const FindingKind& kind, ReportLanguage language) {
    return language == ReportLanguage::Japanese ? kind.japaneseTitle : kind.englishTitle;
}

std::string kindText(const FindingKind& kind, ReportLanguage language) {
    const std::string pattern = language == ReportLanguage::Japanese ? kind.japanese : kind.english;
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // The placeholders recognised here must match those of findingText, or the listed text and
        // the reported one would differ. Any other percent sign is copied as it is.
        if (pattern[i] == '%' && (next == 'L' || (next >= '1' && next <= '9'))) {
            text += "\u2026";
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// The index is not checked: the code must be one of the enumerators.
const FindingKind& findingKind(FindingCode code) { return kKinds[static_cast<std::size_t>(code)]; }

const char* codeName(FindingCode code) { return findingKind(code).code; }

std::optional<FindingCode> findingCodeNamed(const std::string& name) {
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        // The comparison is exact, upper and lower case included.
        if (name == kKinds[i].code) return static_cast<FindingCode>(i);
    }
    return std::nullopt;
}

namespace {

// The numbers of a FindingValues block as numberAt reads them.
std::size_t numberSize(std::size_t number) {
    // Must agree byte for byte with what putNumber writes, because assign allocates by this count:
    // 127 takes one byte, 128 takes two.
    std::size_t size = 1;
    for (; number >= 0x80; number >>= 7) ++size;
    return size;
}

char* putNumber(char* at, std::size_t number) {
    // 300 is written as AC 02: its low seven bits, 2C, with the high bit set because more follows,
    // then the remaining 2.
    for (; number >= 0x80; number >>= 7) *at++ = static_cast<char>((number & 0x7F) | 0x80);
    *at++ = static_cast<char>(number);
    return at;
}

}  // namespace

FindingValues::FindingValues(std::initializer_list<std::string_view> values) { assign(values); }

FindingValues::FindingValues(const std::vector<std::string>& values) { assign(values); }

// block_ starts as null, so the assignment has nothing old to release.
FindingValues::FindingValues(const FindingValues& other) { *this = other; }

FindingValues& FindingValues::operator=(const FindingValues& other) {
    // Without this test, a self-assignment would free the block before copying from it.
    if (this == &other) return *this;
    if (!other.block_) {
        block_.reset();
        return *this;
    }
    const std::size_t size = other.blockSize();
    block_ = std::make_unique_for_overwrite<char[]>(size);
    std::copy_n(other.block_.get(), size, block_.get());
    return *this;
}

// Defined in this source file because only the two constructors here use it. The values "ab" and
// "c" take six bytes: count 2, length 2, a, b, length 1, c. An empty list keeps block_ null, which
// is what empty() tests, while a single empty string still gets a block.
template <typename Values>
void FindingValues::assign(const Values& values) {
    if (values.size() == 0) {
        block_.reset();
        return;
    }
    std::size_t size = numberSize(values.size());
    for (const auto& value : values) size += numberSize(value.size()) + value.size();
    block_ = std::make_unique_for_overwrite<char[]>(size);
    char* at = putNumber(block_.get(), values.size());
    for (const auto& value : values) {
        at = putNumber(at, value.size());
        at = std::copy_n(value.data(), value.size(), at);
    }
}

// Needs a block, as numberAt reads through the pointer at once; operator= and operator== deal with
// null before calling it.
std::size_t FindingValues::blockSize() const {
    std::size_t count = 0;
    const char* at = numberAt(block_.get(), count);
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t length = 0;
        at = numberAt(at, length) + length;
    }
    return static_cast<std::size_t>(at - block_.get());
}

bool FindingValues::operator==(const FindingValues& other) const {
    // The block's form is the only one for its values.
    if (!block_ || !other.block_) return !block_ && !other.block_;
    const std::size_t size = blockSize();
    // std::equal takes the second range to be as long as the first, so the sizes have to be
    // compared before the bytes.
    return size == other.blockSize() &&
           std::equal(block_.get(), block_.get() + size, other.block_.get());
}

SharedName::SharedName(std::string_view text) {
    // One allocation holds the header and, right after it at block_ + 1, the bytes without a
    // closing NUL; str() therefore needs the stored size.
    void* const memory = ::operator new(sizeof(Block) + text.size());
    block_ = new (memory) Block{1, text.size()};
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(block_ + 1));
}

SharedName::~SharedName() {
    // The count is a plain integer, so copies of one name must not be made or dropped on several
    // threads at once. Block has a trivial destructor, and releasing the memory is enough.
    if (block_ && --block_->sharers == 0) ::operator delete(block_);
}

Finding makeFinding(SharedName file, unsigned line, FindingCode code, FindingValues values) {
    Finding finding;
    finding.file = std::move(file);
    finding.line = line;
    finding.code = code;
    // The severity comes from the catalogue, so callers cannot give one code two severities.
    // Systems, copiedBefore and copyPosition keep their defaults, and the caller sets them
    // afterwards where they apply.
    finding.severity = findingKind(code).severity;
    finding.values = std::move(values);
    return finding;
}

std::string findingText(const Finding& finding, ReportLanguage language) {
    const FindingKind& kind = findingKind(finding.code);
    const bool japanese = language == ReportLanguage::Japanese;
    const std::string pattern = japanese ? kind.japanese : kind.english;
    std::string text;
    if (finding.systems == Systems::English) {
        text = japanese ? "英語のシステムで: " : "On English systems: ";
    } else if (finding.systems == Systems::Japanese) {
        text = japanese ? "日本語のシステムで: " : "On Japanese systems: ";
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == 'L') {
                appendCopiedList(text, copiedFiles(finding), japanese);
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                const auto index = static_cast<std::size_t>(next - '1');
                // A number beyond the values inserts nothing. Inserted text is not scanned again,
                // so a value containing %2 stays literal. The languages may use different values:
                // InstallFails shows %1 in English and %2 in Japanese.
                if (index < finding.values.size()) text += finding.values[index];
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

std::string formatFindingLine(const Finding& finding, ReportLanguage language) {
    // The whole line is escaped after it is put together, which covers the file name as well as
    // the values: a line feed in either prints as \x0a. The caller adds the line end.
    return terminalSafe(finding.file + ":" + std::to_string(finding.line) + ": " +
                        severityName(finding.severity) + ": " + findingText(finding, language) +
                        " [" + codeName(finding.code) + "]");
}

std::string formatFindingsJson(const std::vector<Finding>& findings, ReportLanguage language) {
    FindingsJsonWriter writer(language);
    std::string out = FindingsJsonWriter::head();
    for (const Finding& finding : findings) writer.add(finding, out);
    return out + writer.tail();
}

// Goes through addObjects, so that separators and totals are kept in one place for single findings
// and for prepared groups.
void FindingsJsonWriter::add(const Finding& finding, std::string& out) {
    unsigned counts[3] = {0, 0, 0};
    ++counts[static_cast<int>(finding.severity)];
    std::string object;
    appendObject(finding, object);
    addObjects(object, counts, out);
}

void FindingsJsonWriter::addObjects(const std::string& objects, const unsigned (&counts)[3],
                                    std::string& out) {
    if (objects.empty()) return;
    // The comma depends on any_, not on out, so the pieces join correctly even when each call is
    // given a fresh string.
    out += any_ ? ",\n  " : "\n  ";
    any_ = true;
    out += objects;
    for (int i = 0; i < 3; ++i) counts_[i] += counts[i];
}

std::string FindingsJsonWriter::objectsOf(const std::vector<Finding>& findings,
                                          unsigned (&counts)[3]) const {
    std::string out;
    for (const Finding& finding : findings) {
        // Adds to the caller's counts without clearing them, so they must start at zero. The
        // writer itself is unchanged until the result is passed to addObjects, which can be done
        // repeatedly.
        ++counts[static_cast<int>(finding.severity)];
        if (!out.empty()) out += ",\n  ";
        appendObject(finding, out);
    }
    return out;
}

void FindingsJsonWriter::appendObject(const Finding& finding, std::string& out) const {
    out += "{\"file\": ";
    // A name that is no UTF-8 is also given as its bytes in hex.
    const std::string file(finding.file.str());
    if (appendJsonText(out, file)) out += ", \"file_hex\": \"" + hexBytes(file) + "\"";
    out += ", \"line\": " + std::to_string(finding.line) + ", \"severity\": ";
    appendJsonString(out, severityName(finding.severity));
    out += ", \"code\": ";
    appendJsonString(out, codeName(finding.code));
    out += ", \"systems\": ";
    appendJsonString(out, finding.systems == Systems::English    ? "english"
                          : finding.systems == Systems::Japanese ? "japanese"
                                                                 : "all");
    out += ", \"message\": ";
    const std::string message = findingText(finding, language_);
    if (appendJsonText(out, message)) {
        out += ", \"message_hex\": \"" + hexBytes(message) + "\"";
    }
    out += "}";
}

// Call it after the last finding, when the totals are complete; it also closes the array and
// object that head() opened. The indexes 0, 1 and 2 follow the order of Severity, so reordering
// that enum would swap the totals.
std::string FindingsJsonWriter::tail() const {
    std::string out = any_ ? "\n]" : "]";
    out += ", \"errors\": " + std::to_string(counts_[0]) +
           ", \"warnings\": " + std::to_string(counts_[1]) +
           ", \"notes\": " + std::to_string(counts_[2]) + "}\n";
    return out;
}

}  // namespace setup
