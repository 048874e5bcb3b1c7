// setup-check: checks a plug-in package before it ships and, with
// --simulate, shows what setup.exe does with it on a simulated machine.
//
// Reads the package folder; writes only to standard output and error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "checker/checks.h"
#include "checker/code_page_text.h"
#include "checker/findings.h"
#include "checker/package.h"
#include "checker/package_archive.h"
#include "checker/simulation.h"
#include "checker/simulation_report.h"
#include "checker/winget_manifest.h"
#include "platform/code_page_conversion.h"
#include "setup_version.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitErrors = 1;
constexpr int kExitCannotCheck = 2;

const char kUsage[] =
    "usage: setup-check [options] PACKAGE_FOLDER [BASENAME]\n"
    "       setup-check [options] PACKAGE_FOLDER... [--files-from FILE]\n"
    "  Checks the plug-in package: the description file BASENAME.inf (default: the one\n"
    "  .inf of the folder) and the files beside it; several folders, each on its own.\n"
    "options:\n"
    "  --files-from FILE    check also the folders listed in FILE, one per line\n"
    "  --systems en,ja      the users the plug-in is made for (default both): findings\n"
    "                       for the other systems only are left out\n"
    "  --ignore CODE,...    leave out the findings of these codes; a comment line\n"
    "                       \"; setup-check: ignore CODE,...\" does so for the line after it\n"
    "  --quiet              show errors only\n"
    "  --exit-zero          exit 0 even with errors (2 still when nothing was checked)\n"
    "  --version            print the version and exit\n"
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
    "exit status: 0 no errors, 1 errors found, 2 could not check (the worst of all folders)\n";

// The list separated by commas, blanks around each word dropped.
std::vector<std::string> commaList(const std::string& list) {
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
    std::string archive;
    std::string identifier;
    std::string url;
    std::string folder = ".";
    std::string license = "Proprietary";
    std::string description;  // empty: made from the plug-in's name
};

// Writes the manifests of the request's archive; the exit status.
int writeWingetManifests(const WingetRequest& request, bool japanese) {
    std::ifstream in(request.archive, std::ios::binary);
    if (!in) {
        std::cerr << "setup-check: cannot read " << setup::terminalSafe(request.archive) << "\n";
        return kExitCannotCheck;
    }
    const std::string archive((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const setup::WingetReading reading = setup::readWingetPackage(
        archive, japanese ? setup::CodePage::Japanese : setup::CodePage::Western);
    if (!reading.package) {
        std::cerr << "setup-check: " << setup::terminalSafe(request.archive) << ": "
                  << reading.error << "\n";
        return kExitCannotCheck;
    }
    setup::WingetPackage package = *reading.package;
    package.identifier = request.identifier;
    package.installerUrl = request.url;
    package.locale = japanese ? "ja-JP" : "en-US";
    package.license = request.license;
    package.shortDescription =
        !request.description.empty()
            ? request.description
            : package.name + (japanese ? "（Tavik のプラグイン）" : ", a plug-in for Tavik");
    const std::string problem = setup::wingetValueError(package);
    if (!problem.empty()) {
        std::cerr << "setup-check: " << problem << "\n";
        return kExitCannotCheck;
    }
    for (const setup::WingetManifest& manifest : setup::wingetManifests(package)) {
        const std::filesystem::path path =
            std::filesystem::path(request.folder) / manifest.fileName;
        std::ofstream out(path, std::ios::binary);
        out << manifest.text;
        if (!out.flush()) {
            std::cerr << "setup-check: cannot write " << setup::terminalSafe(path.string()) << "\n";
            return kExitCannotCheck;
        }
        std::cout << setup::terminalSafe(path.string()) << "\n";
    }
    return kExitClean;
}

// --pack: refuses a package with errors (exit status 1, whatever
// --exit-zero says), else writes the archive and prints its SHA-256 as
// sha256sum does.
int packAndReport(const setup::Package& package, const std::string& folder,
                  const std::string& archive, const std::vector<setup::Finding>& findings) {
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

int reportUsageError(bool json, const std::string& problem) {
    std::cerr << "setup-check: " << setup::terminalSafe(problem) << "\n" << kUsage;
    printErrorObject(json, problem, {});
    return kExitCannotCheck;
}

}  // namespace

int main(int argc, char** argv) {
    setup::useUtf8Console();
    bool jsonWanted = false;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string format = i + 1 < argc ? argv[i + 1] : "";
        if (std::string(argv[i]) == "--format" && (format == "json" || format == "sarif")) {
            jsonWanted = true;
        }
    }
    auto usageError = [&](const std::string& problem) {
        return reportUsageError(jsonWanted, problem);
    };
    std::vector<std::string> positional;
    std::vector<std::string> listed;  // from --files-from
    setup::FindingFilter filter;
    bool exitZero = false;
    bool json = false;
    bool sarif = false;
    bool simulate = false;
    std::optional<std::string> packArchive;
    setup::ReportLanguage language = setup::ReportLanguage::English;
    setup::MachineOptions machine;
    std::string tavikFolder = machine.hostFolder;
    std::string packageFolder = machine.sourceFolder;
    WingetRequest winget;
    bool exitCodes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitClean;
        } else if (arg == "--version") {
            std::cout << "setup-check " << setup::kSetupVersion << "\n";
            return kExitClean;
        } else if (arg == "--quiet" || arg == "-q") {
            filter.errorsOnly = true;
        } else if (arg == "--exit-zero") {
            exitZero = true;
        } else if (arg == "--ignore") {
            if (!value(text)) return usageError("--ignore takes codes such as file-unlisted");
            for (const std::string& code : commaList(text)) {
                if (!setup::findingCodeNamed(code)) {
                    return usageError("--ignore: no finding has the code " + code);
                }
                filter.ignored.insert(code);
            }
        } else if (arg == "--systems") {
            if (!value(text)) return usageError("--systems takes en, ja or en,ja");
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
        } else if (arg == "--files-from") {
            if (!value(text)) return usageError("--files-from takes a file");
            std::ifstream list(text, std::ios::binary);
            if (!list) return usageError("--files-from: cannot read " + text);
            for (std::string line; std::getline(list, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) listed.push_back(line);
            }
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
            return usageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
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
    // The folders are bytes of the simulated user's code page, known only
    // after every option.
    const setup::CodePage codePage =
        machine.japaneseUser ? setup::CodePage::Japanese : setup::CodePage::Western;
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
    if (positional.size() == 2 && listed.empty() &&
        !std::filesystem::is_directory(positional[1], error)) {
        baseName = positional[1];
        positional.pop_back();
    }
    positional.insert(positional.end(), listed.begin(), listed.end());
    if (positional.empty()) return usageError("give the package folder");
    if (simulate && positional.size() > 1) return usageError("--simulate takes one folder");
    if (simulate && sarif) return usageError("--simulate reports as text or json, not sarif");
    if (packArchive && (simulate || json || sarif || positional.size() != 1)) {
        return usageError("--pack takes one package folder and reports as text");
    }

    int status = kExitClean;
    std::vector<setup::Finding> all;
    for (const std::string& folder : positional) {
        const setup::PackageLoad load = setup::loadPackageFolder(folder, baseName);
        if (!load.package) {
            std::cerr << "setup-check: " << setup::terminalSafe(load.problem) << "\n";
            for (const std::string& candidate : load.candidates) {
                std::cerr << "  " << setup::terminalSafe(candidate) << "\n";
            }
            if (positional.size() == 1) {
                printErrorObject(jsonWanted, load.problem, load.candidates);
            }
            status = kExitCannotCheck;
            continue;
        }
        const std::string shownFolder =
            folder.empty() || folder.back() == '/' ? folder : folder + "/";
        const std::vector<setup::Finding> findings =
            setup::filterFindings(setup::checkPackage(*load.package, shownFolder), filter,
                                  *load.package, shownFolder + load.package->baseName + ".inf");
        if (setup::hasErrors(findings) && status == kExitClean) status = kExitErrors;

        if (simulate) {
            const setup::Simulation simulation = setup::runSimulation(*load.package, machine);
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
        } else if (json || sarif) {
            all.insert(all.end(), findings.begin(), findings.end());
        } else {
            for (const setup::Finding& finding : findings) {
                std::cout << setup::formatFindingLine(finding, language) << "\n";
            }
            if (packArchive) return packAndReport(*load.package, folder, *packArchive, findings);
        }
    }
    // Several folders give one document; each finding's file names its folder.
    const bool nothingChecked = positional.size() == 1 && status == kExitCannotCheck;
    if (json && !simulate && !nothingChecked) {
        std::cout << setup::formatFindingsJson(all, language);
    }
    if (sarif && !simulate && !nothingChecked) {
        std::cout << setup::formatFindingsSarif(all, language, setup::kSetupVersion);
    }
    if (exitZero && status == kExitErrors) return kExitClean;
    return status;
}
