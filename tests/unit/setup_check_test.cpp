// The checks of setup-check as one table: each row a small description file
// and the package's files, with every finding expected (line, code, and the
// systems it holds for when not all). Then the output forms, the catalogue's
// two languages and the reading of a package folder.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cases/profile_cases.h"
#include "checker/check_parts.h"
#include "checker/checks.h"
#include "checker/code_page_text.h"
#include "checker/findings.h"
#include "checker/line_scanner.h"
#include "checker/package.h"
#include "checker/package_archive.h"
#include "checker/simulation.h"

namespace setup {
namespace {

struct CheckRow {
    const char* name;
    std::string description;            // p.inf
    std::vector<std::string> files;     // besides p.inf; setup.exe is added unless noSetup
    std::vector<std::string> expected;  // "LINE:code", with "/en" or "/ja" for one system
    bool noSetup = false;
};

std::ostream& operator<<(std::ostream& out, const CheckRow& row) { return out << row.name; }

Package packageOf(const CheckRow& row) {
    Package package;
    package.baseName = "p";
    package.descriptionBytes = row.description;
    package.files.push_back({"p.inf", row.description});
    if (!row.noSetup) package.files.push_back({"setup.exe", "MZ"});
    for (const std::string& file : row.files) package.files.push_back({file, "data"});
    return package;
}

std::vector<std::string> found(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& finding : findings) {
        std::string text = std::to_string(finding.line) + ":" + codeName(finding.code);
        if (finding.file != "p.inf") text = finding.file + ":" + text;
        if (finding.systems == Systems::English) text += "/en";
        if (finding.systems == Systems::Japanese) text += "/ja";
        out.push_back(text);
    }
    return out;
}

const std::string kHead = "[General]\r\nName=P\r\nUninstallKey=PKey\r\n";  // lines 1-3
const std::string kLong(300, 'n');
const std::string kLongEntry(230, 'f');

const CheckRow kRows[] = {
    {"clean package",
     kHead + "[Files]\r\n0=a.dll\r\n",
     {"a.dll"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"Name missing",
     "[General]\r\nUninstallKey=K\r\n[Files]\r\n0=a.dll\r\n",
     {"a.dll"},
     {"1:name-missing", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"Name blank",
     "[General]\r\nName=   \r\nUninstallKey=K\r\n",
     {},
     {"2:name-missing", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"empty description file",
     "",
     {},
     {"1:name-missing", "1:uninstall-key-missing", "1:readme-none", "1:version-missing",
      "1:publisher-missing"}},
    {"UninstallKey missing",
     "[General]\r\nName=P\r\n",
     {},
     {"1:uninstall-key-missing", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"UninstallKey names Tavik",
     "[General]\r\nName=P\r\nUninstallKey=tAVIK\r\n",
     {},
     {"3:uninstall-key-host", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"UninstallKey names Tavik inside quotes and blanks",
     "[General]\r\nName=P\r\nUninstallKey=\" Tavik \"\r\n",
     {},
     {"3:value-blanks", "3:uninstall-key-host", "1:readme-none", "1:version-missing",
      "1:publisher-missing"}},
    {"UninstallKey with a backslash",
     "[General]\r\nName=P\r\nUninstallKey=a\\b\r\n",
     {},
     {"3:uninstall-key-backslash", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"UninstallKey with a backslash before a colon",
     "[General]\r\nName=P\r\nUninstallKey=a\\b:c\r\n",
     {},
     {"3:uninstall-key-backslash", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"UninstallKey ending with a Shift_JIS trail backslash",
     "[General]\r\nName=P\r\nUninstallKey=k\x95\x5C\r\n",
     {},
     {"1:files-empty/ja", "3:text-japanese/en", "3:uninstall-key-backslash/en", "1:readme-none",
      "1:publisher-missing", "1:version-missing"}},
    {"Name longer than setup.exe reads",
     "[General]\r\nName=" + kLong + "\r\nUninstallKey=K\r\n",
     {},
     {"1:files-empty", "2:value-cut", "1:readme-none", "1:publisher-missing", "1:version-missing"}},
    {"Files entry longer than setup.exe reads",
     kHead + "[Files]\r\n0=" + kLong + "\r\n",
     {},
     // The full-path call refuses the long destination before any file is
     // looked for.
     {"5:value-cut", "5:path-too-long", "1:readme-none", "1:publisher-missing",
      "1:version-missing"}},
    {"key after a gap",
     kHead + "[Files]\r\n0=a.dll\r\n2=b.dll\r\n",
     {"a.dll", "b.dll"},
     {"6:key-after-gap", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "b.dll:1:file-unlisted"}},
    {"blank key ends the list",
     kHead + "[Files]\r\n0=a.dll\r\n1=\r\n2=b.dll\r\n",
     {"a.dll", "b.dll"},
     {"7:key-after-gap", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "b.dll:1:file-unlisted"}},
    {"key with a leading zero",
     kHead + "[Files]\r\n0=a.dll\r\n01=b.dll\r\n",
     {"a.dll", "b.dll"},
     {"6:key-not-decimal", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "b.dll:1:file-unlisted"}},
    {"key duplicated",
     kHead + "[Files]\r\n0=a.dll\r\n0=b.dll\r\n",
     {"a.dll", "b.dll"},
     {"6:key-duplicate", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "b.dll:1:file-unlisted"}},
    {"section duplicated",
     kHead + "[Files]\r\n0=a.dll\r\n[files]\r\n1=b.dll\r\n",
     {"a.dll", "b.dll"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing", "6:section-duplicate",
      "b.dll:1:file-unlisted"}},
    {"the readme fills the gap and the list goes on",
     kHead + "Readme=r.txt\r\n[Files]\r\n0=a.dll\r\n2=b.dll\r\n",
     {"a.dll", "b.dll", "r.txt"},
     {"4:readme-copied", "1:version-missing", "1:publisher-missing"}},
    {"entry climbing out",
     kHead + "[Files]\r\n0=..\\x.dll\r\n",
     {},
     {"5:entry-escapes", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"absolute entries",
     kHead + "[Files]\r\n0=C:\\x.dll\r\n1=\\x.dll\r\n2=//s/x.dll\r\n",
     {},
     {"5:entry-escapes", "6:entry-escapes", "7:entry-escapes", "1:readme-none", "1:version-missing",
      "1:publisher-missing"}},
    {"a drive root as entry and as Delete entry",
     kHead + "[Files]\r\n0=C:\\\r\n[Delete]\r\n0=C:\\\r\n",
     {},
     {"5:entry-escapes", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "7:delete-escapes"}},
    {"wildcard entries",
     kHead + "[Files]\r\n0=*.dll\r\n1=a?.dll\r\n",
     {"a1.dll"},
     {"5:entry-wildcard", "6:entry-wildcard", "1:readme-none", "1:version-missing",
      "1:publisher-missing", "a1.dll:1:file-unlisted"}},
    {"entries holding a colon: a stream's, not a drive's",
     kHead + "[Files]\r\n0=a.dll:x\r\n[Delete]\r\n0=a.cfg:x\r\n1=:..x\\..\\setup.exe\r\n"
             "2=C:\\x:y\r\n",
     {"a.dll"},
     {"5:entry-colon", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "a.dll:1:file-unlisted", "7:delete-colon", "8:delete-colon", "9:delete-escapes"}},
    {"entries naming no file",
     kHead + "[Files]\r\n0=.\r\n1=sub\\..\r\n2=CON\r\n3=con.txt\r\n4=nul\r\n5=COM1\r\n6=lpt9.x\r\n"
             "7=AUX\r\n8=prn\r\n",
     {},
     {"5:entry-no-file", "6:entry-no-file", "7:entry-no-file", "8:entry-no-file", "9:entry-no-file",
      "10:entry-no-file", "11:entry-no-file", "12:entry-no-file", "13:entry-no-file",
      "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"device names in a subfolder and outside",
     kHead + "[Files]\r\n0=sub\\aux.dat\r\n1=..\\nul\r\n",
     {},
     {"5:entry-no-file", "6:entry-escapes", "1:readme-none", "1:version-missing",
      "1:publisher-missing"}},
    {"names close to device names are files",
     kHead + "[Files]\r\n0=console.dll\r\n1=com10\r\n",
     {"console.dll", "com10"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"listed file missing",
     kHead + "[Files]\r\n0=a.dll\r\n1=b.dll\r\n",
     {"a.dll"},
     {"6:file-missing", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"entry naming a subfolder with a trailing backslash",
     kHead + "[Files]\r\n0=sub\\\r\n",
     {"sub\\a.dll"},
     {"5:file-missing", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "sub\\a.dll:1:file-unlisted"}},
    // A doubled backslash counts as one, also for the folder it names.
    {"doubled backslash inside an entry",
     kHead + "[Files]\r\n0=sub\\\\a.dll\r\n",
     {"sub\\a.dll"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"doubled backslash inside an entry whose folder exists by then",
     kHead + "[Files]\r\n0=sub\\b.dll\r\n1=sub\\\\a.dll\r\n",
     {"sub\\a.dll", "sub\\b.dll"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    // The uninstall tries only the folder of each deleted file: sub\d goes,
    // sub is left empty unless a file directly in it is deleted after.
    {"nested subfolder left empty",
     kHead + "[Files]\r\n0=sub\\d\\e.dat\r\n",
     {"sub\\d\\e.dat"},
     {"5:folder-left", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"nested subfolder emptied by a later file",
     kHead + "[Files]\r\n0=sub\\d\\e.dat\r\n1=sub\\f.dat\r\n",
     {"sub\\d\\e.dat", "sub\\f.dat"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"nested subfolder whose own file went first",
     kHead + "[Files]\r\n0=sub\\f.dat\r\n1=sub\\d\\e.dat\r\n",
     {"sub\\d\\e.dat", "sub\\f.dat"},
     {"5:folder-left", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    // Folders compare without case: Sub and sub are one folder, tried after
    // each of its files.
    {"one folder named in two cases, emptied by its last file",
     kHead + "[Files]\r\n0=Sub\\a.dat\r\n1=sub\\b.dat\r\n",
     {"Sub\\a.dat", "Sub\\b.dat"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"nested subfolder in another case whose parent's own file went first",
     kHead + "[Files]\r\n0=SUB\\f.dat\r\n1=sub\\D\\e.dat\r\n2=Sub\\d\\g.dat\r\n",
     {"sub\\d\\e.dat", "sub\\d\\g.dat", "sub\\f.dat"},
     {"5:folder-left", "1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"readme missing",
     kHead + "Readme=r.txt\r\n[Files]\r\n0=a.dll\r\n",
     {"a.dll"},
     {"4:file-missing", "1:version-missing", "1:publisher-missing"}},
    {"readme listed",
     kHead + "Readme=R.TXT\r\n[Files]\r\n0=a.dll\r\n1=r.txt\r\n",
     {"a.dll", "r.txt"},
     {"4:readme-copied", "1:version-missing", "1:publisher-missing"}},
    {"readme per language",
     kHead + "Readme=en.txt\r\nReadmeJPN=jp.txt\r\n[Files]\r\n0=a.dll\r\n",
     {"a.dll", "en.txt", "jp.txt"},
     {"4:readme-copied/en", "5:readme-language", "5:readme-copied/ja", "1:version-missing",
      "1:publisher-missing"}},
    // Each readme's walk meets the entries after the gap again: one report
    // per place and system.
    {"readmes of three languages in a gap of Files",
     kHead + "Readme=en.txt\r\nReadmeJPN=jp.txt\r\nReadmeDEU=de.txt\r\n[Files]\r\n0=a.dll\r\n2=b."
             "dll\r\n"
             "3=*.dll\r\n",
     {"a.dll", "en.txt", "jp.txt", "de.txt"},
     {"4:readme-copied/en", "5:readme-language", "5:readme-copied/ja", "6:readme-language",
      "6:readme-copied/en", "9:file-missing/en", "9:file-missing/ja", "10:entry-wildcard/en",
      "10:entry-wildcard/ja", "1:version-missing", "1:publisher-missing"}},
    {"readme language of two letters",
     kHead + "Readme=r.txt\r\nReadmeJP=r.txt\r\n",
     {"r.txt"},
     {"1:files-empty", "4:readme-copied", "5:readme-language-unknown", "5:readme-language",
      "1:publisher-missing", "1:version-missing"}},
    {"Delete entries refused",
     kHead + "[Delete]\r\n0=..\\x.cfg\r\n1=*.cfg\r\n2=ok.cfg\r\n",
     {},
     {"1:files-empty", "1:readme-none", "5:delete-escapes", "6:delete-wildcard",
      "1:publisher-missing", "1:version-missing"}},
    {"Delete entry after a gap",
     kHead + "[Delete]\r\n0=a.cfg\r\n5=b.cfg\r\n",
     {},
     {"1:files-empty", "1:readme-none", "6:key-after-gap", "1:publisher-missing",
      "1:version-missing"}},
    {"paths past the Windows limit",
     kHead + "[Files]\r\n0=" + kLongEntry + "\r\n[Delete]\r\n0=" + kLongEntry + "\r\n",
     {kLongEntry},
     {"5:path-too-long", "1:readme-none", "1:version-missing", "1:publisher-missing",
      "7:record-too-long"}},
    {"DelFiles shipped",
     kHead + "[DelFiles]\r\n0=C:\\x\r\n",
     {},
     {"1:files-empty", "1:readme-none", "4:delfiles-shipped", "1:publisher-missing",
      "1:version-missing"}},
    {"byte-order mark",
     "\xEF\xBB\xBF" + kHead,
     {},
     {"1:files-empty", "1:byte-order-mark", "1:readme-none", "1:publisher-missing",
      "1:version-missing"}},
    // Read converted, as the profile functions read it: only a note.
    {"UTF-16 file",
     profile_cases::utf16File(kHead + "[Files]\r\n0=a.dll\r\n"),
     {"a.dll"},
     {"1:text-utf16", "1:readme-none", "1:publisher-missing", "1:version-missing"}},
    // One letter off [Files]: the plug-in's files are never installed.
    {"unknown section",
     kHead + "[File]\r\n0=a.dll\r\n",
     {"a.dll"},
     {"1:files-empty", "1:readme-none", "4:section-misspelt", "a.dll:1:file-unlisted",
      "1:publisher-missing", "1:version-missing"}},
    {"misspelt General, and a section of the maker's own",
     "[Generl]\r\nName=P\r\nUninstallKey=PKey\r\n[Files]\r\n0=a.dll\r\n[Extras]\r\nx=1\r\n",
     {"a.dll"},
     {"1:name-missing", "1:readme-none", "1:section-misspelt", "1:uninstall-key-missing",
      "6:section-unknown", "1:publisher-missing", "1:version-missing"}},
    {"Files without key 0 and without a readme",
     kHead + "[Files]\r\n1=a.dll\r\n",
     {"a.dll"},
     {"1:readme-none", "4:files-no-zero", "5:key-after-gap", "a.dll:1:file-unlisted",
      "1:publisher-missing", "1:version-missing"}},
    {"Files without key 0, its place taken by the readme",
     kHead + "Readme=p-readme.txt\r\n[Files]\r\n1=a.dll\r\n",
     {"a.dll", "p-readme.txt"},
     {"4:readme-copied", "5:files-no-zero", "1:publisher-missing", "1:version-missing"}},
    // Every plug-in shares the PlugIns folder: a common name at its top may
    // be another plug-in's file; in a subfolder, or of the plug-in's own
    // name, it is not.
    {"common names at the top of the shared folder",
     kHead +
         "Readme=readme.txt\r\nReadmeJPN=readme_jp.txt\r\n[Files]\r\n0=a.dll\r\n1=Config.ini\r\n"
         "2=sub\\config.ini\r\n3=myplugin-help.txt\r\n4=help-me.txt\r\n",
     {"a.dll", "readme.txt", "readme_jp.txt", "Config.ini", "sub\\config.ini", "myplugin-help.txt",
      "help-me.txt"},
     {"4:readme-copied/en", "5:readme-copied/ja", "5:readme-language", "1:publisher-missing",
      "1:version-missing", "readme.txt:1:name-generic", "readme_jp.txt:1:name-generic",
      "Config.ini:1:name-generic"}},
    {"lines before the first section",
     "Name=P\r\n" + kHead,
     {},
     {"1:files-empty", "1:lines-before-section", "2:readme-none", "2:publisher-missing",
      "2:version-missing"}},
    {"comment lines are no keys",
     kHead + "[Files]\r\n; the plug-in\r\n0=a.dll\r\n",
     {"a.dll"},
     {"1:readme-none", "1:version-missing", "1:publisher-missing"}},
    {"UTF-8 name",
     "[General]\r\nName=Pl\xC3\xBCg\r\nUninstallKey=K\r\n",
     {},
     {"1:files-empty", "2:text-utf8", "1:readme-none", "1:publisher-missing", "1:version-missing"}},
    {"Shift_JIS name",
     "[General]\r\nName=\x95\x5C\r\nUninstallKey=K\r\n",
     {},
     {"1:files-empty", "2:text-japanese/en", "1:readme-none", "1:publisher-missing",
      "1:version-missing"}},
    {"Shift_JIS file name whose second byte is a backslash",
     kHead + "[Files]\r\n0=\x95\x5C.dll\r\n",
     {"\xE8\xA1\xA8.dll"},
     {"5:text-japanese/en", "5:file-missing/en", "1:readme-none", "1:version-missing",
      "1:publisher-missing", "\xE8\xA1\xA8.dll:1:name-not-ansi/en"}},
    {"LF and CR line ends count one line each",
     "[General]\nName=P\rUninstallKey=\n",
     {},
     {"3:uninstall-key-missing", "1:readme-none", "1:publisher-missing", "1:version-missing"}},
    {"forward slash in an entry",
     kHead + "[Files]\r\n0=a.dll\r\n1=sub/b.dll\r\n",
     {"a.dll", "sub\\b.dll"},
     {"1:readme-none", "6:entry-slash", "1:publisher-missing", "1:version-missing"}},
    {"the template's UninstallKey",
     "[General]\r\nName=P\r\nUninstallKey=myplugin\r\n[Files]\r\n0=a.dll\r\n",
     {"a.dll"},
     {"1:readme-none", "3:uninstall-key-template", "1:publisher-missing", "1:version-missing"}},
    {"no setup.exe",
     kHead,
     {},
     {"1:files-empty", "1:readme-none", "1:setup-missing", "1:publisher-missing",
      "1:version-missing"},
     true},
    {"setup program named like Tavik's",
     kHead,
     {"TAVIK.EXE"},
     {"1:files-empty", "1:readme-none", "1:setup-missing", "TAVIK.EXE:1:setup-named-like-tavik",
      "TAVIK.EXE:1:file-unlisted", "1:publisher-missing", "1:version-missing"},
     true},
};

class CheckTable : public ::testing::TestWithParam<CheckRow> {};

TEST_P(CheckTable, GivesTheExpectedFindings) {
    const CheckRow& row = GetParam();
    const std::vector<Finding> findings = checkPackage(packageOf(row), "");
    // Compared as sets: the order is the report's, by line.
    std::vector<std::string> expected = row.expected;
    std::vector<std::string> actual = found(findings);
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
    for (const Finding& finding : findings) {
        EXPECT_EQ(finding.severity, findingKind(finding.code).severity) << codeName(finding.code);
        EXPECT_NE(std::string(findingKind(finding.code).code), "internal")
            << codeName(finding.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CheckTable, ::testing::ValuesIn(kRows));

}  // namespace
}  // namespace setup

namespace setup {
namespace {

const Finding* findingOf(const std::vector<Finding>& findings, FindingCode code) {
    for (const Finding& finding : findings) {
        if (finding.code == code) return &finding;
    }
    return nullptr;
}

Package packageWith(const std::string& description, std::vector<std::string> files) {
    CheckRow row{"", description, std::move(files), {}};
    return packageOf(row);
}

// A base name that names no folder of its own: the extraction would go onto
// the desktop itself, which setup.exe refuses.
TEST(CheckNames, BaseNameThatNamesNoFolderIsAnError) {
    const struct {
        const char* baseName;
        bool error;
    } rows[] = {{"", true},   {".", true},          {"..", true}, {"  ", true},
                {"p", false}, {"my plugin", false}, {".p", false}};
    for (const auto& row : rows) {
        CheckRow check{"", kHead, {}, {}};
        Package package = packageOf(check);
        package.baseName = row.baseName;
        const std::vector<Finding> findings = checkPackage(package, "");
        const bool reported = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
            return f.code == FindingCode::BaseNameNoFolder;
        });
        EXPECT_EQ(reported, row.error) << "[" << row.baseName << "]";
    }
}

TEST(CheckTexts, SayWhatSetupDoesAndAfterWhichFilesItStops) {
    const auto findings =
        checkPackage(packageWith(kHead + "[Files]\r\n0=a.dll\r\n1=sub\\b.dll\r\n2=c.dll\r\n",
                                 {"a.dll", "sub\\b.dll"}),
                     "pkg/");
    const Finding* missing = findingOf(findings, FindingCode::FileMissing);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(formatFindingLine(*missing, ReportLanguage::English),
              "pkg/p.inf:7: error: [Files] 2 \"c.dll\" is not in the package: setup.exe stops with "
              "\"File not exists...\"; copied before it: a.dll, sub\\b.dll. [file-missing]");
    EXPECT_NE(formatFindingLine(*missing, ReportLanguage::Japanese)
                  .find("それまでにコピーされるもの: a.dll, sub\\b.dll。"),
              std::string::npos);
}

// The files copied before a stop are shown as the system that copied them
// reads their names: a Shift_JIS entry decoded on the Japanese system.
TEST(CheckTexts, ShowTheFilesCopiedBeforeAStopInTheSystemsCodePage) {
    // Entry 1 is 表.dll in Shift_JIS; on English systems its 0x5C is a
    // backslash. Entry 2 is é.dll in code page 1252; on Japanese systems
    // 0xE9 is a lead byte.
    const auto findings =
        checkPackage(packageWith(kHead + "[Files]\r\n0=a.dll\r\n1=\x95\x5C.dll\r\n2=\xE9.dll\r\n",
                                 {"a.dll", "\xE8\xA1\xA8.dll", "\xC3\xA9.dll"}),
                     "");
    std::vector<std::string> stops;
    for (const Finding& finding : findings) {
        if (finding.code != FindingCode::FileMissing) continue;
        const std::string line = formatFindingLine(finding, ReportLanguage::English);
        stops.push_back(line.substr(0, line.find(':', 6)) + " ..." +
                        line.substr(line.find("; copied")));
    }
    EXPECT_EQ(stops,
              (std::vector<std::string>{
                  "p.inf:6 ...; copied before it: a.dll. [file-missing]",
                  "p.inf:7 ...; copied before it: a.dll, \xE8\xA1\xA8.dll. [file-missing]"}));
}

TEST(CheckTexts, ShowShiftJisValuesDecodedForTheTerminal) {
    const auto findings =
        checkPackage(packageWith("[General]\r\nName=\x95\x5C\r\nUninstallKey=Tavik\r\n", {}), "");
    const Finding* host = findingOf(findings, FindingCode::UninstallKeyHost);
    ASSERT_NE(host, nullptr);
    EXPECT_NE(findingText(*host, ReportLanguage::English).find("\"Tavik\""), std::string::npos);
    const Finding* japanese = findingOf(findings, FindingCode::TextJapanese);
    ASSERT_NE(japanese, nullptr);
    // 0x95 0x5C on an English system: a bullet and a backslash.
    EXPECT_NE(findingText(*japanese, ReportLanguage::English).find("\"\xE2\x80\xA2\\\""),
              std::string::npos);
}

// Both catalogues complete: every kind has both texts, with the same
// inserted values.
TEST(CheckTexts, BothLanguagesCarryTheSameValues) {
    auto placeholders = [](const std::string& text) {
        std::vector<std::string> found;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '%') found.push_back(text.substr(i, 2));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    std::vector<std::string> codes;
    for (const FindingKind& kind : findingKinds()) {
        EXPECT_GT(std::string(kind.english).size(), 20u) << kind.code;
        EXPECT_GT(std::string(kind.japanese).size(), 20u) << kind.code;
        // A stop seen only in the simulation quotes the box of each
        // language: %1 the English one, %2 the Japanese one.
        if (std::string(kind.code) == "install-fails") {
            EXPECT_EQ(placeholders(kind.english), std::vector<std::string>{"%1"});
            EXPECT_EQ(placeholders(kind.japanese), std::vector<std::string>{"%2"});
            continue;
        }
        EXPECT_EQ(placeholders(kind.english), placeholders(kind.japanese)) << kind.code;
        codes.push_back(kind.code);
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
}

TEST(CheckOutput, JsonCarriesEachFindingAndTheCounts) {
    const auto findings = checkPackage(packageWith("[General]\r\nName=\"Q\\\"\r\n", {}), "");
    const std::string json = formatFindingsJson(findings, ReportLanguage::English);
    EXPECT_NE(json.find("\"code\": \"uninstall-key-missing\", \"systems\": \"all\""),
              std::string::npos)
        << json;
    // The notes: no readme, no Version, no Publisher.
    EXPECT_NE(json.find("\"errors\": 1, \"warnings\": 0, \"notes\": 3"), std::string::npos) << json;
    EXPECT_EQ(formatFindingsJson({}, ReportLanguage::English),
              "{\"findings\": [], \"errors\": 0, \"warnings\": 0, \"notes\": 0}\n");
}

// A finding's values come back as given, byte for byte, through copies,
// moves and assignments, whatever they hold; two sets of values are equal
// exactly when their values are (so values that join to the same bytes are
// told apart).
TEST(FindingValues, GiveBackEachValueAsGiven) {
    std::string mixed(1 << 21, '\0');
    for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<char>(i * 7 % 256);
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back(i % 3 == 0 ? "" : "v" + std::to_string(i));
    const struct {
        const char* name;
        std::vector<std::string> values;
    } rows[] = {
        {"none", {}},
        {"one empty", {""}},
        {"three empty", {"", "", ""}},
        {"NUL bytes", {std::string("a\0b", 3), std::string(1, '\0'), std::string("\0\0", 2)}},
        {"bytes past ASCII", {"\x80\xff\x7f", "\xe3\x83\x95", "\x5c"}},
        {"ab and empty", {"ab", ""}},
        {"a and b", {"a", "b"}},
        {"empty and ab", {"", "ab"}},
        {"ab alone", {"ab"}},
        {"lengths 127 and 128", {std::string(127, 'x'), std::string(128, 'y')}},
        {"long", {"[Files] 1", std::string(16384, 'z'), mixed}},
        {"many", many},
    };
    const auto valuesOf = [](const FindingValues& values) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < values.size(); ++i) out.emplace_back(values[i]);
        return out;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FindingValues values(row.values);
        EXPECT_EQ(values.size(), row.values.size());
        EXPECT_EQ(values.empty(), row.values.empty());
        EXPECT_EQ(valuesOf(values), row.values);
        FindingValues copy = values;
        EXPECT_EQ(valuesOf(copy), row.values);
        EXPECT_TRUE(copy == values);
        const FindingValues moved = std::move(copy);
        EXPECT_EQ(valuesOf(moved), row.values);
        FindingValues assigned = {"before"};
        assigned = moved;
        EXPECT_EQ(valuesOf(assigned), row.values);
        const FindingValues& self = assigned;
        assigned = self;
        EXPECT_EQ(valuesOf(assigned), row.values);
        // As a finding's %1, %2: the text holds each value's bytes.
        const Finding finding = makeFinding("p.inf", 1, FindingCode::KeyAfterGap, values);
        if (row.values.size() >= 3) {
            EXPECT_EQ(findingText(finding, ReportLanguage::English),
                      "key " + row.values[0] + " comes after the end of the [" + row.values[1] +
                          "] list (key " + row.values[2] +
                          " is missing or blank): setup.exe never reads it.");
        }
        for (const auto& other : rows) {
            EXPECT_EQ(values == FindingValues(other.values), row.values == other.values)
                << other.name;
        }
    }
    // From a braced list of texts and views alike.
    const std::string text = "[Files] 0";
    const FindingValues braced = {text, std::string_view("x\0y", 3), "z"};
    EXPECT_EQ(valuesOf(braced), (std::vector<std::string>{text, std::string("x\0y", 3), "z"}));
}

// A shared name reads as the text it was made from, through copies, moves
// and assignments, and its order and equality are the texts' own (bytes
// compared as unsigned).
TEST(SharedName, ReadsAsItsTextAndComparesAsIt) {
    const std::vector<std::string> texts = {"",
                                            "p.inf",
                                            std::string("a\0b", 3),
                                            "pkg/files\\\x83t\x83@.dll",
                                            "\xe3\x83\x95\xe3\x82\xa1.dll",
                                            "\x7f",
                                            "\x80",
                                            std::string(5000, 'n')};
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const SharedName name(text);
        EXPECT_EQ(name.str(), text);
        SharedName copy = name;
        EXPECT_EQ(copy.str(), text);
        const SharedName moved = std::move(copy);
        EXPECT_EQ(moved.str(), text);
        SharedName assigned = "before";
        assigned = moved;
        EXPECT_EQ(assigned.str(), text);
        const SharedName& self = assigned;
        assigned = self;
        EXPECT_EQ(assigned.str(), text);
        EXPECT_TRUE(name == text);
        EXPECT_EQ(name + ":1", text + ":1");
        for (const std::string& other : texts) {
            EXPECT_EQ(sign(name.compare(SharedName(other))), sign(text.compare(other))) << other;
            EXPECT_EQ(name == SharedName(other), text == other) << other;
            EXPECT_EQ(name < SharedName(other), text < other) << other;
        }
    }
    // A name outlives the one it was copied from.
    std::optional<SharedName> first(std::in_place, "a.inf");
    const SharedName kept = *first;
    first.reset();
    EXPECT_EQ(kept.str(), "a.inf");
    EXPECT_EQ(SharedName().str(), "");
}

// Every stop lists exactly what the installation copies before it stops:
// a later stop, which setup.exe never reaches, lists no file copied after
// the first stop.
TEST(CopiedBefore, ListsOnlyWhatIsCopiedBeforeTheFirstStop) {
    CheckRow row{"stops",
                 kHead + "[Files]\r\n0=a.dll\r\n1=gone.dll\r\n2=b.dll\r\n3=lost.dll\r\n",
                 {"a.dll", "b.dll"},
                 {}};
    std::vector<std::pair<unsigned, std::vector<std::string>>> stops;
    for (const Finding& finding : checkPackage(packageOf(row), "")) {
        if (finding.code == FindingCode::FileMissing)
            stops.emplace_back(finding.line, copiedFiles(finding));
    }
    EXPECT_EQ(stops, (std::vector<std::pair<unsigned, std::vector<std::string>>>{{6, {"a.dll"}},
                                                                                 {8, {"a.dll"}}}));
}

// The stops after the first share the first one's list (one list, however
// many stops), and a long list is named in short: its first ten files,
// then how many more and how many in all, in both languages.
TEST(CopiedBefore, StopsShareOneListNamedInShort) {
    std::string description = kHead + "[Files]\r\n";
    std::vector<std::string> shipped;
    for (int i = 0; i < 12; ++i) {
        description += std::to_string(i) + "=f" + std::to_string(i) + ".dll\r\n";
        shipped.push_back("f" + std::to_string(i) + ".dll");
    }
    description += "12=gone.dll\r\n13=lost.dll\r\n";
    const auto findings = checkPackage(packageWith(description, shipped), "");
    std::vector<const Finding*> stops;
    for (const Finding& finding : findings) {
        if (finding.code == FindingCode::FileMissing) stops.push_back(&finding);
    }
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(copiedFiles(*stops[0]), shipped);
    EXPECT_EQ(stops[0]->copiedBefore, stops[1]->copiedBefore) << "two copies of one list";
    EXPECT_EQ(findingText(*stops[1], ReportLanguage::English),
              "[Files] 13 \"lost.dll\" is not in the package: setup.exe stops with \"File not "
              "exists...\"; copied before it: f0.dll, f1.dll, f2.dll, f3.dll, f4.dll, f5.dll, "
              "f6.dll, f7.dll, f8.dll, f9.dll and 2 more (12 files in all).");
    EXPECT_EQ(findingText(*stops[1], ReportLanguage::Japanese),
              "[Files] 13「lost.dll」がパッケージにありません: setup.exe "
              "は「ファイルが見つかりません」で止まります。それまでにコピーされるもの: f0.dll, "
              "f1.dll, f2.dll, f3.dll, f4.dll, f5.dll, f6.dll, f7.dll, f8.dll, f9.dll ほか 2 "
              "個（計 12 個）。");

    // The end of the list's text by its length: all named up to ten.
    const std::string named = "a0, a1, a2, a3, a4, a5, a6, a7, a8, a9";
    const struct {
        std::size_t copied;
        std::string english;
        std::string japanese;
    } rows[] = {
        {0, "copied before it: nothing.", "それまでにコピーされるもの: なし。"},
        {1, "copied before it: a0.", "それまでにコピーされるもの: a0。"},
        {10, "copied before it: " + named + ".", "それまでにコピーされるもの: " + named + "。"},
        {11, named + " and 1 more (11 files in all).", named + " ほか 1 個（計 11 個）。"},
        {1000, named + " and 990 more (1,000 files in all).",
         named + " ほか 990 個（計 1,000 個）。"},
        {10000, named + " and 9,990 more (10,000 files in all).",
         named + " ほか 9,990 個（計 10,000 個）。"},
    };
    for (const auto& row : rows) {
        Finding finding = makeFinding("p.inf", 5, FindingCode::FileMissing, {"[Files] 1", "x"});
        auto copied = std::make_shared<std::vector<std::string>>();
        for (std::size_t i = 0; i < row.copied; ++i) copied->push_back("a" + std::to_string(i));
        if (row.copied > 0) finding.copiedBefore = copied;
        const std::string english = findingText(finding, ReportLanguage::English);
        const std::string japanese = findingText(finding, ReportLanguage::Japanese);
        EXPECT_EQ(english.substr(english.size() - std::min(english.size(), row.english.size())),
                  row.english)
            << row.copied;
        EXPECT_EQ(japanese.substr(japanese.size() - std::min(japanese.size(), row.japanese.size())),
                  row.japanese)
            << row.copied;
    }
}

// The cross-check reports the stop the findings did not foresee, at the key
// the installation stopped at (the first line of that key), on both
// systems; a stop foreseen gives nothing more.
TEST(CrossCheck, ReportsOnlyAnUnforeseenStopAtItsKey) {
    const Package package = packageWith(
        kHead + "[Files]\r\n0=a.dll\r\n1=b.dll\r\n2=gone.dll\r\n2=b.dll\r\n", {"a.dll", "b.dll"});
    const FilesLines lines =
        filesLinesOf(scanDescription(package.descriptionBytes, CodePage::Western));
    std::vector<Finding> unforeseen;
    checkBySimulation(package, lines, "p.inf", unforeseen);
    ASSERT_EQ(unforeseen.size(), 1u);
    const Finding& stop = unforeseen[0];
    EXPECT_EQ(stop.code, FindingCode::InstallFails);
    EXPECT_EQ(stop.line, 7u);
    EXPECT_EQ(stop.copyPosition, 3u);
    EXPECT_EQ(stop.systems, Systems::All);
    EXPECT_EQ(stop.values[0].rfind("File not exists...", 0), 0u) << stop.values[0];

    std::vector<Finding> foreseen;
    for (const Finding& finding : checkPackage(package, "")) {
        if (finding.copyPosition > 0) foreseen.push_back(finding);
    }
    ASSERT_EQ(foreseen.size(), 1u);
    checkBySimulation(package, lines, "p.inf", foreseen);
    EXPECT_EQ(foreseen.size(), 1u) << codeName(foreseen.back().code);
}

// The lines kept for the cross-check are those the scan's own lookup gives,
// for keys present, repeated, missing, and without a Files section.
TEST(CrossCheck, KeepsTheLinesTheScanGives) {
    const std::string texts[] = {
        "",
        "[General]\r\nName=x\r\n",
        "[General]\r\n[Files]\r\n",
        "[Files]\r\n1=a\r\n0=b\r\n1=c\r\n01=d\r\nx=e\r\n3\r\n",
        "[Files]\r\n0=a\r\n[files]\r\n1=b\r\n[FILES]\r\n2=c\r\n",
        "; lead\r\n[Files]\r\n;0=a\r\n 2 = b\r\n4=\r\n",
    };
    for (const std::string& text : texts) {
        const ScannedFile scan = scanDescription(text, CodePage::Western);
        const FilesLines lines = filesLinesOf(scan);
        for (unsigned key = 0; key < 6; ++key) {
            unsigned expected = 1;
            if (const ScannedSection* files = firstSection(scan, "Files")) {
                expected = files->line > 0 ? files->line : 1;
                if (const ScannedKey* found = firstKey(scan, *files, std::to_string(key)))
                    expected = found->line();
            }
            EXPECT_EQ(lines.lineOf(key), expected) << text << " key " << key;
        }
    }
}

TEST(TerminalSafe, EscapesWhatCouldMoveTheCursorOrSplitALine) {
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"plain C:\\a\\b.dll", "plain C:\\a\\b.dll"},
        // A tab would split a line's fields (a file name holding one).
        {"tab\tescaped", "tab\\x09escaped"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"a\nb\rc", "a\\x0ab\\x0dc"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x85 \xc2\x9b", "c1 \\x85 \\x9b"},
        {"\xc2\xa0\xc3\xa9 \xe3\x81\x82 \xf0\x9f\x98\x80",
         "\xc2\xa0\xc3\xa9 \xe3\x81\x82 \xf0\x9f\x98\x80"},
        {"bad \xff \x95\\ \xc0\xaf \xed\xa0\x80 \xe3\x81",
         "bad \\xff \\x95\\ \\xc0\\xaf \\xed\\xa0\\x80 \\xe3\\x81"},
        {std::string("zero\0", 5), "zero\\x00"},
    };
    for (const auto& [input, expected] : rows) {
        EXPECT_EQ(terminalSafe(input), expected) << input;
    }
    EXPECT_EQ(terminalSafe("a\nb\tc", true), "a\nb\tc");
}

// Over a package full of hostile bytes, in names and values: every finding
// line is one line of printable UTF-8, and the JSON document is valid UTF-8
// with no raw control character, each undecodable name also in hex.
TEST(HostileBytes, GiveOneLinePerFindingAndValidJson) {
    std::string hostile;
    for (int c = 0; c < 256; ++c) {
        if (c != '\r' && c != '\n' && c != '=' && c != '[' && c != ']')
            hostile += static_cast<char>(c);
    }
    CheckRow row{"hostile",
                 kHead + "Readme=" + hostile + "\r\n[Files]\r\n0=" + hostile + "\r\n",
                 {"\x1b[2Jx.dll", "a\nb.dll", "\xff\xfe.dll"},
                 {}};
    const std::vector<Finding> findings = checkPackage(packageOf(row), "dir\x1b]0;x\x07/");
    ASSERT_FALSE(findings.empty());
    auto printableUtf8 = [](const std::string& text, bool jsonText) {
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t length = utf8SequenceAt(text, i);
            if (length == 0) return false;
            const auto c = static_cast<unsigned char>(text[i]);
            if (length == 1 && (c == 0x7F || (c < 0x20 && !(c == '\t' || (jsonText && c == '\n')))))
                return false;
            if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
                return false;
            i += length;
        }
        return true;
    };
    for (const ReportLanguage language : {ReportLanguage::English, ReportLanguage::Japanese}) {
        for (const Finding& finding : findings) {
            const std::string line = formatFindingLine(finding, language);
            EXPECT_TRUE(printableUtf8(line, false)) << line;
        }
        const std::string json = formatFindingsJson(findings, language);
        EXPECT_TRUE(printableUtf8(json, true)) << json;
        EXPECT_NE(json.find("\"file_hex\": \""), std::string::npos);
    }
}

// What --ignore, --systems, --quiet and the ignore comment leave: the
// comment silences its codes on the next line the reader keeps (blank lines
// between do not count), and only there.
TEST(FilterFindings, LeavesOutWhatTheMakerAskedToIgnore) {
    CheckRow row{"filtered",
                 kHead +
                     "[Files]\r\n; setup-check: ignore file-missing, key-after-gap\r\n\r\n"
                     "0=missing.dll\r\n2=gap.dll\r\n3=x.dll\r\n",
                 {"gap.dll", "unlisted.dll"},
                 {}};
    const Package package = packageOf(row);
    std::vector<Finding> all = checkPackage(package, "");
    // A finding for English systems only, as a trail backslash gives.
    all.push_back(makeFinding("p.inf", 9, FindingCode::TextJapanese, {"[Files] 3", "x"}));
    all.back().systems = Systems::English;
    auto codes = [](const std::vector<Finding>& findings) {
        std::vector<std::string> out;
        for (const Finding& f : findings) {
            out.push_back(f.file + ":" + std::to_string(f.line) + ":" + codeName(f.code) +
                          (f.systems == Systems::English    ? "/en"
                           : f.systems == Systems::Japanese ? "/ja"
                                                            : ""));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(
        codes(all),
        (std::vector<std::string>{
            "gap.dll:1:file-unlisted", "p.inf:1:publisher-missing", "p.inf:1:readme-none",
            "p.inf:1:version-missing", "p.inf:7:file-missing", "p.inf:8:key-after-gap",
            "p.inf:9:key-after-gap", "p.inf:9:text-japanese/en", "unlisted.dll:1:file-unlisted"}));
    FindingFilter none;
    EXPECT_EQ(codes(filterFindings(all, none, package, "p.inf")),
              (std::vector<std::string>{
                  "gap.dll:1:file-unlisted", "p.inf:1:publisher-missing", "p.inf:1:readme-none",
                  "p.inf:1:version-missing", "p.inf:8:key-after-gap", "p.inf:9:key-after-gap",
                  "p.inf:9:text-japanese/en", "unlisted.dll:1:file-unlisted"}));
    FindingFilter some;
    some.ignored = {"file-unlisted", "readme-none", "version-missing", "publisher-missing"};
    some.english = false;
    EXPECT_EQ(codes(filterFindings(all, some, package, "p.inf")),
              (std::vector<std::string>{"p.inf:8:key-after-gap", "p.inf:9:key-after-gap"}));
    FindingFilter quiet;
    quiet.errorsOnly = true;
    const std::vector<Finding> shown = filterFindings(all, none, package, "p.inf");
    const std::vector<Finding> errors = filterFindings(all, quiet, package, "p.inf");
    EXPECT_EQ(errors.size(), static_cast<std::size_t>(std::count_if(
                                 shown.begin(), shown.end(),
                                 [](const Finding& f) { return f.severity == Severity::Error; })));
    for (const Finding& finding : errors) EXPECT_EQ(finding.severity, Severity::Error);
    // Another file's finding on the same line number is not silenced.
    EXPECT_EQ(filterFindings(all, none, package, "other.inf").size(), all.size());
}

// A code the ignore comment misspells silences nothing and is a warning at
// the comment's line, in line order among the description file's findings;
// the codes it names rightly still silence the next line, and the warning
// itself is filtered like any other finding.
TEST(FilterFindings, AnUnknownCodeInTheCommentIsAWarningAtItsLine) {
    CheckRow row{"misspelt",
                 kHead +
                     "[Files]\r\n; setup-check: ignore file-missing,file-mising , \r\n"
                     "0=missing.dll\r\n1=missing2.dll\r\n; setup-check: ignore nope\r\n",
                 {},
                 {}};
    const Package package = packageOf(row);
    const std::vector<Finding> all = checkPackage(package, "");
    auto placed = [](const std::vector<Finding>& findings) {
        std::vector<std::string> out;
        for (const Finding& f : findings) {
            out.push_back(f.file + ":" + std::to_string(f.line) + ":" + codeName(f.code));
        }
        return out;
    };
    FindingFilter none;
    const std::vector<Finding> kept = filterFindings(all, none, package, "p.inf");
    EXPECT_EQ(placed(kept),
              (std::vector<std::string>{"p.inf:1:version-missing", "p.inf:1:publisher-missing",
                                        "p.inf:1:readme-none", "p.inf:5:ignore-code-unknown",
                                        "p.inf:7:file-missing", "p.inf:8:ignore-code-unknown"}));
    EXPECT_EQ(findingText(kept[3], ReportLanguage::English),
              "the comment \"; setup-check: ignore\" names \"file-mising\", which is no code of "
              "setup-check: it silences nothing; setup-check --list-codes lists the codes.");
    EXPECT_EQ(kept[3].severity, Severity::Warning);
    FindingFilter ignoring;
    ignoring.ignored = {"ignore-code-unknown"};
    EXPECT_EQ(placed(filterFindings(all, ignoring, package, "p.inf")).size(), 4u);
    FindingFilter quiet;
    quiet.errorsOnly = true;
    EXPECT_EQ(placed(filterFindings(all, quiet, package, "p.inf")),
              (std::vector<std::string>{"p.inf:7:file-missing"}));
}

// "(en)" or "(ja)" for a finding of one system, nothing for both.
std::string systemsMark(const Finding& finding) {
    return finding.systems == Systems::English    ? "(en)"
           : finding.systems == Systems::Japanese ? "(ja)"
                                                  : "";
}

class PackageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("setup-check-test-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "sub");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::string& name, const std::string& contents) {
        std::ofstream(folder / name, std::ios::binary) << contents;
    }
    std::filesystem::path folder;
};

TEST_F(PackageFolder, TakesTheOneDescriptionFileAndEveryFileWithBackslashes) {
    write("a.inf", "[General]\r\n");
    write("sub/x.dll", "x");
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    EXPECT_EQ(load.package->baseName, "a");
    EXPECT_EQ(load.package->descriptionBytes, "[General]\r\n");
    std::vector<std::string> paths;
    for (const PackageFile& file : load.package->files) paths.push_back(file.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"a.inf", "sub\\x.dll"}));
}

// The files in the order paths compare, part by part: a folder's files
// before a longer name it begins ("a\\b.dll" before "a-b.dll", though "-"
// is a smaller byte than a backslash).
TEST_F(PackageFolder, ListsTheFilesInTheOrderPathsCompare) {
    write("p.inf", "[General]\r\n");
    std::filesystem::create_directories(folder / "a" / "c");
    for (const char* name :
         {"a.b", "a-b.dll", "a/b.dll", "a/c/d.dll", "a/c-e.dll", "B.dll", "\xc3\xa9.dll"})
        write(name, "x");
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    std::vector<std::string> paths;
    for (const PackageFile& file : load.package->files) paths.push_back(file.path);
    std::vector<std::filesystem::path> asPaths;
    for (const std::string& path : paths) {
        std::string generic = path;
        std::replace(generic.begin(), generic.end(), '\\', '/');
        asPaths.emplace_back(generic);
    }
    EXPECT_TRUE(std::is_sorted(asPaths.begin(), asPaths.end()));
    EXPECT_EQ(paths, (std::vector<std::string>{"B.dll", "a\\b.dll", "a\\c\\d.dll", "a\\c-e.dll",
                                               "a-b.dll", "a.b", "p.inf", "\xc3\xa9.dll"}));
}

// The compact list gives each file back as it was added, also after a sort
// and a change of bytes: bytes, size and time stay with their path, an empty
// path stays empty, a file added without bytes has none, and each path's
// ANSI names are ansiName's.
TEST(PackageFiles, KeepEachFileWholeThroughASortAndAChangeOfBytes) {
    const auto timeOf = [](int year) {
        FileTime time;
        time.year = year;
        return time;
    };
    const std::vector<PackageFile> added = {{"sub\\b.dat", "B", 1, timeOf(2001)},
                                            {"a.inf", "", 0, timeOf(1975)},
                                            {"", "Z", 3, timeOf(2003)},
                                            {"c.dll", "", 7, timeOf(2004)},
                                            {"a.dll", "A", 2, timeOf(2005)},
                                            // é: a form in 1252 only; ā: in neither.
                                            {"\xc3\xa9.dll", "", 4, timeOf(2006)},
                                            {"sub\\\xc4\x81.dll", "", 5, timeOf(2007)},
                                            {"sub\\\xc3\xa9.dll", "", 6, timeOf(2008)},
                                            // フ: a form in 932 only; Shift_JIS bytes
                                            // on disk: no UTF-8, so in neither.
                                            {"\xe3\x83\x95.dll", "", 8, timeOf(2009)},
                                            {"\x83t.dll", "", 9, timeOf(2010)},
                                            // Times past the usual ranges, whole.
                                            {"far.dll", "", 10, timeOf(40000)},
                                            {"before.dll", "", 11, timeOf(-40000)},
                                            {"odd.dll", "", 12, {1999, 300, 31, 23, 59, 61}},
                                            {"max.dll", "", 13, {32767, 255, 255, 255, 255, 255}}};
    const auto same = [](const PackageFile& file, const PackageFile& expected) {
        SCOPED_TRACE(expected.path);
        EXPECT_EQ(file.path, expected.path);
        EXPECT_EQ(file.contents.str(), expected.contents.str());
        EXPECT_EQ(file.size, expected.size);
        const auto parts = [](const FileTime& time) {
            return std::make_tuple(time.year, time.month, time.day, time.hour, time.minute,
                                   time.second);
        };
        EXPECT_EQ(parts(file.time), parts(expected.time));
    };
    // Each file's ANSI names as ansiName makes them from its path: before
    // the names are kept (a call that keeps nothing), by the call that keeps
    // them, and afterwards.
    const auto sameNames = [](const PackageFiles& files) {
        for (const bool keep : {false, true, false}) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                const std::string path(files.path(i));
                for (const CodePage codePage : {CodePage::Western, CodePage::Japanese}) {
                    SCOPED_TRACE(path + (keep ? " kept" : " not kept"));
                    const std::optional<std::string> name = ansiName(path, codePage);
                    std::string out = "x";
                    EXPECT_EQ(files.appendAnsiName(i, codePage, out, keep), name.has_value());
                    EXPECT_EQ(out, "x" + name.value_or(""));
                    if (keep) {
                        EXPECT_EQ(files.hasAnsiName(i, codePage), name.has_value());
                    }
                }
            }
        }
    };
    PackageFiles files;
    for (const PackageFile& file : added) files.push_back(file);
    ASSERT_EQ(files.size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i) same(files[i], added[i]);
    sameNames(files);

    files.sort([](std::string_view a, std::string_view b) { return a > b; });
    std::vector<PackageFile> expected = added;
    std::sort(expected.begin(), expected.end(),
              [](const PackageFile& a, const PackageFile& b) { return a.path > b.path; });
    ASSERT_EQ(files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) same(files[i], expected[i]);
    sameNames(files);

    // Bytes given to a file that had none, and new bytes for one that had.
    ASSERT_TRUE(files[1].contents.empty());
    files.setContents(1, std::string("I"));
    files.setContents(0, std::string("S"));
    expected[1].contents = std::string("I");
    expected[0].contents = std::string("S");
    std::size_t at = 0;
    for (const PackageFile& file : files) same(file, expected[at++]);
    EXPECT_EQ(at, expected.size());

    // The names follow a change of the paths.
    files.replaceInPaths('\\', '/');
    sameNames(files);
}

// A file whose name is not ASCII, in a subfolder, is found by the entry that
// names it in the code page.
TEST_F(PackageFolder, FindsANameNotAsciiInASubfolder) {
    // é: \xe9 in 1252, no form in 932.
    write("a.inf",
          "[General]\r\nName=A\r\nUninstallKey=A\r\nVersion=1\r\nPublisher=P\r\n"
          "[Files]\r\n0=sub\\\xe9.dll\r\n");
    write("setup.exe", "MZ");
    write("sub/\xc3\xa9.dll", "e");
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        found.push_back(finding.file + ":" + codeName(finding.code) + systemsMark(finding));
    }
    // On a Japanese system the entry's bytes name another file.
    EXPECT_EQ(found, (std::vector<std::string>{"a.inf:readme-none", "a.inf:file-missing(ja)",
                                               "sub\\\xc3\xa9.dll:name-not-ansi(ja)"}));
}

TEST_F(PackageFolder, CannotChooseAmongSeveralOrNoneOrAMissingOne) {
    EXPECT_FALSE(loadPackageFolder(folder.string(), "").package);
    write("a.inf", "");
    write("b.inf", "");
    const PackageLoad several = loadPackageFolder(folder.string(), "");
    EXPECT_FALSE(several.package);
    EXPECT_EQ(several.candidates, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(loadPackageFolder(folder.string(), "b").package);
    // Found as Windows finds it, in any case.
    write("MyPlugin.INF", "[General]\r\nName=M\r\n");
    const PackageLoad other = loadPackageFolder(folder.string(), "myplugin");
    ASSERT_TRUE(other.package) << other.problem;
    EXPECT_EQ(other.package->descriptionBytes, "[General]\r\nName=M\r\n");
    EXPECT_FALSE(loadPackageFolder(folder.string(), "c").package);
    EXPECT_FALSE(loadPackageFolder((folder / "none").string(), "").package);
}

// Only the description file's bytes are read; every file keeps its size and
// its own time, so that a file last written before 1980 (no DOS time, which
// setup.exe takes for a missing file) is found missing by the checks and by
// the dry run alike.
TEST_F(PackageFolder, ReadsOnlyTheDescriptionBytesAndTakesEachFilesTime) {
    write("a.inf",
          "[General]\r\nName=A\r\nUninstallKey=A\r\n[Files]\r\n0=new.dll\r\n1=old.dll\r\n");
    write("new.dll", "new bytes");
    write("old.dll", "old");
    write("setup.exe", "MZ");
    std::tm then{};
    then.tm_year = 75;
    then.tm_mon = 5;
    then.tm_mday = 15;
    then.tm_hour = 12;
    then.tm_isdst = -1;
    std::filesystem::last_write_time(
        folder / "old.dll", std::chrono::file_clock::from_sys(
                                std::chrono::system_clock::from_time_t(std::mktime(&then))));
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    for (const PackageFile& file : load.package->files) {
        SCOPED_TRACE(file.path);
        EXPECT_EQ(file.contents.empty(), file.path != "a.inf");
        EXPECT_EQ(file.size, std::filesystem::file_size(folder / file.path));
        EXPECT_EQ(file.time.year == 1975, file.path == "old.dll");
    }
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        found.push_back(std::to_string(finding.line) + ":" + codeName(finding.code));
    }
    EXPECT_NE(std::find(found.begin(), found.end(), "6:file-missing"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "5:file-missing"), found.end());
    MachineOptions options;
    const Simulation simulation = runSimulation(*load.package, options);
    ASSERT_EQ(simulation.install.boxes.size(), 2u);
    EXPECT_EQ(simulation.install.boxes[1].icon, "error");
    EXPECT_NE(simulation.install.boxes[1].text.find("old.dll"), std::string::npos)
        << simulation.install.boxes[1].text;
}

// A link is never followed out of the package: an entry naming one is
// checked as a missing file, the link itself is a finding, and a linked
// folder is not entered.
TEST_F(PackageFolder, FollowsNoSymbolicLink) {
    const std::filesystem::path outside = folder.string() + "-outside";
    std::filesystem::create_directories(outside / "deep");
    std::ofstream(outside / "secret.dll") << "secret";
    std::ofstream(outside / "deep" / "x.dll") << "x";
    write("a.inf", "[General]\r\nName=A\r\nUninstallKey=A\r\n[Files]\r\n0=link.dll\r\n");
    write("setup.exe", "MZ");
    std::filesystem::create_symlink(outside / "secret.dll", folder / "link.dll");
    std::filesystem::create_directory_symlink(outside / "deep", folder / "linked");
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    std::filesystem::remove_all(outside);
    ASSERT_TRUE(load.package) << load.problem;
    EXPECT_EQ(load.package->links, (std::vector<std::string>{"link.dll", "linked"}));
    for (const PackageFile& file : load.package->files) {
        EXPECT_TRUE(file.path == "a.inf" || file.path == "setup.exe") << file.path;
    }
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        found.push_back(finding.file + ":" + std::to_string(finding.line) + ":" +
                        codeName(finding.code));
    }
    EXPECT_NE(std::find(found.begin(), found.end(), "a.inf:5:file-missing"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "link.dll:1:file-link"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "linked:1:file-link"), found.end());
}

// Below the folder, a chain of subfolders made one level at a time (each
// relative to the one above), so deep that a name in the deepest one gives a
// path longer than the system takes in one call: even root can then neither
// stat a file there nor list a folder there, which is what an unreadable
// entry is to the scan. Returns the chain's relative path and an open
// descriptor of its deepest folder.
std::pair<std::string, int> makeDeepChain(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    std::string relative;
    std::size_t length = folder.string().size();
    for (int level = 0; fd >= 0 && length < 3850; ++level) {
        const std::string name(200, static_cast<char>('a' + level % 26));
        ::mkdirat(fd, name.c_str(), 0755);
        const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = inner;
        relative += (relative.empty() ? "" : "\\") + name;
        length += 1 + name.size();
    }
    return {relative, fd};
}

// Removes the entry and all below it, one level at a time.
void removeTreeAt(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    if (DIR* dir = ::fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        }
        for (const std::string& inner : names) removeTreeAt(::dirfd(dir), inner.c_str());
        ::closedir(dir);
    } else {
        ::close(fd);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A file that cannot be read and a folder that cannot be listed are each a
// finding naming them; every other file, before and after them, is still
// scanned and checked.
TEST_F(PackageFolder, NamesWhatCannotBeReadAndChecksTheRest) {
    write("a.inf", "[General]\r\nName=A\r\nUninstallKey=A\r\n[Files]\r\n0=a.dll\r\n");
    write("a.dll", "a");
    write("setup.exe", "MZ");
    write("z.dll", "z");
    const auto [chain, deepest] = makeDeepChain(folder);
    ASSERT_GE(deepest, 0);
    const std::string file(250, 'f');
    const std::string inner(250, 's');
    const int made = ::openat(deepest, file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(made, 0);
    ::close(made);
    ASSERT_EQ(::mkdirat(deepest, inner.c_str(), 0755), 0);
    ::close(::openat(deepest, "ok.dll", O_WRONLY | O_CREAT, 0644));
    // The first level is listed as any folder: a file there is found.
    const std::string first = chain.substr(0, chain.find('\\'));
    write(first + "/near.dll", "n");
    ::close(deepest);

    const PackageLoad load = loadPackageFolder(folder.string(), "");
    const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    removeTreeAt(top, first.c_str());
    ::close(top);
    ASSERT_TRUE(load.package) << load.problem;
    std::vector<std::string> unreadable;
    for (const UnreadEntry& entry : load.package->unreadable) {
        unreadable.push_back(entry.path);
        EXPECT_FALSE(entry.reason.empty()) << entry.path;
    }
    EXPECT_EQ(unreadable, (std::vector<std::string>{chain + "\\" + file, chain + "\\" + inner}));
    std::vector<std::string> paths;
    for (const PackageFile& scanned : load.package->files) paths.push_back(scanned.path);
    // The deepest folder itself is still listed, and its short name is found.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expectedPaths = {
        "a.dll", "a.inf", first + "\\near.dll", chain + "\\ok.dll", "setup.exe", "z.dll"};
    std::sort(expectedPaths.begin(), expectedPaths.end());
    EXPECT_EQ(paths, expectedPaths);
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        if (finding.code == FindingCode::FileUnreadable) {
            EXPECT_EQ(finding.file.str(), finding.values[0]);
            EXPECT_NE(formatFindingLine(finding, ReportLanguage::English).find(finding.values[1]),
                      std::string::npos);
            found.push_back("unreadable:" + std::string(finding.values[0]));
        } else {
            found.push_back(finding.file + ":" + codeName(finding.code));
        }
    }
    for (const std::string& expected :
         {"unreadable:" + chain + "\\" + file, "unreadable:" + chain + "\\" + inner,
          std::string("z.dll:file-unlisted"), first + "\\near.dll:file-unlisted",
          chain + "\\ok.dll:file-unlisted"}) {
        EXPECT_NE(std::find(found.begin(), found.end(), expected), found.end()) << expected;
    }
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const std::string& f) { return f.rfind("unreadable:", 0) == 0; }),
              2);
}

// A description entry that is no file the check could read says what it
// is, whether found as the one .inf of the folder or named by its base
// name; nothing is read through a link.
TEST_F(PackageFolder, SaysWhatADescriptionEntryIsWhenItIsNoFile) {
    const std::string outside = folder.string() + "-outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/real.inf") << "[General]\r\nName=A\r\n";
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    } rows[] = {
        {"folder", [](const auto& at) { std::filesystem::create_directory(at); }, "is a folder"},
        {"named pipe", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "is a named pipe (FIFO)"},
        {"link loop",
         [](const auto& at) {
             std::filesystem::create_symlink(at.filename().string() + ".2", at);
             std::filesystem::create_symlink(at.filename(), at.string() + ".2");
         },
         "is a link that leads round in a loop (file-link"},
        {"link to a device",
         [](const auto& at) { std::filesystem::create_symlink("/dev/null", at); },
         "is a link to a device (file-link"},
        {"link to a file outside",
         [&](const auto& at) { std::filesystem::create_symlink(outside + "/real.inf", at); },
         "is a link to a file (file-link"},
        {"link to nothing",
         [&](const auto& at) { std::filesystem::create_symlink(outside + "/none.inf", at); },
         "is a link to nothing (file-link"},
        {"file no one may read",
         [](const auto& at) {
             std::ofstream(at) << "[General]\r\n";
             std::filesystem::permissions(at, std::filesystem::perms::none);
         },
         "is a file that cannot be read ("},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path entry = folder / "p.inf";
        row.make(entry);
        for (const char* baseName : {"", "P"}) {
            const PackageLoad load = loadPackageFolder(folder.string(), baseName);
            EXPECT_FALSE(load.package);
            EXPECT_EQ(load.problem.rfind("p.inf in " + folder.string() + " " + row.says, 0), 0u)
                << load.problem;
        }
        std::filesystem::remove_all(entry);
        std::filesystem::remove(entry.string() + ".2");
    }
    std::filesystem::remove_all(outside);
    // With no .inf entry at all, and with a file beside the other entry, as before.
    EXPECT_EQ(loadPackageFolder(folder.string(), "").problem, "no .inf file in " + folder.string());
    std::filesystem::create_directory(folder / "q.inf");
    write("p.inf", "[General]\r\n");
    EXPECT_TRUE(loadPackageFolder(folder.string(), "").package);
}

// A name is bytes up to its first NUL for the system: a folder named with
// one is refused instead of looking at another folder.
TEST_F(PackageFolder, RefusesAFolderNameHoldingANulByte) {
    write("a.inf", "[General]\r\n");
    const PackageLoad load = loadPackageFolder(folder.string() + std::string("\0x", 2), "");
    EXPECT_FALSE(load.package);
    EXPECT_NE(load.problem.find("NUL byte"), std::string::npos) << load.problem;
}

// A payload file no one may read is unreadable (a finding) even for a
// process that could read it, as root can: the maker's own copy or archive
// cannot.
TEST_F(PackageFolder, TakesAFileNoOneMayReadForUnreadable) {
    write("a.inf", "[General]\r\nName=A\r\nUninstallKey=A\r\n[Files]\r\n0=locked.dll\r\n");
    write("setup.exe", "MZ");
    write("locked.dll", "x");
    write("sub/open.dll", "x");
    std::filesystem::permissions(folder / "locked.dll", std::filesystem::perms::none);
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        if (finding.code == FindingCode::FileUnreadable || finding.code == FindingCode::FileMissing)
            found.push_back(finding.file + ":" + codeName(finding.code));
    }
    EXPECT_EQ(found,
              (std::vector<std::string>{"a.inf:file-missing", "locked.dll:file-unreadable"}));
}

// A file name that is no UTF-8 on disk (Shift_JIS bytes) has no ANSI form,
// also where an entry lists the same bytes: the checks and the dry run find
// it missing alike, on each system.
TEST_F(PackageFolder, ANameThatIsNoUtf8IsMissingForTheChecksAndTheDryRunAlike) {
    const std::string name = "\x83\x74\x83\x40.dll";  // ファ in Shift_JIS
    write("a.inf", "[General]\r\nName=A\r\nUninstallKey=A\r\n[Files]\r\n0=" + name + "\r\n");
    write("setup.exe", "MZ");
    write(name, "x");
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        if (finding.code == FindingCode::FileMissing || finding.code == FindingCode::NameNotAnsi)
            found.push_back(finding.file + ":" + codeName(finding.code) + systemsMark(finding));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"a.inf:file-missing", name + ":name-not-ansi(en)",
                                               name + ":name-not-ansi(ja)"}));
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        MachineOptions options;
        options.japaneseUser = japanese;
        const Simulation simulation = runSimulation(*load.package, options);
        ASSERT_EQ(simulation.install.boxes.size(), 2u);
        // Stopped at the entry, as the checks say: nothing installed.
        EXPECT_EQ(simulation.install.boxes[1].icon, "error");
    }
}

// A description file named in Japanese is read on Japanese systems, whose
// setup.exe has it in Shift_JIS, and cannot be named on English ones: the
// checks and the dry run say the same on each system, and no value of it
// reads as blank.
TEST_F(PackageFolder, ADescriptionFileNamedInJapaneseIsReadWhereTheSystemCanNameIt) {
    const std::string inf = "\xe3\x83\x97\xe3\x83\xa9\xe3\x82\xb0.inf";  // プラグ.inf
    write(inf, "[General]\r\nName=A\r\nUninstallKey=A\r\n[Files]\r\n0=a.dll\r\n");
    write("setup.exe", "MZ");
    write("a.dll", "x");
    const PackageLoad load = loadPackageFolder(folder.string(), "");
    ASSERT_TRUE(load.package) << load.problem;
    std::vector<std::string> found;
    for (const Finding& finding : checkPackage(*load.package, "")) {
        if (finding.severity == Severity::Note) continue;  // no Version, Publisher, readme
        found.push_back(std::string(codeName(finding.code)) + systemsMark(finding));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"name-not-ansi(en)", "install-fails(en)"}));

    struct SystemRow {
        bool japanese;
        std::string lastBox;  // the installation's last box, its first line
        bool installed;       // a.dll in Tavik's PlugIns folder after the installation
    };
    for (const SystemRow& row :
         {SystemRow{true, "\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88", true},  // セット(アップは…)
          SystemRow{false, "Cannot use this folder", false}}) {
        SCOPED_TRACE(row.japanese ? "Japanese" : "English");
        MachineOptions options;
        options.japaneseUser = row.japanese;
        options.installOnly = true;
        const Simulation simulation = runSimulation(*load.package, options);
        ASSERT_FALSE(simulation.install.boxes.empty());
        EXPECT_EQ(simulation.install.boxes.back().text.rfind(row.lastBox, 0), 0u)
            << simulation.install.boxes.back().text;
        const bool placed =
            std::any_of(simulation.install.changes.begin(), simulation.install.changes.end(),
                        [&](const Change& change) {
                            return change.path == simulation.hostFolder + "PlugIns\\a.dll";
                        });
        EXPECT_EQ(placed, row.installed);
    }
}

// The sample plug-in of the demonstration and the makers' template.
TEST(ShippedExamples, PassTheChecks) {
    for (const char* folder : {"/examples/sample-plugin", "/examples/template"}) {
        const PackageLoad load = loadPackageFolder(std::string(SETUP_SOURCE_DIR) + folder, "");
        ASSERT_TRUE(load.package) << load.problem;
        const auto findings = checkPackage(*load.package, "");
        EXPECT_FALSE(hasErrors(findings)) << folder;
        for (const Finding& finding : findings) {
            // The demonstration puts setup.exe beside the package when it runs.
            if (finding.code == FindingCode::SetupMissing) continue;
            // The template's own key is there to be replaced, and says so.
            if (std::string(folder) == "/examples/template" &&
                finding.code == FindingCode::UninstallKeyTemplate) {
                continue;
            }
            EXPECT_NE(finding.severity, Severity::Warning)
                << folder << ": " << formatFindingLine(finding, ReportLanguage::English);
        }
    }
}

// What --pack puts into the archive's description file: the removal
// records a trial installation wrote are left out, section by section as the
// profile functions see headers, and every other byte stays as it was.
TEST(PackArchive, RemovalRecordsAreLeftOutAndEveryOtherByteKept) {
    struct Row {
        const char* what;
        std::string description;
        std::string packed;
    };
    const Row rows[] = {
        {"empty", "", ""},
        {"between two sections",
         "[General]\r\nName=P\r\n\r\n[DelFiles]\r\n0=C:\\T\\PlugIns\\a.dll\r\n[Delete]\r\n0=x\r\n",
         "[General]\r\nName=P\r\n\r\n[Delete]\r\n0=x\r\n"},
        {"the last section, in lower case", "[General]\r\n[delfiles]\r\n0=a\r\n", "[General]\r\n"},
        {"a header with blanks", "  [ DelFiles ] \r\n0=a\r\n[Files]\r\n", "[Files]\r\n"},
        {"LF lines, no final line end", "[DelFiles]\n0=a\n[General]\nName=P", "[General]\nName=P"},
        {"twice", "[DelFiles]\r\n0=a\r\n[Files]\r\n0=b\r\n[DelFiles]\r\n1=c\r\n",
         "[Files]\r\n0=b\r\n"},
        {"named only in a comment or a longer name",
         "; [DelFiles]\r\n[DelFilesOld]\r\n0=a\r\nx=[DelFiles]\r\n",
         "; [DelFiles]\r\n[DelFilesOld]\r\n0=a\r\nx=[DelFiles]\r\n"},
        {"Shift_JIS values with a trail byte 0x5B",
         "[General]\r\nName=\x83\x5B\r\n[DelFiles]\r\n0=C:\\\x95\x5C\\a\r\n",
         "[General]\r\nName=\x83\x5B\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(withoutRemovalRecords(row.description), row.packed);
    }
}

}  // namespace
}  // namespace setup
