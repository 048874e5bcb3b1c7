// The catalogue of finding kinds in both languages and the two output forms.
#include "checker/findings.h"

#include <cstdio>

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
    {"entry-escapes", Severity::Error,
     "%1 \"%2\" leads outside the plug-in folder (absolute or climbing out with ..): setup.exe "
     "refuses it with \"Fail to copy file...\" and stops; copied before it: %L.",
     "%1「%2」はプラグインフォルダの外を指しています（絶対パスか .. で上に出ます）: setup.exe "
     "は「ファイルコピーに失敗しました」で拒否して止まります。それまでにコピーされるもの: %L。"},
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
     "the uninstall passes over it and leaves the file.",
     "%1 の下では「%2」の削除記録が %3 文字になり、Windows の上限（259 文字）を超えます: "
     "アンインストールはこれを飛ばし、ファイルは残ります。"},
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
     "the file starts with a UTF-8 byte-order mark: setup.exe reads the file in the ANSI code "
     "page, where some Windows versions take these three bytes as part of the first line.",
     "ファイルが UTF-8 の BOM で始まっています: setup.exe はファイルを ANSI "
     "コードページで読み、Windows によってはこの 3 バイトが最初の行の一部になります。"},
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
     "no setup.exe beside %1: the package cannot be installed as it is.",
     "%1 の隣に setup.exe がありません: このままではパッケージをインストールできません。"},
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

void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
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
    return finding.file + ":" + std::to_string(finding.line) + ": " +
           severityName(finding.severity) + ": " + findingText(finding, language) + " [" +
           finding.code + "]";
}

std::string formatFindingsJson(const std::vector<Finding>& findings, ReportLanguage language) {
    std::string out = "{\"findings\": [";
    unsigned counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        ++counts[static_cast<int>(finding.severity)];
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"file\": ";
        appendJsonString(out, finding.file);
        out += ", \"line\": " + std::to_string(finding.line) + ", \"severity\": ";
        appendJsonString(out, severityName(finding.severity));
        out += ", \"code\": ";
        appendJsonString(out, finding.code);
        out += ", \"systems\": ";
        appendJsonString(out, finding.systems == Systems::English    ? "english"
                              : finding.systems == Systems::Japanese ? "japanese"
                                                                     : "all");
        out += ", \"message\": ";
        appendJsonString(out, findingText(finding, language));
        out += "}";
    }
    out += findings.empty() ? "]" : "\n]";
    out += ", \"errors\": " + std::to_string(counts[0]) +
           ", \"warnings\": " + std::to_string(counts[1]) +
           ", \"notes\": " + std::to_string(counts[2]) + "}\n";
    return out;
}

}  // namespace setup
