// The catalogue of finding kinds in both languages and the two output forms.
#include "checker/findings.h"

#include <cstdio>

#include "checker/code_page_text.h"

namespace setup {

namespace {

const std::vector<FindingKind> kKinds = {
    {"name-missing", Severity::Error,
     "General/Name is missing or blank: setup.exe shows \"Abort to setup...\" and ends before "
     "installing anything.",
     "General/Name がないか空です: setup.exe "
     "は「セットアップを中止します」を表示し、何もインストールせずに終了します。"},
    {"uninstall-key-missing", Severity::Error,
     "General/UninstallKey is missing or blank: setup.exe shows \"Abort to setup...\" and ends "
     "before installing anything.",
     "General/UninstallKey がないか空です: setup.exe "
     "は「セットアップを中止します」を表示し、何もインストールせずに終了します。"},
    {"uninstall-key-host", Severity::Error,
     "UninstallKey \"%1\" names Tavik's own uninstall entry: setup.exe aborts with \"Abort to "
     "setup...\" as for a blank key.",
     "UninstallKey「%1」は Tavik 自身のアンインストール項目です: setup.exe "
     "は空のときと同じく「セットアップを中止します」で中止します。"},
    {"uninstall-key-backslash", Severity::Error,
     "UninstallKey \"%1\" holds a backslash: setup.exe aborts with \"Abort to setup...\" as for a "
     "blank key.",
     "UninstallKey「%1」に円記号（バックスラッシュ）があります: setup.exe "
     "は空のときと同じく「セットアップを中止します」で中止します。"},
    {"setup-named-like-tavik", Severity::Error,
     "the setup program \"%1\" is named like Tavik's own program: started as that, setup.exe "
     "shows \"Abort to setup...\" before changing anything, since its copy in Tavik's folder "
     "would replace Tavik. Name it setup.exe.",
     "セットアッププログラム「%1」の名前が Tavik 自身のプログラムと同じです: "
     "この名前で起動すると、Tavik のフォルダに置くコピーが Tavik "
     "を置き換えてしまうため、setup.exe は何も変えずに「セットアップを中止します」を表示します。"
     "setup.exe という名前にしてください。"},
    {"base-name-no-folder", Severity::Error,
     "the base name \"%1\" names no folder of its own: an extraction to the desktop shows "
     "\"Cannot create folder on desktop\" and copies nothing. Give the description file a name "
     "before \".inf\".",
     "ベース名「%1」では独自のフォルダになりません: デスクトップへの解凍は"
     "「デスクトップにフォルダを作成できませんでした」を表示し、何もコピーしません。"
     "説明ファイルには「.inf」の前に名前を付けてください。"},
    {"entry-taken", Severity::Error,
     "on this machine the uninstall entry \"%1\" is another product's: setup.exe shows "
     "\"Abort to setup...\" before changing anything, so as not to overwrite it. Choose an "
     "UninstallKey of your own.",
     "このマシンではアンインストール項目「%1」がほかの製品のものです: "
     "上書きしないよう、setup.exe は何も変えずに「セットアップを中止します」を表示します。"
     "プラグイン固有の UninstallKey を選んでください。"},
    {"base-name-taken", Severity::Error,
     "on this machine Tavik's folder holds %1 of another plug-in: setup.exe shows \"Abort to "
     "setup...\" before changing anything, since its uninstall would read that one. Choose a "
     "base name of your own.",
     "このマシンでは Tavik のフォルダにほかのプラグインの %1 があります: "
     "アンインストールがそれを読んでしまうため、setup.exe "
     "は何も変えずに「セットアップを中止します」を表示します。プラグイン固有のベース名を選んでくだ"
     "さい。"},
    {"entry-escapes", Severity::Error,
     "%1 \"%2\" leads outside the plug-in folder (absolute or climbing out with ..): setup.exe "
     "refuses it with \"Fail to copy file...\" and stops; copied before it: %L.",
     "%1「%2」はプラグインフォルダの外を指しています（絶対パスか .. で上に出ます）: setup.exe "
     "は「ファイルコピーに失敗しました」で拒否して止まります。それまでにコピーされるもの: %L。"},
    {"entry-slash", Severity::Error,
     "%1 \"%2\" holds a forward slash: setup.exe makes the entry's folders only at "
     "backslashes, so the folder before the slash is never made, the copy fails with \"Fail to "
     "copy file...\" and setup.exe stops; write \\ instead; copied before it: %L.",
     "%1「%2」にスラッシュ / があります: setup.exe "
     "はフォルダを \\ の位置でしか作らないため、/ の前のフォルダが作られず、コピーは"
     "「ファイルコピーに失敗しました」で失敗して止まります。\\ で書いてください。"
     "それまでにコピーされるもの: %L。"},
    {"uninstall-key-template", Severity::Warning,
     "UninstallKey is still the template's \"%1\": two plug-ins that keep it overwrite each "
     "other's uninstall entry, and uninstalling one leaves the other without its own; choose a "
     "name of your own.",
     "UninstallKey がテンプレートのままの「%1」です: これを残したプラグイン同士は"
     "アンインストール項目を上書きし合い、一方をアンインストールするともう一方の項目が"
     "なくなります。独自の名前にしてください。"},
    {"entry-wildcard", Severity::Error,
     "%1 \"%2\" holds * or ?: setup.exe refuses it with \"Fail to copy file...\" and stops; "
     "copied before it: %L.",
     "%1「%2」に * か ? があります: setup.exe "
     "は「ファイルコピーに失敗しました」で拒否して止まります。それまでにコピーされるもの: %L。"},
    {"entry-no-file", Severity::Error,
     "%1 \"%2\" names no file (the folder itself or a device name such as CON or NUL): "
     "setup.exe stops with \"File not exists...\"; copied before it: %L.",
     "%1「%2」はファイルを指していません（フォルダそのものか CON、NUL などのデバイス名）: "
     "setup.exe は「ファイルが見つかりません」で止まります。それまでにコピーされるもの: %L。"},
    {"file-missing", Severity::Error,
     "%1 \"%2\" is not in the package: setup.exe stops with \"File not exists...\"; copied before "
     "it: %L.",
     "%1「%2」がパッケージにありません: setup.exe "
     "は「ファイルが見つかりません」で止まります。それまでにコピーされるもの: %L。"},
    {"path-too-long", Severity::Error,
     "under %1 the path of \"%2\" is %3 characters, more than Windows allows (259): the copy "
     "fails there and setup.exe stops with \"Fail to copy file...\".",
     "%1 の下では「%2」のパスが %3 文字になり、Windows の上限（259 文字）を超えます: "
     "コピーに失敗し、setup.exe は「ファイルコピーに失敗しました」で止まります。"},
    {"delete-escapes", Severity::Error,
     "Delete entry \"%1\" leads outside the plug-in folder: setup.exe does not record it, so the "
     "uninstall leaves that file.",
     "Delete の項目「%1」はプラグインフォルダの外を指しています: setup.exe "
     "はこれを記録しないので、アンインストールでそのファイルは残ります。"},
    {"delete-wildcard", Severity::Error,
     "Delete entry \"%1\" holds * or ?: setup.exe does not record it, so the uninstall deletes "
     "nothing for it.",
     "Delete の項目「%1」に * か ? があります: setup.exe "
     "はこれを記録しないので、アンインストールではこれについて何も削除しません。"},
    {"section-duplicate", Severity::Error,
     "a second [%1] section (the first is at line %2): setup.exe reads only the first, so the "
     "keys here are never read.",
     "2 つ目の [%1] セクションです（1 つ目は %2 行目）: setup.exe "
     "は最初のものだけを読むので、ここのキーは読まれません。"},
    {"key-duplicate", Severity::Error,
     "key %1 appears again (the first is at line %2): setup.exe reads only the first, so this "
     "line is never read.",
     "キー %1 が重複しています（1 つ目は %2 行目）: setup.exe "
     "は最初のものだけを読むので、この行は読まれません。"},
    {"key-not-decimal", Severity::Error,
     "key \"%1\" in [%2] is no plain decimal number (0, 1, 2, ... without leading zeros or "
     "signs): setup.exe never reads it.",
     "[%2] のキー「%1」は 0, 1, 2, … の形（先頭のゼロや符号なし）の数ではありません: setup.exe "
     "はこれを読みません。"},
    {"key-after-gap", Severity::Error,
     "key %1 comes after the end of the [%2] list (key %3 is missing or blank): setup.exe never "
     "reads it.",
     "キー %1 は [%2] の一覧の終わり（キー %3 がないか空）より後にあります: setup.exe "
     "はこれを読みません。"},
    {"install-fails", Severity::Error,
     "a simulated installation on a typical machine stops with \"%1\".",
     "典型的なマシンでのシミュレーションでは、インストールが「%2」で止まります。"},
    {"value-cut", Severity::Warning,
     "%1 is %2 bytes long: setup.exe reads only its first %3 bytes, \"%4\".",
     "%1 は %2 バイトあります: setup.exe は先頭の %3 バイト「%4」だけを読みます。"},
    {"value-blanks", Severity::Warning,
     "%1 has blanks or control characters around it: setup.exe uses it without them, \"%2\".",
     "%1 の前後に空白か制御文字があります: setup.exe はそれを除いた「%2」を使います。"},
    {"record-too-long", Severity::Warning,
     "under %1 the removal record of \"%2\" is %3 characters, more than Windows allows (259): "
     "setup.exe does not record it, so the uninstall leaves the file.",
     "%1 の下では「%2」の削除記録が %3 文字になり、Windows の上限（259 文字）を超えます: "
     "setup.exe はこれを記録しないので、アンインストールでそのファイルは残ります。"},
    {"text-utf8", Severity::Warning,
     "%1 is UTF-8 text, but setup.exe takes it in the user's ANSI code page: English systems show "
     "\"%2\", Japanese systems \"%3\".",
     "%1 は UTF-8 ですが、setup.exe はユーザーの ANSI コードページで扱います: "
     "英語のシステムでは「%2」、日本語のシステムでは「%3」と表示されます。"},
    {"text-japanese", Severity::Warning,
     "%1 is Japanese (Shift_JIS) text: English systems show it as \"%2\".",
     "%1 は日本語（Shift_JIS）です: 英語のシステムでは「%2」と表示されます。"},
    {"name-not-ansi", Severity::Warning,
     "the file name \"%1\" has no form in the %2 code page: setup.exe on such systems cannot "
     "name it, so no entry can install it there.",
     "ファイル名「%1」は %2 のコードページで表せません: そのシステムの setup.exe "
     "はこの名前を扱えず、どの項目からもインストールできません。"},
    {"byte-order-mark", Severity::Warning,
     "the file starts with a UTF-8 byte-order mark: Windows versions that take these three "
     "bytes as part of the first line lose that line (the [General] header), so Name is missing "
     "there and the user sees \"Abort to setup...\"; save the file in the ANSI code page "
     "(Notepad: Save As, Encoding ANSI).",
     "ファイルが UTF-8 の BOM で始まっています: この 3 バイトを最初の行の一部として読む "
     "Windows ではその行（[General] の見出し）が失われ、Name がないので利用者には"
     "「Abort to setup...」が表示されます。ANSI（Shift_JIS）で保存し直してください"
     "（メモ帳の「名前を付けて保存」で文字コード ANSI）。"},
    {"file-link", Severity::Warning,
     "%1 is a symbolic link: setup-check does not follow links, which may lead out of the "
     "package, and takes it for a missing file; ship the file itself.",
     "%1 はシンボリックリンクです: setup-check はパッケージの外を指しうるリンクをたどらず、"
     "ないファイルとして扱います。ファイルそのものを入れてください。"},
    {"text-utf16", Severity::Note,
     "the file is UTF-16 (it starts with the UTF-16 byte-order mark): setup.exe reads it "
     "converted to the user's ANSI code page, where a character that code page lacks becomes "
     "\"?\".",
     "ファイルは UTF-16 です（UTF-16 の BOM で始まっています）: setup.exe "
     "はユーザーの ANSI コードページに変換して読み、そのコードページにない文字は「?」になります。"},
    {"delfiles-shipped", Severity::Warning,
     "the package ships a [DelFiles] section: setup.exe replaces it with the records of the "
     "installation, so its lines are never used.",
     "パッケージに [DelFiles] セクションがあります: setup.exe "
     "はこれをインストールの記録で置き換えるので、この内容は使われません。"},
    {"folder-left", Severity::Warning,
     "the uninstall leaves the empty folder %1: it removes only the folder of each deleted file, "
     "once, right after deleting it.",
     "アンインストールで空のフォルダ %1 が残ります: "
     "削除したファイルのフォルダだけを、削除の直後に一度だけ削除するためです。"},
    {"section-misspelt", Severity::Error,
     "[%1] is one letter off [%2]: setup.exe never reads it, so what it lists does not count "
     "(a misspelt [Files] or [General] installs nothing of the plug-in, yet the uninstall entry "
     "is registered).",
     "[%1] は [%2] と 1 文字違います: setup.exe はこれを読まないので、書いた内容は効きません"
     "（[Files] や [General] の書き違いではプラグインは何もインストールされず、"
     "アンインストール項目だけが登録されます）。"},
    {"files-empty", Severity::Error,
     "[Files] lists no file (the section is missing or empty): setup.exe installs nothing of the "
     "plug-in, yet registers its uninstall entry.",
     "[Files] にファイルがありません（セクションがないか空です）: setup.exe "
     "はプラグインを何もインストールせず、アンインストール項目だけを登録します。"},
    {"files-no-zero", Severity::Error,
     "[Files] has no key 0: without a readme setup.exe installs nothing (its list ends there); "
     "with one, the readme takes its place, and the test for an earlier installation then looks "
     "for the readme instead of the plug-in.",
     "[Files] にキー 0 がありません: readme がなければ setup.exe "
     "は何もインストールしません（一覧がそこで終わります）。readme があればそれが 0 "
     "の代わりになり、以前のインストールの確認はプラグインではなく readme を探します。"},
    {"section-unknown", Severity::Warning, "setup.exe never reads the section [%1].",
     "setup.exe はセクション [%1] を読みません。"},
    {"lines-before-section", Severity::Warning,
     "lines before the first section: setup.exe never reads them.",
     "最初のセクションより前の行です: setup.exe はこれを読みません。"},
    {"readme-language-unknown", Severity::Warning,
     "%1: Windows language abbreviations have three letters (JPN, ENU, DEU, ...), so no user "
     "gets this readme.",
     "%1: Windows の言語の略称は 3 文字（JPN、ENU、DEU など）なので、この readme "
     "を受け取るユーザーはいません。"},
    {"setup-missing", Severity::Warning,
     "no setup.exe beside %1 yet: add it before you ship the package, as users start the "
     "installation with it.",
     "%1 の隣にまだ setup.exe がありません: 利用者はこれでインストールを始めるので、"
     "配布する前に入れてください。"},
    {"file-unlisted", Severity::Warning,
     "\"%1\" is in the package but no entry lists it: setup.exe neither installs nor extracts it.",
     "「%1」はパッケージにありますが、どの項目にもありません: setup.exe "
     "はこれをインストールも解凍もしません。"},
    {"readme-copied", Severity::Note,
     "the readme \"%1\" goes to %2 as removal record %3; setup.exe opens it from there after the "
     "installation.",
     "readme「%1」は %2 にコピーされ、削除記録 %3 になります。setup.exe "
     "はインストールの後そこから開きます。"},
    {"readme-language", Severity::Note,
     "users whose Windows language is %1 get the readme \"%2\"; the others get \"%3\".",
     "Windows の言語が %1 のユーザーは readme「%2」を、それ以外のユーザーは「%3」を受け取ります。"},
    {"readme-none", Severity::Note, "no readme: setup.exe opens none after the installation.",
     "readme がありません: setup.exe はインストールの後に何も開きません。"},
    {"version-missing", Severity::Note,
     "no Version: the list of installed programs shows the plug-in without a version, and "
     "winget lists it as \"Unknown\".",
     "Version がありません: インストールされているプログラムの一覧ではプラグインのバージョンが"
     "空欄になり、winget では「Unknown」と表示されます。"},
    {"publisher-missing", Severity::Note,
     "no Publisher: the list of installed programs shows the plug-in without a publisher.",
     "Publisher がありません: インストールされているプログラムの一覧ではプラグインの発行元が"
     "空欄になります。"},
};

const FindingKind kUnknownKind = {"internal", Severity::Error, "unknown finding %1",
                                  "不明な指摘 %1"};

const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "error";
}

}  // namespace

bool appendJsonText(std::string& out, const std::string& text) {
    bool replaced = false;
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceAt(text, i);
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

void appendJsonString(std::string& out, const std::string& text) { appendJsonText(out, text); }

std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

const std::vector<FindingKind>& findingKinds() { return kKinds; }

const FindingKind& findingKind(const std::string& code) {
    for (const FindingKind& kind : kKinds) {
        if (code == kind.code) return kind;
    }
    return kUnknownKind;
}

Finding makeFinding(std::string file, unsigned line, const std::string& code,
                    std::vector<std::string> values) {
    Finding finding;
    finding.file = std::move(file);
    finding.line = line;
    finding.code = code;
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
                if (finding.copiedBefore.empty()) {
                    text += japanese ? "なし" : "nothing";
                } else {
                    for (std::size_t k = 0; k < finding.copiedBefore.size(); ++k) {
                        if (k > 0) text += ", ";
                        text += finding.copiedBefore[k];
                    }
                }
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                const auto index = static_cast<std::size_t>(next - '1');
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
    return terminalSafe(finding.file + ":" + std::to_string(finding.line) + ": " +
                        severityName(finding.severity) + ": " + findingText(finding, language) +
                        " [" + finding.code + "]");
}

std::string formatFindingsJson(const std::vector<Finding>& findings, ReportLanguage language) {
    std::string out = "{\"findings\": [";
    unsigned counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        ++counts[static_cast<int>(finding.severity)];
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"file\": ";
        // A name that is no UTF-8 is also given as its bytes in hex.
        if (appendJsonText(out, finding.file)) {
            out += ", \"file_hex\": \"" + hexBytes(finding.file) + "\"";
        }
        out += ", \"line\": " + std::to_string(finding.line) + ", \"severity\": ";
        appendJsonString(out, severityName(finding.severity));
        out += ", \"code\": ";
        appendJsonString(out, finding.code);
        out += ", \"systems\": ";
        appendJsonString(out, finding.systems == Systems::English    ? "english"
                              : finding.systems == Systems::Japanese ? "japanese"
                                                                     : "all");
        out += ", \"message\": ";
        const std::string message = findingText(finding, language);
        if (appendJsonText(out, message)) {
            out += ", \"message_hex\": \"" + hexBytes(message) + "\"";
        }
        out += "}";
    }
    out += findings.empty() ? "]" : "\n]";
    out += ", \"errors\": " + std::to_string(counts[0]) +
           ", \"warnings\": " + std::to_string(counts[1]) +
           ", \"notes\": " + std::to_string(counts[2]) + "}\n";
    return out;
}

namespace {

// The file name as a URI reference: "/" between parts, every byte that a
// URI does not take as it is percent-encoded.
std::string uriOf(const std::string& file) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : file) {
        if (c == '\\') c = '/';
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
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

}  // namespace

std::string formatFindingsSarif(const std::vector<Finding>& findings, ReportLanguage language,
                                const std::string& toolVersion) {
    std::string out =
        "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
        "  \"version\": \"2.1.0\",\n  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": "
        "\"setup-check\", \"version\": ";
    appendJsonString(out, toolVersion);
    out += ", \"rules\": [";
    const std::vector<FindingKind>& kinds = findingKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        out += i == 0 ? "\n      {\"id\": " : ",\n      {\"id\": ";
        appendJsonString(out, kinds[i].code);
        out += ", \"shortDescription\": {\"text\": ";
        appendJsonString(
            out, language == ReportLanguage::Japanese ? kinds[i].japanese : kinds[i].english);
        out += "}, \"defaultConfiguration\": {\"level\": ";
        appendJsonString(out, severityName(kinds[i].severity));
        out += "}}";
    }
    out += "]}},\n    \"results\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        std::size_t rule = 0;
        while (rule < kinds.size() && finding.code != kinds[rule].code) ++rule;
        out += i == 0 ? "\n      {\"ruleId\": " : ",\n      {\"ruleId\": ";
        appendJsonString(out, finding.code);
        if (rule < kinds.size()) out += ", \"ruleIndex\": " + std::to_string(rule);
        out += ", \"level\": ";
        appendJsonString(out, severityName(finding.severity));
        out += ", \"message\": {\"text\": ";
        appendJsonString(out, findingText(finding, language));
        out += "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
        appendJsonString(out, uriOf(finding.file));
        out += "}, \"region\": {\"startLine\": " + std::to_string(finding.line) + "}}}]}";
    }
    out += findings.empty() ? "]\n  }]\n}\n" : "\n    ]\n  }]\n}\n";
    return out;
}

}  // namespace setup
