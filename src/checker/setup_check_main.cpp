// setup-check: checks a plug-in package before it ships and, with
// --simulate, shows what setup.exe does with it on a simulated machine.
//
// Reads the package folder; writes only to standard output and error.
#include <algorithm>
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <filesystem>
#include <iostream>
#include <iterator>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "checker/checks.h"
#include "checker/code_page_text.h"
#include "checker/findings.h"
#include "checker/package.h"
#include "checker/package_archive.h"
#include "checker/sarif_log.h"
#include "checker/simulation.h"
#include "checker/simulation_report.h"
#include "checker/winget_manifest.h"
#include "platform/code_page_conversion.h"
#include "setup_version.h"

namespace {

// The numbers rise with severity, and main keeps the worst over all folders: 1 replaces only 0,
// while 2 replaces whatever stood before. A script that calls the program reads these values, and
// the usage text below states them, so a change here has to be made there too.
constexpr int kExitClean = 0;
constexpr int kExitErrors = 1;
constexpr int kExitCannotCheck = 2;

// Goes to standard output for --help, but to standard error after a usage error, where standard
// output is kept for the JSON or SARIF document. The text is written by hand: an option added to
// the loop in main has to be added here as well.
const char kUsage[] =
    "usage: setup-check [options] PACKAGE_FOLDER [BASENAME]\n"
    "       setup-check [options] PACKAGE_FOLDER... [--files-from FILE]\n"
    "       setup-check --explain CODE | --list-codes [--format json]\n"
    "  Checks the plug-in package: the description file BASENAME.inf (default: the one\n"
    "  .inf of the folder) and the files beside it; several folders, each on its own.\n"
    "options:\n"
    "  --files-from FILE    check also the folders listed in FILE, one per line\n"
    "                       (- for standard input)\n"
    "  --files-from0 FILE   the same, the folders separated by NUL bytes (find -print0)\n"
    "  --systems en,ja      the users the plug-in is made for (default both): findings\n"
    "                       for the other systems only are left out\n"
    "  --ignore CODE,...    leave out the findings of these codes; a comment line\n"
    "                       \"; setup-check: ignore CODE,...\" does so for the line after it\n"
    "  --quiet              show errors only\n"
    "  --exit-zero          exit 0 even with errors (2 still when nothing was checked)\n"
    "  --version            print the version and exit\n"
    "  --list-codes         print every finding's code, severity and title and exit\n"
    "                       (with --format json, also the texts and help addresses)\n"
    "  --explain CODE       print what the finding of the code means, in English and\n"
    "                       Japanese, and exit\n"
    "  --format text|json|sarif\n"
    "                       findings as FILE:LINE lines (default), as JSON or as a\n"
    "                       SARIF 2.1.0 log; with --simulate the report as text or JSON\n"
    "  --lang en|ja         language of the texts; with --simulate also the user's\n"
    "                       language on the simulated machine (default en)\n"
    "  --pack ARCHIVE.zip   write the ZIP file to ship: setup.exe, the description file\n"
    "                       without [DelFiles], and the files its lists install; refused\n"
    "                       when the package has errors; prints the archive's SHA-256\n"
    "  --simulate           run setup.exe's installation and then its uninstallation on\n"
    "                       a simulated machine and show every box, file and record\n"
    "  machine options for --simulate:\n"
    "  --no-tavik           Tavik is not installed\n"
    "  --no-host-plugins    Tavik's folder has no PlugIns folder\n"
    "  --data-folder        Tavik has a data folder, with its PlugIns folder\n"
    "  --data-folder-without-plugins\n"
    "                       Tavik has a data folder without a PlugIns folder\n"
    "  --tavik-running      Tavik is running (and closes when asked)\n"
    "  --installed          the plug-in is already installed\n"
    "  --entry-taken        the plug-in's uninstall key is another product's entry\n"
    "  --base-name-taken    Tavik's folder holds this base name of another plug-in\n"
    "  --files-shared       another installed plug-in placed and records the same files\n"
    "  --earlier-in-data-folder\n"
    "                       an earlier version with other file names is installed in\n"
    "                       the data folder\n"
    "  --earlier-records-other-app\n"
    "                       an earlier copy in Tavik's folder records another\n"
    "                       application's file\n"
    "  --delete-listed-by-other\n"
    "                       another installed plug-in's Delete list records the same\n"
    "                       files (it placed none of them)\n"
    "  --tavik-by-drive-letter\n"
    "                       Tavik's folder is also drive T:, and the uninstallation\n"
    "                       is started through it\n"
    "  --no-argument        setup.exe is started without the base name (a double-click)\n"
    "  --tavik-folder DIR   Tavik's folder (default C:\\Program Files (x86)\\Tavik\\)\n"
    "  --package-folder DIR the folder the package is started from (default D:\\Package\\)\n"
    "  --answers yes,no,... the answers to the boxes in order (yes, no, cancel, ok);\n"
    "                       after the list, and by default, each box's default button,\n"
    "                       Yes at the uninstallation's question\n"
    "       setup-check --winget ZIP --id PUBLISHER.NAME --url URL [--out DIR]\n"
    "  Writes the winget manifests (version, installer, default locale; manifest\n"
    "  version 1.10.0) of the package archive ZIP, which holds setup.exe and the one\n"
    "  description file beside it, into DIR (default: the current folder).\n"
    "  --url URL            where the archive is downloaded from (http:// or https://)\n"
    "  --license TEXT       the licence the manifest names (default Proprietary)\n"
    "  --description TEXT   the short description (default: NAME, a plug-in for Tavik)\n"
    "  --lang en|ja         the description file's code page and the manifest's locale\n"
    "       setup-check --exit-codes [--lang en|ja]\n"
    "  Prints the exit codes of unattended runs as a Markdown table.\n"
    "output: the findings, the JSON or SARIF document and the report go to standard\n"
    "  output, and nothing else does; what could not be checked, usage errors and\n"
    "  other diagnostics go to standard error. A run that checks nothing still prints\n"
    "  a document: with json an error object, with sarif a log saying why.\n"
    "exit status: 0 no errors, 1 errors found, 2 could not check (the worst of all folders)\n";

// The list separated by commas, blanks around each word dropped.
std::vector<std::string> commaList(const std::string& list) {
    // Empty words are dropped, so a doubled or trailing comma does no harm: "en, ja," gives "en"
    // and "ja". After its last comma, begin equals the list's size, 7; the loop runs once more,
    // takes an empty word, and begin becomes 8, which ends it. Only spaces are trimmed, not tabs.
    // A list without words gives an empty vector, which the caller has to judge.
    std::vector<std::string> words;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(',', begin);
        if (end == std::string::npos) end = list.size();
        std::string word = list.substr(begin, end - begin);
        while (!word.empty() && word.front() == ' ') word.erase(word.begin());
        while (!word.empty() && word.back() == ' ') word.pop_back();
        if (!word.empty()) words.push_back(word);
        begin = end + 1;
    }
    return words;
}

// Asked for JSON, a program reads standard output: it finds an error object
// there when nothing could be checked.
void printErrorObject(bool json, const std::string& problem,
                      const std::vector<std::string>& candidates) {
    // Without JSON this does nothing, so callers need not test the format first. The candidates
    // array is written even when it is empty, which lets a reader rely on both fields being there.
    if (!json) return;
    std::string out = "{\"error\": ";
    setup::appendJsonString(out, problem);
    out += ", \"candidates\": [";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0) out += ", ";
        setup::appendJsonString(out, candidates[i]);
    }
    out += "]}\n";
    std::cout << out;
}

// What --winget writes, from the options.
struct WingetRequest {
    // The path as given on the command line. That it is not empty is also how main knows that
    // --winget was asked for.
    std::string archive;
    // Neither this nor the address has a default: main refuses the request while one of them is
    // empty, before writeWingetManifests is called.
    std::string identifier;
    std::string url;
    std::string folder = ".";
    std::string license = "Proprietary";
    std::string description;  // empty: made from the plug-in's name
};

// Writes the manifests of the request's archive; the exit status.
int writeWingetManifests(const WingetRequest& request, bool japanese) {
    // Holds the bytes of the ZIP file, whereas request.archive is its path. The whole archive is
    // in memory while the manifests are made.
    std::string archive;
    if (!setup::readWholeFile(setup::pathFromUtf8(request.archive), archive)) {
        std::cerr << "setup-check: cannot read " << setup::terminalSafe(request.archive) << "\n";
        return kExitCannotCheck;
    }
    // The description file's text is read in the code page that goes with --lang, so the wrong
    // language can garble a name that then lands in the manifests. The same flag picks the locale
    // below.
    const setup::WingetReading reading = setup::readWingetPackage(
        archive, japanese ? setup::CodePage::Japanese : setup::CodePage::Western);
    if (!reading.package) {
        std::cerr << "setup-check: " << setup::terminalSafe(request.archive) << ": "
                  << reading.error << "\n";
        return kExitCannotCheck;
    }
    // A copy, because the reading supplies what the archive says of the plug-in and the request
    // has to add the rest: identifier, address, locale, licence and description. The default
    // description needs the name read from the archive, so it cannot be set any earlier.
    setup::WingetPackage package = *reading.package;
    package.identifier = request.identifier;
    package.installerUrl = request.url;
    package.locale = japanese ? "ja-JP" : "en-US";
    package.license = request.license;
    package.shortDescription =
        !request.description.empty()
            ? request.description
            : package.name + (japanese ? "（Tavik のプラグイン）" : ", a plug-in for Tavik");
    // The values are tested together once all are filled in, and before the first file is written:
    // a refused value leaves nothing in the output folder.
    const std::string problem = setup::wingetValueError(package);
    if (!problem.empty()) {
        std::cerr << "setup-check: " << problem << "\n";
        return kExitCannotCheck;
    }
    // The first failure ends the run with status 2. Manifests written before it stay on the disk,
    // and their paths have already been printed, so the output tells which ones are there.
    for (const setup::WingetManifest& manifest : setup::wingetManifests(package)) {
        const std::filesystem::path path =
            setup::pathFromUtf8(request.folder) / setup::pathFromUtf8(manifest.fileName);
        if (!setup::writeWholeFile(path, manifest.text)) {
            std::cerr << "setup-check: cannot write " << setup::terminalSafe(setup::utf8Of(path))
                      << "\n";
            return kExitCannotCheck;
        }
        std::cout << setup::terminalSafe(setup::utf8Of(path)) << "\n";
    }
    return kExitClean;
}

// The whole file ("-": standard input); false when it cannot be opened or
// read. No stream: a read error there would end the program by an exception.
bool readList(const std::string& path, std::string& bytes) {
    // Bytes are returned as they stand, with no line handling, since the caller splits them either
    // at line ends or at NUL bytes.
    if (path != "-") return setup::readWholeFile(setup::pathFromUtf8(path), bytes);
#ifdef _WIN32
    // In text mode the Windows runtime turns CR LF into LF and takes a Ctrl-Z byte as the end of
    // input. Names separated by NUL bytes have to arrive unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    char buffer[1 << 16];
    // fread returns 0 both at the end of the input and on an error, so the loop alone cannot tell
    // them apart; ferror after it does. On an error, bytes may already hold a part of the list,
    // and the caller must not use it.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
        bytes.append(buffer, got);
    }
    return std::ferror(stdin) == 0;
}

// The SARIF run of this invocation: its base is the repository when the
// current folder lies in one, else the folder given (of several, the one
// that holds them all).
setup::SarifRun sarifRun(const std::vector<std::string>& folders) {
    // Called with the folders as given at the end of a run, and with none for a usage error. With
    // none and no repository found, baseFolder stays empty, since no folder was there to take it
    // from.
    setup::SarifRun run;
    run.toolVersion = setup::kSetupVersion;
    run.guideUri = SETUP_GUIDE_URI;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // A current folder that cannot be read is replaced by "/", so that the paths made from it are
    // absolute all the same. The search for a repository below is then skipped.
    run.currentFolder = setup::absolutePath(error ? "/" : setup::genericUtf8Of(current), "/");
    // Climbs from the current folder towards the root, and the nearest folder with a .git wins:
    // inside a submodule that is the submodule, not the repository around it. The folders to check
    // play no part here, so one outside the repository does not change the base.
    for (std::filesystem::path at = current; !error; at = at.parent_path()) {
        std::error_code absent;  // set for a folder without .git
        // Any kind of entry named .git counts, not just a folder: in worktrees and submodules it
        // is a plain file. symlink_status does not follow a link, so a link whose target is gone
        // still counts. The error_code form keeps an unreadable folder from ending the program by
        // an exception.
        if (std::filesystem::exists(std::filesystem::symlink_status(at / ".git", absent))) {
            run.baseId = "%SRCROOT%";
            run.baseFolder = setup::absolutePath(setup::genericUtf8Of(at), "/");
            return run;
        }
        // The parent of a root is the root itself, so without this test the climb would go on
        // there for ever.
        if (at == at.parent_path()) break;
    }
    // The folder that holds them all; none when they lie on several drives.
    auto under = [](const std::string& path, const std::string& folder) {
        // A common beginning is not enough, as the match must end at a separator: "/w/ab" is not
        // under "/w/a", while "/w/a/x" and "/w/a" itself are. The test of the last character is
        // for a root such as "/", which brings its own separator. The folder must not be empty,
        // because back() is called on it; the loop below tests that first.
        return path.compare(0, folder.size(), folder) == 0 &&
               (path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/');
    };
    run.baseId = "PACKAGEROOT";
    // Starts with the first folder and climbs just as far as each further one needs. With "/w/a/x"
    // and "/w/b" the base is "/w/a/x", then "/w/a", then "/w", which holds both. A base that has
    // become empty stays so, because it is set from a folder at i == 0 only.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string absolute = setup::absolutePath(folders[i], run.currentFolder);
        if (i == 0) run.baseFolder = absolute;
        while (!run.baseFolder.empty() && !under(absolute, run.baseFolder)) {
            // Going up from a root gives the root again, which shows that there is nothing left to
            // climb. The base is then made empty, and that also ends the loop, for instance with
            // folders on C: and D:.
            const std::string up = setup::absolutePath(run.baseFolder + "/..", "/");
            run.baseFolder = up == run.baseFolder ? "" : up;
        }
    }
    return run;
}

// --pack: refuses a package with errors (exit status 1, whatever
// --exit-zero says), else writes the archive and prints its SHA-256 as
// sha256sum does.
int packAndReport(const setup::Package& package, const std::string& folder,
                  const std::string& archive, const std::vector<setup::Finding>& findings) {
    // The findings have been printed by then, as main flushes them before the call; the word
    // "above" in the message counts on that order.
    if (setup::hasErrors(findings)) {
        std::cerr << "setup-check: the package has errors (above): nothing was packed\n";
        return kExitErrors;
    }
    const setup::PackResult packed = setup::packPackage(package, folder, archive);
    if (!packed.written) {
        std::cerr << "setup-check: " << setup::terminalSafe(packed.problem) << "\n";
        return kExitCannotCheck;
    }
    std::cout << "packed " << packed.fileCount << " files into " << setup::terminalSafe(archive)
              << "\n"
              << packed.sha256 << "  " << setup::terminalSafe(archive) << "\n";
    return kExitClean;
}

// Every usage error ends here. The message and the usage text go to standard error whatever the
// format, and standard output gets a document only when JSON or SARIF was asked for. The SARIF
// problem has an empty folder because it concerns the run as a whole. Returns the exit status, so
// that callers can return it directly.
int reportUsageError(bool json, bool sarif, const std::string& problem) {
    std::cerr << "setup-check: " << setup::terminalSafe(problem) << "\n" << kUsage;
    if (sarif) {
        setup::SarifRun run = sarifRun({});
        run.problems.push_back({"", problem});
        std::cout << setup::formatSarifLog({}, run, setup::ReportLanguage::English);
    } else {
        printErrorObject(json, problem, {});
    }
    return kExitCannotCheck;
}

// The folders missing from the JSON document of several: each with why,
// and the .inf files found when the choice failed.
std::string uncheckedJson(const std::vector<setup::SarifProblem>& problems,
                          const std::vector<std::vector<std::string>>& candidates) {
    // Returns a fragment, not a document: it starts with a comma because main inserts it after the
    // last field of the writer's tail. The two vectors run in parallel, entry i of each being the
    // same folder, so whoever adds to one has to add to the other.
    std::string out = ", \"unchecked\": [";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // Each object brings the separator before it, so the list needs no trimming at its end and
        // a single folder gets no comma.
        out += i == 0 ? "\n  {\"folder\": " : ",\n  {\"folder\": ";
        setup::appendJsonString(out, problems[i].folder);
        out += ", \"error\": ";
        setup::appendJsonString(out, problems[i].problem);
        out += ", \"candidates\": [";
        for (std::size_t k = 0; k < candidates[i].size(); ++k) {
            if (k > 0) out += ", ";
            setup::appendJsonString(out, candidates[i][k]);
        }
        out += "]}";
    }
    return out + "\n]";
}

// Where the guide in the language explains the code.
std::string guideAnchor(const char* code, setup::ReportLanguage language) {
    // The guide's address comes without its ending, which depends on the language. For the code
    // file-unlisted it gets ".md#file-unlisted" in English and ".ja.md#file-unlisted" in Japanese.
    // Starting from a std::string is what makes the + signs join text, as two character pointers
    // cannot be added.
    return std::string(SETUP_GUIDE_URI) +
           (language == setup::ReportLanguage::Japanese ? ".ja.md#" : ".md#") + code;
}

// The text form is a table in the language given. The JSON form ignores that language and carries
// both, so a program needs one call for all texts.
void printCodes(bool json, setup::ReportLanguage language) {
    using setup::ReportLanguage;
    std::string out;
    const std::vector<setup::FindingKind>& kinds = setup::findingKinds();
    if (json) out = "{\"codes\": [";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const setup::FindingKind& kind = kinds[i];
        if (!json) {
            std::string code = kind.code;
            std::string severity = setup::severityName(kind.severity);
            // The column is 25 characters wide, yet one blank always follows the code:
            // file-unlisted has 13 characters, and the larger of 14 and 25 pads it to 25. A code
            // of 26 characters would get 27 and push its row to the right instead of being cut or
            // running into the severity.
            code.resize(std::max<std::size_t>(code.size() + 1, 25), ' ');
            // Unlike the code's column this one is fixed, and resize also shortens: a severity
            // name of 8 or more characters would lose its end or touch the title.
            severity.resize(8, ' ');
            out += code + severity + setup::kindTitle(kind, language) + "\n";
            continue;
        }
        out += i == 0 ? "\n  {\"code\": " : ",\n  {\"code\": ";
        setup::appendJsonString(out, kind.code);
        out += ", \"name\": ";
        setup::appendJsonString(out, kind.name);
        out += ", \"severity\": ";
        setup::appendJsonString(out, setup::severityName(kind.severity));
        // The field in English and Japanese.
        auto both = [&](const char* field, auto textIn) {
            // Adds one field with its two texts, starting with a comma, so it has to come after
            // the code, name and severity. The text is asked for through a callable because title,
            // text and help come from different functions.
            out += std::string(", \"") + field + "\": {\"en\": ";
            setup::appendJsonString(out, textIn(ReportLanguage::English));
            out += ", \"ja\": ";
            setup::appendJsonString(out, textIn(ReportLanguage::Japanese));
            out += "}";
        };
        both("title", [&](ReportLanguage in) { return std::string(setup::kindTitle(kind, in)); });
        both("text", [&](ReportLanguage in) { return setup::kindText(kind, in); });
        both("help", [&](ReportLanguage in) { return guideAnchor(kind.code, in); });
        out += "}";
    }
    if (json) out += "\n]}\n";
    std::cout << out;
}

// Prints both languages one after the other, so --lang has no effect here.
void printExplanation(const setup::FindingKind& kind) {
    using setup::ReportLanguage;
    std::cout << kind.code << " (" << setup::severityName(kind.severity) << ")\n\n"
              << kind.englishTitle << "\n  " << setup::kindText(kind, ReportLanguage::English)
              << "\n\n"
              << kind.japaneseTitle << "\n  " << setup::kindText(kind, ReportLanguage::Japanese)
              << "\n\nmakers' guide: " << guideAnchor(kind.code, ReportLanguage::English) << "\n"
              << "作者ガイド: " << guideAnchor(kind.code, ReportLanguage::Japanese) << "\n";
}

// What checking one folder gave: its filtered findings (and, for the dry
// run, its package), or why it could not be checked (problemText the lines
// for standard error).
struct FolderResult {
    // Says which half of the fields counts. When false, problem, candidates and problemText are
    // filled and the findings are empty; when true, it is the other way round. Test it before
    // reading the package, which a failed load does not have.
    bool loaded = false;
    bool kept = false;  // remembered for the folder's next line
    // Of a kept result: its findings as the output format writes them, made
    // at its first line (JSON: FindingsJsonWriter's objects and counts).
    std::optional<std::string> shown;
    // The counts that belong to shown in the JSON case. They are filled once, when shown is made,
    // and handed to the writer again each time the folder is repeated, so the totals count every
    // mention.
    unsigned severities[3] = {0, 0, 0};
    // Empty after a failed load, and also in kept results, where FolderResults::check drops it to
    // save memory. Code that needs the package has to come through checkUncached.
    std::optional<setup::Package> package;
    std::vector<setup::Finding> findings;
    // The plain text, meant for JSON and SARIF. problemText holds the same message made fit for a
    // terminal, with the candidates on lines of their own.
    std::string problem;
    std::vector<std::string> candidates;
    std::string problemText;
};

// Makes the text that is stored for a kept result. The loop in main that writes larger results
// finding by finding has to produce the same lines, or a package's output would depend on its
// size.
std::string findingLines(const std::vector<setup::Finding>& findings,
                         setup::ReportLanguage language) {
    std::string lines;
    for (const setup::Finding& finding : findings) {
        lines += setup::formatFindingLine(finding, language);
        lines += '\n';
    }
    return lines;
}

// Checks folders, remembering the results of small packages: a list that
// names a folder again costs its output only. Bounded, so that a list of
// many different folders holds no more than a few thousand results and
// some 100,000 findings.
class FolderResults {
public:
    // The reference holds until the next call on this object, which may empty the map or overwrite
    // last_. The folder's text alone is the key: "pkg" and "pkg/" are checked separately, and
    // baseName and filter must be the same in every call, since a remembered result is returned
    // without looking at them.
    FolderResult& check(const std::string& folder, const std::string& baseName,
                        const setup::FindingFilter& filter) {
        if (const auto found = known_.find(folder); found != known_.end()) return found->second;
        FolderResult result = checked(folder, baseName, filter);
        // A result of more than 1000 findings is handed out from last_ with kept left false, so
        // main writes it piece by piece and stores no text for it. Named again, such a folder is
        // checked again.
        if (result.findings.size() > kMostFindingsKept) {
            last_ = std::move(result);
            return last_;
        }
        // When a limit would be passed, everything is forgotten at once rather than the oldest
        // entry. With 99,500 findings held, a result of 600 would make 100,100, so the map is
        // emptied and holds just the 600 afterwards. Output stays the same; folders seen before
        // merely cost a new check.
        if (known_.size() >= kMostFolders ||
            heldFindings_ + result.findings.size() > kMostFindingsHeld) {
            known_.clear();
            heldFindings_ = 0;
        }
        // Counted before the result is moved into the map, since its findings are gone from the
        // local variable after that.
        heldFindings_ += result.findings.size();
        // Only the findings are read again: the package itself is not kept.
        result.package.reset();
        result.kept = true;
        // The key cannot be there yet, as the lookup at the top found nothing, so this does
        // insert. Failed loads are remembered too, and a bad folder listed twice reads the disk
        // once. Later insertions do not move the element, because references into an unordered_map
        // survive rehashing.
        return known_.emplace(folder, std::move(result)).first->second;
    }
    // For the dry run, which needs the package itself.
    FolderResult& checkUncached(const std::string& folder, const std::string& baseName,
                                const setup::FindingFilter& filter) {
        // Neither looks into the map nor adds to it. A reference from an earlier call now shows
        // the new result.
        last_ = checked(folder, baseName, filter);
        return last_;
    }

private:
    // A package's and all kept packages' findings (some 250 bytes each).
    static constexpr std::size_t kMostFindingsKept = 1000;
    // Must stay above kMostFindingsKept: after the map is emptied, one result of the largest kept
    // size has to fit.
    static constexpr std::size_t kMostFindingsHeld = 100000;
    // Needed beside the limit on findings, because folders without findings, or that could not be
    // loaded, add nothing to that count and would otherwise pile up without end.
    static constexpr std::size_t kMostFolders = 4096;

    static FolderResult checked(const std::string& folder, const std::string& baseName,
                                const setup::FindingFilter& filter) {
        // Does the work for both public methods: load, check, filter. It touches no member, so
        // what is remembered is decided by the callers alone.
        FolderResult result;
        setup::PackageLoad load = setup::loadPackageFolder(folder, baseName);
        if (!load.package) {
            result.problem = load.problem;
            // The candidates are moved out of load, so the loop below reads them from result.
            result.candidates = std::move(load.candidates);
            result.problemText = "setup-check: " + setup::terminalSafe(load.problem) + "\n";
            for (const std::string& candidate : result.candidates) {
                result.problemText += "  " + setup::terminalSafe(candidate) + "\n";
            }
            return result;
        }
        // The folder goes in front of file names as it was given, with a separator added where one
        // is lacking: "pkg" becomes "pkg/". An empty folder stays empty, as a "/" would turn its
        // names into paths from the root. main builds the same prefix for SARIF, and the two have
        // to agree.
        const std::string shownFolder =
            folder.empty() || folder.back() == '/' ? folder : folder + "/";
        // The filter needs the package and the description file's name besides the findings, so
        // this has to run before the package is moved into the result.
        result.findings =
            setup::filterFindings(setup::checkPackage(*load.package, shownFolder), filter,
                                  *load.package, shownFolder + load.package->baseName + ".inf");
        result.package = std::move(load.package);
        result.loaded = true;
        return result;
    }

    // By the folder's text as given, not by its resolved path.
    std::unordered_map<std::string, FolderResult> known_;
    std::size_t heldFindings_ = 0;  // of known_
    // The one result that is handed out without being remembered, either too large for the map or
    // asked for uncached. The next such result replaces it.
    FolderResult last_;
};

}  // namespace

// Reads all options first, then serves the modes that check no folder, and last goes through the
// folders. Most options merely set a value, because one given later may still change the format or
// the language. Usage errors return from wherever they are found.
int main(int argc, char** rawArgv) {
#if defined(__GLIBC__)
    // A fixed threshold: glibc otherwise raises it to the size of each large
    // block freed, so that the next large lists come from the heap and the
    // holes they leave stay resident (a large package's peak grew by a third).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    setup::useUtf8Console();
    // UTF-8 throughout, as the package's names and std::filesystem have them.
    const std::vector<std::string> argv = setup::programArguments(argc, rawArgv);
    // The converted list need not be as long as what the system passed, and the loops below index
    // it, so the count is taken from it.
    argc = static_cast<int>(argv.size());
    // A first look for the format, before the real parsing. In "--bogus --format json" the error
    // occurs at the first option, yet the caller who reads standard output as JSON still has to
    // find a document there.
    bool jsonWanted = false;
    bool sarifWanted = false;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string format = i + 1 < argc ? argv[i + 1] : "";
        // The last json or sarif wins. A wrong or missing format is not reported here; the main
        // loop does that.
        if (argv[i] == "--format" && (format == "json" || format == "sarif")) {
            jsonWanted = format == "json";
            sarifWanted = format == "sarif";
        }
    }
    auto usageError = [&](const std::string& problem) {
        return reportUsageError(jsonWanted, sarifWanted, problem);
    };
    bool listCodes = false;
    std::optional<setup::FindingCode> explained;
    std::vector<std::string> positional;
    std::vector<std::string> listed;      // from --files-from
    std::vector<std::string> givenLists;  // the --files-from files
    setup::FindingFilter filter;
    bool exitZero = false;
    bool json = false;
    bool sarif = false;
    bool simulate = false;
    std::optional<std::string> packArchive;
    setup::ReportLanguage language = setup::ReportLanguage::English;
    setup::MachineOptions machine;
    // Kept apart from the machine's options until all arguments are read, because their bytes
    // depend on --lang. They start from the machine's defaults, so an option not given passes
    // through the same conversion below.
    std::string tavikFolder = machine.hostFolder;
    std::string packageFolder = machine.sourceFolder;
    WingetRequest winget;
    bool exitCodes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i on, so the loop does not see
        // it as an option. At the end of the arguments it returns false and leaves out unchanged.
        // A value may begin with "-", which "--files-from -" relies on.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        // Like --version, this answers as soon as it is reached: options after it are not looked
        // at, while an error before it has already ended the run.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitClean;
        } else if (arg == "--version") {
            std::cout << "setup-check " << setup::kSetupVersion << "\n";
            return kExitClean;
        } else if (arg == "--list-codes") {
            // Only noted here, as --format and --lang may still follow and both shape the list.
            listCodes = true;
        } else if (arg == "--explain") {
            if (!value(text)) return usageError("--explain takes a code such as file-unlisted");
            explained = setup::findingCodeNamed(text);
            if (!explained) return usageError("--explain: no finding has the code " + text);
        } else if (arg == "--quiet" || arg == "-q") {
            filter.errorsOnly = true;
        } else if (arg == "--exit-zero") {
            exitZero = true;
        } else if (arg == "--ignore") {
            if (!value(text)) return usageError("--ignore takes codes such as file-unlisted");
            // A code that does not exist is refused, since a misspelt one would otherwise leave
            // its findings in without a word. Codes of several --ignore options add up.
            for (const std::string& code : commaList(text)) {
                if (!setup::findingCodeNamed(code)) {
                    return usageError("--ignore: no finding has the code " + code);
                }
                filter.ignored.insert(code);
            }
        } else if (arg == "--systems") {
            if (!value(text)) return usageError("--systems takes en, ja or en,ja");
            // The list replaces the default of both systems, and also what an earlier --systems
            // chose. Each word then switches its system on; a list without words, such as ",",
            // leaves both off and is refused below.
            filter.english = filter.japanese = false;
            for (const std::string& system : commaList(text)) {
                if (system == "en") {
                    filter.english = true;
                } else if (system == "ja") {
                    filter.japanese = true;
                } else {
                    return usageError("--systems takes en, ja or en,ja");
                }
            }
            if (!filter.english && !filter.japanese) {
                return usageError("--systems takes en, ja or en,ja");
            }
        } else if (arg == "--files-from" || arg == "--files-from0") {
            if (!value(text)) return usageError(arg + " takes a file, or - for standard input");
            // Tells apart a likely slip, a package folder given where a list of folders belongs,
            // before an attempt to read it. The error_code form answers false for a path that
            // cannot be looked up, and readList then reports it.
            std::error_code error;
            if (std::filesystem::is_directory(setup::pathFromUtf8(text), error)) {
                return usageError(
                    arg + ": " + text + " is a folder; give a file that lists package folders, " +
                    (arg == "--files-from0" ? "each ended by a NUL byte" : "one per line"));
            }
            std::string bytes;
            if (!readList(text, bytes)) return usageError(arg + ": cannot read " + text);
            // The names are UTF-8; the byte-order mark that Windows PowerShell
            // writes before them is no part of the first. Its > writes UTF-16,
            // whose every other byte is a NUL: said as such, not line by line.
            if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
            if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
                return usageError(arg + ": " + text +
                                  " is UTF-16 text; write the list as UTF-8 (in PowerShell: "
                                  "Out-File -Encoding utf8)");
            }
            // With --files-from0 every byte but NUL belongs to the name.
            const char separator = arg == "--files-from0" ? '\0' : '\n';
            // Splits without needing a separator at the end: "a", CR, LF, "b" gives "a" and "b",
            // the second ending at the size of the bytes. Empty entries are skipped. Blanks within
            // a line stay, as they may belong to a folder's name.
            for (std::size_t begin = 0; begin < bytes.size();) {
                std::size_t end = bytes.find(separator, begin);
                if (end == std::string::npos) end = bytes.size();
                std::string line = bytes.substr(begin, end - begin);
                // Drops the CR of a Windows line end. In a list separated by NUL bytes it is left
                // alone, because there it is part of the name.
                if (separator == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) listed.push_back(std::move(line));
                begin = end + 1;
            }
            // Noted even when the list held no folder, so that the message further down can name
            // the file instead of asking for a package folder.
            givenLists.push_back(text);
        } else if (arg == "--format") {
            if (!value(text) || (text != "text" && text != "json" && text != "sarif")) {
                return usageError("--format takes text, json or sarif");
            }
            json = text == "json";
            sarif = text == "sarif";
        } else if (arg == "--lang") {
            if (!value(text) || (text != "en" && text != "ja")) {
                return usageError("--lang takes en or ja");
            }
            // One option sets two things: the language of the texts and, in the next statement,
            // that of the simulated user. The second also decides the code page, the winget locale
            // and the table of --exit-codes, so both have to change together.
            language =
                text == "ja" ? setup::ReportLanguage::Japanese : setup::ReportLanguage::English;
            machine.japaneseUser = text == "ja";
        } else if (arg == "--simulate") {
            simulate = true;
        } else if (arg == "--pack") {
            if (!value(text)) return usageError("--pack takes the archive to write, such as a.zip");
            packArchive = text;
        } else if (arg == "--no-tavik") {
            machine.tavikInstalled = false;
        } else if (arg == "--no-host-plugins") {
            machine.hostPluginFolder = false;
        } else if (arg == "--data-folder") {
            // Sets both fields, as does the option without plug-ins below, so of the two the one
            // given last decides.
            machine.dataFolder = true;
            machine.dataPluginFolder = true;
        } else if (arg == "--data-folder-without-plugins") {
            machine.dataFolder = true;
            machine.dataPluginFolder = false;
        } else if (arg == "--tavik-running") {
            machine.tavikRunning = true;
        } else if (arg == "--installed") {
            machine.alreadyInstalled = true;
        } else if (arg == "--entry-taken") {
            machine.entryTaken = true;
        } else if (arg == "--base-name-taken") {
            machine.baseNameTaken = true;
        } else if (arg == "--files-shared") {
            machine.filesShared = true;
        } else if (arg == "--earlier-in-data-folder") {
            machine.earlierInDataFolder = true;
        } else if (arg == "--earlier-records-other-app") {
            machine.earlierRecordsOtherApp = true;
        } else if (arg == "--delete-listed-by-other") {
            machine.deleteListedByOther = true;
        } else if (arg == "--tavik-by-drive-letter") {
            machine.tavikByDriveLetter = true;
        } else if (arg == "--no-argument") {
            machine.noArgument = true;
        } else if (arg == "--tavik-folder") {
            if (!value(tavikFolder)) return usageError("--tavik-folder takes a folder");
        } else if (arg == "--package-folder") {
            if (!value(packageFolder)) return usageError("--package-folder takes a folder");
        } else if (arg == "--answers") {
            if (!value(text)) return usageError("--answers takes a list such as yes,no");
            const auto answers = setup::parseAnswers(text);
            if (!answers) return usageError("--answers: each answer is yes, no, cancel or ok");
            machine.answers = *answers;
        } else if (arg == "--winget") {
            if (!value(winget.archive)) return usageError("--winget takes the package archive");
        } else if (arg == "--id") {
            if (!value(winget.identifier)) return usageError("--id takes PUBLISHER.NAME");
        } else if (arg == "--url") {
            if (!value(winget.url)) return usageError("--url takes the archive's address");
        } else if (arg == "--out") {
            if (!value(winget.folder)) return usageError("--out takes a folder");
        } else if (arg == "--license") {
            if (!value(winget.license)) return usageError("--license takes a text");
        } else if (arg == "--description") {
            if (!value(winget.description)) return usageError("--description takes a text");
        } else if (arg == "--exit-codes") {
            exitCodes = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends here too, as it stands for standard input only as the value of a
            // list option. A folder whose name begins with "-" can be given as "./-name". Names
            // read from a list do not pass this test.
            return usageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // From here the modes without a package folder are served, and the first that matches wins:
    // exit codes, winget, the list of codes, then one code's explanation. They return before the
    // tests below, which would ask for a folder.
    if (exitCodes) {
        std::cout << setup::exitCodeTable(machine.japaneseUser);
        return kExitClean;
    }
    if (!winget.archive.empty()) {
        if (winget.identifier.empty() || winget.url.empty())
            return usageError("--winget needs --id and --url");
        if (!positional.empty()) return usageError("--winget takes no package folder");
        return writeWingetManifests(winget, machine.japaneseUser);
    }
    if (listCodes) {
        printCodes(json, language);
        return kExitClean;
    }
    if (explained) {
        printExplanation(setup::findingKind(*explained));
        return kExitClean;
    }
    // The folders are bytes of the simulated user's code page, known only
    // after every option.
    const setup::CodePage codePage =
        machine.japaneseUser ? setup::CodePage::Japanese : setup::CodePage::Western;
    // One loop for both folders, each with its option's name for the message, the text as given
    // and the field to fill. It runs without --simulate as well, so a malformed folder is a usage
    // error in a plain check too.
    for (auto [option, given, target] :
         {std::tuple{"--tavik-folder", &tavikFolder, &machine.hostFolder},
          std::tuple{"--package-folder", &packageFolder, &machine.sourceFolder}}) {
        const auto folder = setup::machineFolder(*given, codePage);
        if (!folder) {
            return usageError(std::string(option) +
                              ": a folder with a drive, such as C:\\Tavik, without doubled "
                              "backslashes, in the user's code page");
        }
        *target = *folder;
    }
    // One folder and a base name, as before; else every word is a folder.
    std::string baseName;
    std::error_code error;
    // In "pkg demo" the second word is a base name unless a folder demo exists, in which case both
    // are checked as packages. Once a list has named folders, there is no base name and both words
    // are folders. A second word that cannot be looked up counts as a base name.
    if (positional.size() == 2 && listed.empty() &&
        !std::filesystem::is_directory(setup::pathFromUtf8(positional[1]), error)) {
        baseName = positional[1];
        positional.pop_back();
    }
    // Folders from the command line come first, then those of the lists in the order read, and the
    // output follows this order. Duplicates stay: each mention is reported, and FolderResults
    // saves the repeated work.
    positional.insert(positional.end(), std::make_move_iterator(listed.begin()),
                      std::make_move_iterator(listed.end()));
    // Frees the memory of the emptied list, which may have been long, before the checks begin.
    listed = std::vector<std::string>();
    if (positional.empty() && !givenLists.empty()) {
        return usageError("--files-from: " + givenLists.front() + " lists no folder");
    }
    if (positional.empty()) return usageError("give the package folder");
    if (simulate && positional.size() > 1) return usageError("--simulate takes one folder");
    if (simulate && sarif) return usageError("--simulate reports as text or json, not sarif");
    // packAndReport writes its own lines to standard output, which would spoil a JSON or SARIF
    // document, and it returns from inside the folder loop, so there must be exactly one folder.
    if (packArchive && (simulate || json || sarif || positional.size() != 1)) {
        return usageError("--pack takes one package folder and reports as text");
    }

    int status = kExitClean;
    // Collected over all folders rather than written as they come, because the log's limits and
    // its counts of left-out findings apply to the run as a whole.
    std::vector<setup::SarifFinding> sarifFindings;  // written at the end
    std::vector<setup::SarifProblem> unchecked;
    // Entry i belongs to unchecked[i]; uncheckedJson reads the two side by side. SARIF does not
    // use them.
    std::vector<std::vector<std::string>> uncheckedCandidates;
    // JSON is written as the folders are checked: one document, each
    // finding's file naming its folder. One folder that cannot be checked
    // gives the error object instead.
    const bool streamJson = json && !simulate;
    setup::FindingsJsonWriter jsonWriter(language);
    bool jsonStarted = false;
    // Writes the beginning of the document once, however often it is called, and does nothing
    // outside streamed JSON. jsonStarted also tells the end of main whether a tail is due.
    auto startJson = [&] {
        if (streamJson && !jsonStarted) std::cout << setup::FindingsJsonWriter::head();
        jsonStarted = streamJson;
    };
    // With several folders the document is certain, even if none can be checked, so it starts at
    // once. With one, the start waits until the folder has loaded, because the error object would
    // take the document's place.
    if (positional.size() > 1) startJson();
    FolderResults results;
    // The output goes out in pieces of some kilobytes: a package of many
    // findings is not held twice, as findings and as text.
    std::string out;
    auto flush = [&](std::string& text) {
        std::cout << text;
        text.clear();
    };
    // Writes once 65,536 bytes have gathered. The limit is tested after text is added, so a piece
    // can be longer by what was added last.
    auto flushSome = [&](std::string& text) {
        if (text.size() >= 1 << 16) flush(text);
    };
    for (const std::string& folder : positional) {
        // The dry run and --pack need the package, SARIF its description
        // file's lines for the fingerprints.
        FolderResult& result = simulate || sarif || packArchive
                                   ? results.checkUncached(folder, baseName, filter)
                                   : results.check(folder, baseName, filter);
        if (!result.loaded) {
            flush(out);  // what went before stays before it on a terminal
            std::cerr << result.problemText;
            // A single folder gets the error object, and printErrorObject stays silent unless JSON
            // was asked for. Of several folders the failed ones are listed in the document's tail
            // instead, and SARIF reports them in its log.
            if (positional.size() == 1 && !sarif) {
                printErrorObject(jsonWanted, result.problem, result.candidates);
            }
            if (json || sarif) {
                unchecked.push_back({folder, result.problem});
                uncheckedCandidates.push_back(result.candidates);
            }
            // Set without a test, as nothing is worse than 2. The loop goes on, so one bad folder
            // does not keep the others from being checked.
            status = kExitCannotCheck;
            continue;
        }
        const std::vector<setup::Finding>& findings = result.findings;
        // The test for a clean status keeps an earlier 2: a folder that could not be checked,
        // followed by one with errors, still ends in 2 and not in 1.
        if (setup::hasErrors(findings) && status == kExitClean) status = kExitErrors;

        if (simulate) {
            const setup::Simulation simulation = setup::runSimulation(*result.package, machine);
            // Whether an answer fits its box shows only when the simulation reaches that box, so
            // this usage error comes late. Nothing has been written to standard output yet, and
            // the error document can still stand alone there.
            if (simulation.refusedAnswer) {
                return usageError("--answers: " + *simulation.refusedAnswer);
            }
            if (json) {
                std::cout << setup::formatSimulationJson(simulation);
            } else {
                // A package with errors shows its findings first: why the run fails.
                if (setup::hasErrors(findings)) {
                    for (const setup::Finding& finding : findings) {
                        std::cout << setup::formatFindingLine(finding, language) << "\n";
                    }
                }
                std::cout << setup::terminalSafe(setup::formatSimulation(simulation, language),
                                                 true);
            }
            // The machine's own state may stop the installation too.
            if (setup::hasErrors(simulation.findings) && status == kExitClean) {
                status = kExitErrors;
            }
        } else if (json) {
            startJson();
            // The objects are made at the folder's first mention, and their counts are stored in
            // result.severities. Later mentions add the stored text and the same counts again, so
            // the totals agree with what is written.
            if (result.kept) {
                if (!result.shown) result.shown = jsonWriter.objectsOf(findings, result.severities);
                jsonWriter.addObjects(*result.shown, result.severities, out);
            } else {
                // Reached by results too large to be kept. Each finding is written as it is
                // formatted, so the package's whole text is never held at once.
                for (const setup::Finding& finding : findings) {
                    jsonWriter.add(finding, out);
                    flushSome(out);
                }
            }
            flushSome(out);
        } else if (sarif) {
            const std::string shownFolder =
                folder.empty() || folder.back() == '/' ? folder : folder + "/";
            // The name has to be spelled as in the findings, since it tells which of them point
            // into the description file and so get the text of their line. The package is there
            // because SARIF goes through checkUncached.
            setup::addSarifFindings(sarifFindings, findings,
                                    shownFolder + result.package->baseName + ".inf",
                                    result.package->descriptionBytes.str());
        } else if (result.kept) {
            if (!result.shown) result.shown = findingLines(findings, language);
            out += *result.shown;
            flushSome(out);
        } else {
            // Serves large results and also --pack, whose result comes from checkUncached and is
            // therefore never marked as kept. That is why the packing below can stand in this
            // branch alone.
            for (const setup::Finding& finding : findings) {
                out += setup::formatFindingLine(finding, language);
                out += '\n';
                flushSome(out);
            }
            if (packArchive) {
                // The findings have to be out before packAndReport writes its message or the
                // archive's checksum.
                flush(out);
                return packAndReport(*result.package, folder, *packArchive, findings);
            }
        }
    }
    // What is left below the size limit goes out here, ahead of the tail that closes the document.
    flush(out);
    if (jsonStarted) {
        // The folders of several that could not be checked, by the counts.
        std::string tail = jsonWriter.tail();
        if (!unchecked.empty()) {
            // The list goes in before the tail's last two characters, so it stands inside the
            // document, after the counts. This depends on how FindingsJsonWriter::tail ends: a
            // change to its closing characters has to be matched here.
            tail.insert(tail.size() - 2, uncheckedJson(unchecked, uncheckedCandidates));
        }
        std::cout << tail;
    }
    // Always a log, also when nothing could be checked.
    if (sarif && !simulate) {
        // All folders are passed, also those that failed, so the base folder holds the places of
        // problems as well as those of findings.
        setup::SarifRun run = sarifRun(positional);
        run.problems = std::move(unchecked);
        std::cout << setup::formatSarifLog(sarifFindings, run, language);
    }
    // Only status 1 is softened. A run with a folder that could not be checked still ends in 2, so
    // a mistyped path does not pass for a success.
    if (exitZero && status == kExitErrors) return kExitClean;
    return status;
}
