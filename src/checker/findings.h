// What the checker reports: one finding per problem, with a stable code per
// kind, and its text in English or Japanese, each saying what setup.exe
// will do because of it.
//
// The texts are UTF-8 for the maker's terminal; the values inserted are
// already decoded from the code page they were read in.
#pragma once

#include <string>
#include <vector>

namespace setup {

enum class Severity { Error, Warning, Note };

// Which users' systems a finding holds for.
enum class Systems { All, English, Japanese };

struct Finding {
    std::string file;  // as given on the command line, joined with the file's name
    unsigned line = 1;
    Severity severity = Severity::Error;
    std::string code;
    std::vector<std::string> values;  // inserted as %1, %2, ...
    // Inserted as %L: the files setup.exe copies before stopping.
    std::vector<std::string> copiedBefore;
    Systems systems = Systems::All;
    // For an entry setup.exe stops at: its place in the copy order (1 for
    // the first entry read), which tells the stop the user meets first; 0
    // for every other finding.
    unsigned copyPosition = 0;
};

enum class ReportLanguage { English, Japanese };

// One catalogue row per code.
struct FindingKind {
    const char* code;
    Severity severity;
    const char* english;
    const char* japanese;
};

// Every kind the checker can report, each code once: the errors, then the
// warnings, then the notes.
const std::vector<FindingKind>& findingKinds();
// The kind of the code; the program's own error when unknown.
const FindingKind& findingKind(const std::string& code);

// A finding of the code at the file's line, with the severity its kind has.
Finding makeFinding(std::string file, unsigned line, const std::string& code,
                    std::vector<std::string> values = {});

// The finding's text with its values inserted, and a lead-in naming the
// systems when it does not hold for all.
std::string findingText(const Finding& finding, ReportLanguage language);

// FILE:LINE: error|warning|note: text [code], safe for a terminal
// (terminalSafe): one line whatever bytes the package holds.
std::string formatFindingLine(const Finding& finding, ReportLanguage language);
// Appends the bytes as a JSON string: quotes and backslashes escaped, control
// characters and DEL as \u00NN, valid UTF-8 as it is, every other byte as
// U+FFFD, so that the document is valid UTF-8 whatever the bytes; true when
// some byte was replaced.
bool appendJsonText(std::string& out, const std::string& text);
void appendJsonString(std::string& out, const std::string& text);
// The bytes as lower-case hex digits, two per byte.
std::string hexBytes(const std::string& bytes);

// A JSON document: {"findings": [...], "errors": n, "warnings": n, "notes": n};
// each finding has file, line, severity, code, systems (all, english,
// japanese) and message, and file_hex or message_hex with the bytes of a
// file name or message that is no UTF-8.
std::string formatFindingsJson(const std::vector<Finding>& findings, ReportLanguage language);

// A SARIF 2.1.0 log of one run of setup-check (the tool's version given):
// one rule per finding kind, its id the code; one result per finding with
// ruleId, level (error, warning, note), the message and the place: the
// file as a relative URI reference with "/" (percent-encoded where a URI
// needs it) and region.startLine.
std::string formatFindingsSarif(const std::vector<Finding>& findings, ReportLanguage language,
                                const std::string& toolVersion);

}  // namespace setup
