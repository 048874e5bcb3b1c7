// setup-check: checks a plug-in package before it ships and, with
// --simulate, shows what setup.exe does with it on a simulated machine.
//
// Reads the package folder; writes only to standard output and error.
#include <cstdio>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "checker/checks.h"
#include "checker/package.h"
#include "checker/simulation.h"
#include "platform/code_page_conversion.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitErrors = 1;
constexpr int kExitCannotCheck = 2;

const char kUsage[] =
    "usage: setup-check [options] PACKAGE_FOLDER [BASENAME]\n"
    "  Checks the plug-in package: the description file BASENAME.inf (default: the one\n"
    "  .inf of the folder) and the files beside it.\n"
    "options:\n"
    "  --format text|json   findings as FILE:LINE lines (default) or as JSON; with\n"
    "                       --simulate the report as text or as JSON\n"
    "  --lang en|ja         language of the texts; with --simulate also the user's\n"
    "                       language on the simulated machine (default en)\n"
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
    "  --no-argument        setup.exe is started without the base name (a double-click)\n"
    "  --tavik-folder DIR   Tavik's folder (default C:\\Program Files (x86)\\Tavik\\)\n"
    "  --package-folder DIR the folder the package is started from (default D:\\Package\\)\n"
    "  --answers yes,no,... the answers to the boxes in order (yes, no, cancel, ok);\n"
    "                       after the list, and by default, each box's default button\n"
    "exit status: 0 no errors, 1 errors found, 2 could not check\n";

int usageError(const std::string& problem) {
    std::cerr << "setup-check: " << problem << "\n" << kUsage;
    return kExitCannotCheck;
}

}  // namespace

int main(int argc, char** argv) {
    setup::useUtf8Console();
    std::vector<std::string> positional;
    bool json = false;
    bool simulate = false;
    setup::ReportLanguage language = setup::ReportLanguage::English;
    setup::MachineOptions machine;
    std::string tavikFolder = machine.hostFolder;
    std::string packageFolder = machine.sourceFolder;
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
        } else if (arg == "--format") {
            if (!value(text) || (text != "text" && text != "json")) {
                return usageError("--format takes text or json");
            }
            json = text == "json";
        } else if (arg == "--lang") {
            if (!value(text) || (text != "en" && text != "ja")) {
                return usageError("--lang takes en or ja");
            }
            language =
                text == "ja" ? setup::ReportLanguage::Japanese : setup::ReportLanguage::English;
            machine.japaneseUser = text == "ja";
        } else if (arg == "--simulate") {
            simulate = true;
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
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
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
    if (positional.empty() || positional.size() > 2) {
        return usageError("give the package folder and, optionally, the base name");
    }
    const std::string folder = positional[0];
    const setup::PackageLoad load =
        setup::loadPackageFolder(folder, positional.size() > 1 ? positional[1] : "");
    if (!load.package) {
        std::cerr << "setup-check: " << load.problem << "\n";
        for (const std::string& candidate : load.candidates) {
            std::cerr << "  " << candidate << "\n";
        }
        return kExitCannotCheck;
    }
    const std::string shownFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::vector<setup::Finding> findings = setup::checkPackage(*load.package, shownFolder);

    if (simulate && json) {
        std::cout << setup::formatSimulationJson(setup::runSimulation(*load.package, machine));
    } else if (simulate) {
        std::cout << setup::simulate(*load.package, machine, language);
    } else if (json) {
        std::cout << setup::formatFindingsJson(findings, language);
    } else {
        for (const setup::Finding& finding : findings) {
            std::cout << setup::formatFindingLine(finding, language) << "\n";
        }
    }
    return setup::hasErrors(findings) ? kExitErrors : kExitClean;
}
