// setup-check's SARIF 2.1.0 log, in the form GitHub code scanning takes: a
// rule per finding kind with its help, a result per finding with its place
// relative to a base folder and a fingerprint that survives moved lines,
// what could not be checked, and the upload limits kept.
//
// Plain text work: the caller looks at the disk (the current folder, the
// repository) and hands the paths in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checker/findings.h"

namespace setup {

// A finding with the text of the line it points at (blanks around it
// dropped; empty where it points at no line of the description file).
struct SarifFinding {
    Finding finding;
    std::string lineText;
};

// Appends the findings of one package, each with the text of its line when
// it points into the description file (the findings' name for it given,
// and its bytes).
void addSarifFindings(std::vector<SarifFinding>& out, const std::vector<Finding>& findings,
                      const std::string& descriptionFile, const std::string& descriptionBytes);

// A folder that could not be checked, or a run that checked nothing.
struct SarifProblem {
    std::string folder;  // as given; empty for the run as a whole
    std::string problem;
};

struct SarifRun {
    std::string toolVersion;
    // The makers' guide, an absolute URI without its language's ".ja" and
    // ".md": each rule's help is at #code in the guide of the log's language.
    std::string guideUri;
    // The folder relative file names are taken from, absolute.
    std::string currentFolder;
    // The results' URIs are relative to baseFolder (absolute), named
    // baseId; a file outside it gets an absolute file URI.
    std::string baseId;
    std::string baseFolder;
    std::vector<SarifProblem> problems;
};

// Code scanning takes at most this many results in a run and this many
// bytes of a log gzipped; the log keeps within them without counting on
// the compression.
inline constexpr std::size_t kSarifMaxResults = 25000;
inline constexpr std::size_t kSarifMaxBytes = 10u * 1000u * 1000u;

// The log. Past either limit the findings left out are counted per code,
// and a result of each such code at its first left-out finding says how
// many; a notification of the run says so too.
std::string formatSarifLog(const std::vector<SarifFinding>& findings, const SarifRun& run,
                           ReportLanguage language);

// The path made absolute against the current folder ("/" and "\" both
// separators), "." and ".." resolved and doubled separators dropped, with
// "/" between parts; a folder keeps no separator at its end but the root's.
std::string absolutePath(const std::string& path, const std::string& currentFolder);

// The file's URI: relative to baseFolder (both absolutePath forms) when it
// lies under it, percent-encoded; otherwise an absolute file URI, and
// relative false.
std::string sarifUri(const std::string& file, const std::string& baseFolder, bool& relative);

// The folder as an absolute file URI ending with "/".
std::string folderUri(const std::string& folder);

}  // namespace setup
