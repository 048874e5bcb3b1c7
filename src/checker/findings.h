// What the checker reports: one finding per problem, with a stable code per
// kind, and its text in English or Japanese, each saying what setup.exe
// will do because of it.
//
// The texts are UTF-8 for the maker's terminal; the values inserted are
// already decoded from the code page they were read in.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/messages.h"

namespace setup {

enum class Severity : unsigned char { Error, Warning, Note };

// Which users' systems a finding holds for.
enum class Systems : unsigned char { All, English, Japanese };

enum class ReportLanguage { English, Japanese };

// Every kind the checker can report, each code once, in the order the SARIF
// log lists its rules: the enum name, the code the maker sees and ignores
// it by, the severity, the box setup.exe shows at the stop the finding
// foretells (std::nullopt when it foretells none, or one the in-memory
// platform cannot show, such as a path past the length limit), the English
// and the Japanese title (what the finding is about, without values), then
// the English and the Japanese text with %1, %2, ... for the values and %L
// for the files copied before the stop (of a long list the first few by
// name, then how many in all). New kinds go at the end: a SARIF consumer
// may keep a rule's index.
// clang-format off
#define SETUP_FINDINGS(X) \
    X(NameMissing, "name-missing", Error, MessageId::MsgAbort, \
      "General/Name is missing or blank", "General/Name がないか空", \
      "General/Name is missing or blank: setup.exe shows \"Abort to setup...\" and ends before " \
      "installing anything.", \
      "General/Name がないか空です: setup.exe " \
      "は「セットアップを中止します」を表示し、何もインストールせずに終了します。") \
    X(UninstallKeyMissing, "uninstall-key-missing", Error, MessageId::MsgAbort, \
      "General/UninstallKey is missing or blank", "General/UninstallKey がないか空", \
      "General/UninstallKey is missing or blank: setup.exe shows \"Abort to setup...\" and ends " \
      "before installing anything.", \
      "General/UninstallKey がないか空です: setup.exe " \
      "は「セットアップを中止します」を表示し、何もインストールせずに終了します。") \
    X(UninstallKeyHost, "uninstall-key-host", Error, MessageId::MsgAbort, \
      "UninstallKey names Tavik's own uninstall entry", "UninstallKey が Tavik 自身のアンインストール項目", \
      "UninstallKey \"%1\" names Tavik's own uninstall entry: setup.exe aborts with \"Abort to " \
      "setup...\" as for a blank key.", \
      "UninstallKey「%1」は Tavik 自身のアンインストール項目です: setup.exe " \
      "は空のときと同じく「セットアップを中止します」で中止します。") \
    X(UninstallKeyBackslash, "uninstall-key-backslash", Error, MessageId::MsgAbort, \
      "UninstallKey holds a backslash", "UninstallKey に円記号（バックスラッシュ）がある", \
      "UninstallKey \"%1\" holds a backslash: setup.exe aborts with \"Abort to setup...\" as for " \
      "a blank key.", \
      "UninstallKey「%1」に円記号（バックスラッシュ）があります: setup.exe " \
      "は空のときと同じく「セットアップを中止します」で中止します。") \
    X(SetupNamedLikeTavik, "setup-named-like-tavik", Error, std::nullopt, \
      "The setup program is named like Tavik's own program", "セットアッププログラムの名前が Tavik 自身のプログラムと同じ", \
      "the setup program \"%1\" is named like Tavik's own program: started as that, setup.exe " \
      "shows \"Abort to setup...\" before changing anything, since its copy in Tavik's folder " \
      "would replace Tavik. Name it setup.exe.", \
      "セットアッププログラム「%1」の名前が Tavik 自身のプログラムと同じです: " \
      "この名前で起動すると、Tavik のフォルダに置くコピーが Tavik " \
      "を置き換えてしまうため、setup.exe は何も変えずに「セットアップを中止します」を表示します。" \
      "setup.exe という名前にしてください。") \
    X(BaseNameNoFolder, "base-name-no-folder", Error, std::nullopt, \
      "The base name names no folder of its own", "ベース名が独自のフォルダにならない", \
      "the base name \"%1\" names no folder of its own: an extraction to the desktop shows " \
      "\"Cannot create folder on desktop\" and copies nothing. Give the description file a name " \
      "before \".inf\".", \
      "ベース名「%1」では独自のフォルダになりません: デスクトップへの解凍は" \
      "「デスクトップにフォルダを作成できませんでした」を表示し、何もコピーしません。" \
      "説明ファイルには「.inf」の前に名前を付けてください。") \
    X(EntryTaken, "entry-taken", Error, std::nullopt, \
      "The uninstall entry is another product's", "アンインストール項目がほかの製品のもの", \
      "on this machine the uninstall entry \"%1\" is another product's: setup.exe shows " \
      "\"Abort to setup...\" before changing anything, so as not to overwrite it. Choose an " \
      "UninstallKey of your own.", \
      "このマシンではアンインストール項目「%1」がほかの製品のものです: " \
      "上書きしないよう、setup.exe は何も変えずに「セットアップを中止します」を表示します。" \
      "プラグイン固有の UninstallKey を選んでください。") \
    X(BaseNameTaken, "base-name-taken", Error, std::nullopt, \
      "Tavik's folder holds this base name of another plug-in", "Tavik のフォルダにほかのプラグインの同じベース名がある", \
      "on this machine Tavik's folder holds %1 of another plug-in: setup.exe shows \"Abort to " \
      "setup...\" before changing anything, since its uninstall would read that one. Choose a " \
      "base name of your own.", \
      "このマシンでは Tavik のフォルダにほかのプラグインの %1 があります: " \
      "アンインストールがそれを読んでしまうため、setup.exe " \
      "は何も変えずに「セットアップを中止します」を表示します。プラグイン固有のベース名を選んでく" \
      "ださい。") \
    X(EntryEscapes, "entry-escapes", Error, MessageId::MsgCopyFailed, \
      "An entry leads outside the plug-in folder", "項目がプラグインフォルダの外を指している", \
      "%1 \"%2\" leads outside the plug-in folder (absolute or climbing out with ..): setup.exe " \
      "refuses it with \"Fail to copy file...\" and stops; copied before it: %L.", \
      "%1「%2」はプラグインフォルダの外を指しています（絶対パスか .. で上に出ます）: setup.exe " \
      "は「ファイルコピーに失敗しました」で拒否して止まります。それまでにコピーされるもの: %L。") \
    X(EntrySlash, "entry-slash", Error, MessageId::MsgCopyFailed, \
      "An entry holds a forward slash", "項目にスラッシュ / がある", \
      "%1 \"%2\" holds a forward slash: setup.exe makes the entry's folders only at " \
      "backslashes, so the folder before the slash is never made, the copy fails with \"Fail to " \
      "copy file...\" and setup.exe stops; write \\ instead; copied before it: %L.", \
      "%1「%2」にスラッシュ / があります: setup.exe " \
      "はフォルダを \\ の位置でしか作らないため、/ の前のフォルダが作られず、コピーは" \
      "「ファイルコピーに失敗しました」で失敗して止まります。\\ で書いてください。" \
      "それまでにコピーされるもの: %L。") \
    X(UninstallKeyTemplate, "uninstall-key-template", Warning, std::nullopt, \
      "UninstallKey is still the template's", "UninstallKey がテンプレートのまま", \
      "UninstallKey is still the template's \"%1\": two plug-ins that keep it overwrite each " \
      "other's uninstall entry, and uninstalling one leaves the other without its own; choose a " \
      "name of your own.", \
      "UninstallKey がテンプレートのままの「%1」です: これを残したプラグイン同士は" \
      "アンインストール項目を上書きし合い、一方をアンインストールするともう一方の項目が" \
      "なくなります。独自の名前にしてください。") \
    X(EntryWildcard, "entry-wildcard", Error, MessageId::MsgCopyFailed, \
      "An entry holds * or ?", "項目に * か ? がある", \
      "%1 \"%2\" holds * or ?: setup.exe refuses it with \"Fail to copy file...\" and stops; " \
      "copied before it: %L.", \
      "%1「%2」に * か ? があります: setup.exe " \
      "は「ファイルコピーに失敗しました」で拒否して止まります。それまでにコピーされるもの: %L。") \
    X(EntryNoFile, "entry-no-file", Error, MessageId::MsgFileMissing, \
      "An entry names no file", "項目がファイルを指していない", \
      "%1 \"%2\" names no file (the folder itself or a device name such as CON or NUL): " \
      "setup.exe stops with \"File not exists...\"; copied before it: %L.", \
      "%1「%2」はファイルを指していません（フォルダそのものか CON、NUL などのデバイス名）: " \
      "setup.exe は「ファイルが見つかりません」で止まります。それまでにコピーされるもの: %L。") \
    X(FileMissing, "file-missing", Error, MessageId::MsgFileMissing, \
      "A listed file is not in the package", "一覧のファイルがパッケージにない", \
      "%1 \"%2\" is not in the package: setup.exe stops with \"File not exists...\"; copied " \
      "before it: %L.", \
      "%1「%2」がパッケージにありません: setup.exe " \
      "は「ファイルが見つかりません」で止まります。それまでにコピーされるもの: %L。") \
    X(PathTooLong, "path-too-long", Error, std::nullopt, \
      "An installed path is longer than Windows allows", "インストール先のパスが Windows の上限を超える", \
      "under %1 the path of \"%2\" is %3 characters, more than Windows allows (259): the copy " \
      "fails there and setup.exe stops with \"Fail to copy file...\".", \
      "%1 の下では「%2」のパスが %3 文字になり、Windows の上限（259 文字）を超えます: " \
      "コピーに失敗し、setup.exe は「ファイルコピーに失敗しました」で止まります。") \
    X(DeleteEscapes, "delete-escapes", Error, std::nullopt, \
      "A Delete entry leads outside the plug-in folder", "Delete の項目がプラグインフォルダの外を指している", \
      "Delete entry \"%1\" leads outside the plug-in folder: setup.exe does not record it, so " \
      "the uninstall leaves that file.", \
      "Delete の項目「%1」はプラグインフォルダの外を指しています: setup.exe " \
      "はこれを記録しないので、アンインストールでそのファイルは残ります。") \
    X(DeleteWildcard, "delete-wildcard", Error, std::nullopt, \
      "A Delete entry holds * or ?", "Delete の項目に * か ? がある", \
      "Delete entry \"%1\" holds * or ?: setup.exe does not record it, so the uninstall deletes " \
      "nothing for it.", \
      "Delete の項目「%1」に * か ? があります: setup.exe " \
      "はこれを記録しないので、アンインストールではこれについて何も削除しません。") \
    X(DeleteNoFile, "delete-no-file", Warning, std::nullopt, \
      "A Delete entry names no file", "Delete の項目がファイルを指していない", \
      "Delete entry \"%1\" names no file (the plug-in folder itself or a device name such as " \
      "CON or NUL): setup.exe does not record it, so the uninstall deletes nothing for it.", \
      "Delete の項目「%1」はファイルを指していません（プラグインフォルダそのものか CON、NUL " \
      "などのデバイス名）: setup.exe " \
      "はこれを記録しないので、アンインストールではこれについて何も削除しません。") \
    X(SectionDuplicate, "section-duplicate", Error, std::nullopt, \
      "A section appears twice", "セクションが 2 つある", \
      "a second [%1] section (the first is at line %2): setup.exe reads only the first, so the " \
      "keys here are never read.", \
      "2 つ目の [%1] セクションです（1 つ目は %2 行目）: setup.exe " \
      "は最初のものだけを読むので、ここのキーは読まれません。") \
    X(KeyDuplicate, "key-duplicate", Error, std::nullopt, \
      "A key appears twice", "キーが重複している", \
      "key %1 appears again (the first is at line %2): setup.exe reads only the first, so this " \
      "line is never read.", \
      "キー %1 が重複しています（1 つ目は %2 行目）: setup.exe " \
      "は最初のものだけを読むので、この行は読まれません。") \
    X(KeyNotDecimal, "key-not-decimal", Error, std::nullopt, \
      "A list key is no plain decimal number", "一覧のキーが 0, 1, 2, … の形の数ではない", \
      "key \"%1\" in [%2] is no plain decimal number (0, 1, 2, ... without leading zeros or " \
      "signs): setup.exe never reads it.", \
      "[%2] のキー「%1」は 0, 1, 2, … の形（先頭のゼロや符号なし）の数ではありません: setup.exe " \
      "はこれを読みません。") \
    X(KeyAfterGap, "key-after-gap", Error, std::nullopt, \
      "A list key comes after the end of its list", "一覧のキーが一覧の終わりより後にある", \
      "key %1 comes after the end of the [%2] list (key %3 is missing or blank): setup.exe never " \
      "reads it.", \
      "キー %1 は [%2] の一覧の終わり（キー %3 がないか空）より後にあります: setup.exe " \
      "はこれを読みません。") \
    X(InstallFails, "install-fails", Error, std::nullopt, \
      "The simulated installation stops", "シミュレーションでインストールが止まる", \
      "a simulated installation on a typical machine stops with \"%1\".", \
      "典型的なマシンでのシミュレーションでは、インストールが「%2」で止まります。") \
    X(ValueCut, "value-cut", Warning, std::nullopt, \
      "A value is longer than setup.exe reads", "値が setup.exe の読む長さを超える", \
      "%1 is %2 bytes long: setup.exe reads only its first %3 bytes, \"%4\".", \
      "%1 は %2 バイトあります: setup.exe は先頭の %3 バイト「%4」だけを読みます。") \
    X(ValueBlanks, "value-blanks", Warning, std::nullopt, \
      "A value has blanks or control characters around it", "値の前後に空白か制御文字がある", \
      "%1 has blanks or control characters around it: setup.exe uses it without them, \"%2\".", \
      "%1 の前後に空白か制御文字があります: setup.exe はそれを除いた「%2」を使います。") \
    X(RecordTooLong, "record-too-long", Warning, std::nullopt, \
      "A removal record is longer than Windows allows", "削除記録が Windows の上限を超える", \
      "under %1 the removal record of \"%2\" is %3 characters, more than Windows allows (259): " \
      "setup.exe does not record it, so the uninstall leaves the file.", \
      "%1 の下では「%2」の削除記録が %3 文字になり、Windows の上限（259 文字）を超えます: " \
      "setup.exe はこれを記録しないので、アンインストールでそのファイルは残ります。") \
    X(TextUtf8, "text-utf8", Warning, std::nullopt, \
      "Text is UTF-8, not the ANSI code page", "テキストが ANSI コードページではなく UTF-8", \
      "%1 is UTF-8 text, but setup.exe takes it in the user's ANSI code page: English systems " \
      "show \"%2\", Japanese systems \"%3\".", \
      "%1 は UTF-8 ですが、setup.exe はユーザーの ANSI コードページで扱います: " \
      "英語のシステムでは「%2」、日本語のシステムでは「%3」と表示されます。") \
    X(TextJapanese, "text-japanese", Warning, std::nullopt, \
      "Japanese text on English systems", "英語のシステムでの日本語テキスト", \
      "%1 is Japanese (Shift_JIS) text: English systems show it as \"%2\".", \
      "%1 は日本語（Shift_JIS）です: 英語のシステムでは「%2」と表示されます。") \
    X(NameNotAnsi, "name-not-ansi", Warning, std::nullopt, \
      "A file name has no form in a code page", "ファイル名がコードページで表せない", \
      "the file name \"%1\" has no form in the %2 code page: setup.exe on such systems cannot " \
      "name it, so no entry can install it there.", \
      "ファイル名「%1」は %2 のコードページで表せません: そのシステムの setup.exe " \
      "はこの名前を扱えず、どの項目からもインストールできません。") \
    X(ByteOrderMark, "byte-order-mark", Warning, std::nullopt, \
      "The description file starts with a UTF-8 byte-order mark", "説明ファイルが UTF-8 の BOM で始まっている", \
      "the file starts with a UTF-8 byte-order mark: Windows versions that take these three " \
      "bytes as part of the first line lose that line (the [General] header), so Name is missing " \
      "there and the user sees \"Abort to setup...\"; save the file in the ANSI code page " \
      "(Notepad: Save As, Encoding ANSI).", \
      "ファイルが UTF-8 の BOM で始まっています: この 3 バイトを最初の行の一部として読む " \
      "Windows ではその行（[General] の見出し）が失われ、Name がないので利用者には" \
      "「Abort to setup...」が表示されます。ANSI（Shift_JIS）で保存し直してください" \
      "（メモ帳の「名前を付けて保存」で文字コード ANSI）。") \
    X(FileLink, "file-link", Warning, std::nullopt, \
      "A package file is a symbolic link", "パッケージのファイルがシンボリックリンク", \
      "%1 is a symbolic link: setup-check does not follow links, which may lead out of the " \
      "package, and takes it for a missing file; ship the file itself.", \
      "%1 はシンボリックリンクです: setup-check はパッケージの外を指しうるリンクをたどらず、" \
      "ないファイルとして扱います。ファイルそのものを入れてください。") \
    X(FileUnreadable, "file-unreadable", Warning, std::nullopt, \
      "A package file cannot be read", "パッケージのファイルを読めない", \
      "%1 cannot be read (%2): setup-check leaves it out, with all it holds if it is a folder, " \
      "and takes it for a missing file; make it readable and check again.", \
      "%1 を読めません（%2）: setup-check " \
      "はこれを（フォルダならその中身もすべて）除外し、ないファイルとして扱います。" \
      "読めるようにしてから、もう一度検査してください。") \
    X(TextUtf16, "text-utf16", Note, std::nullopt, \
      "The description file is UTF-16", "説明ファイルが UTF-16", \
      "the file is UTF-16 (it starts with the UTF-16 byte-order mark): setup.exe reads it " \
      "converted to the user's ANSI code page, where a character that code page lacks becomes " \
      "\"?\".", \
      "ファイルは UTF-16 です（UTF-16 の BOM で始まっています）: setup.exe はユーザーの ANSI " \
      "コードページに変換して読み、そのコードページにない文字は「?」になります。") \
    X(DelfilesShipped, "delfiles-shipped", Warning, std::nullopt, \
      "The package ships a [DelFiles] section", "パッケージに [DelFiles] セクションがある", \
      "the package ships a [DelFiles] section: setup.exe replaces it with the records of the " \
      "installation, so its lines are never used.", \
      "パッケージに [DelFiles] セクションがあります: setup.exe " \
      "はこれをインストールの記録で置き換えるので、この内容は使われません。") \
    X(FolderLeft, "folder-left", Warning, std::nullopt, \
      "The uninstallation leaves an empty folder", "アンインストールで空のフォルダが残る", \
      "the uninstall leaves the empty folder %1: it removes only the folder of each deleted " \
      "file, once, right after deleting it.", \
      "アンインストールで空のフォルダ %1 が残ります: " \
      "削除したファイルのフォルダだけを、削除の直後に一度だけ削除するためです。") \
    X(SectionMisspelt, "section-misspelt", Error, std::nullopt, \
      "A section name is one letter off a known one", "セクション名が既知の名前と 1 文字違う", \
      "[%1] is one letter off [%2]: setup.exe never reads it, so what it lists does not count " \
      "(a misspelt [Files] or [General] installs nothing of the plug-in, yet the uninstall entry " \
      "is registered).", \
      "[%1] は [%2] と 1 文字違います: setup.exe はこれを読まないので、書いた内容は効きません" \
      "（[Files] や [General] の書き違いではプラグインは何もインストールされず、" \
      "アンインストール項目だけが登録されます）。") \
    X(FilesEmpty, "files-empty", Error, std::nullopt, \
      "[Files] lists no file", "[Files] にファイルがない", \
      "[Files] lists no file (the section is missing or empty): setup.exe installs nothing of " \
      "the plug-in, yet registers its uninstall entry.", \
      "[Files] にファイルがありません（セクションがないか空です）: setup.exe " \
      "はプラグインを何もインストールせず、アンインストール項目だけを登録します。") \
    X(FilesNoZero, "files-no-zero", Error, std::nullopt, \
      "[Files] has no key 0", "[Files] にキー 0 がない", \
      "[Files] has no key 0: without a readme setup.exe installs nothing (its list ends there); " \
      "with one, the readme takes its place, and the test for an earlier installation then looks " \
      "for the readme instead of the plug-in.", \
      "[Files] にキー 0 がありません: readme がなければ setup.exe " \
      "は何もインストールしません（一覧がそこで終わります）。readme があればそれが 0 " \
      "の代わりになり、以前のインストールの確認はプラグインではなく readme を探します。") \
    X(SectionUnknown, "section-unknown", Warning, std::nullopt, \
      "setup.exe never reads this section", "setup.exe が読まないセクション", \
      "setup.exe never reads the section [%1].", "setup.exe はセクション [%1] を読みません。") \
    X(LinesBeforeSection, "lines-before-section", Warning, std::nullopt, \
      "Lines before the first section", "最初のセクションより前の行", \
      "lines before the first section: setup.exe never reads them.", \
      "最初のセクションより前の行です: setup.exe はこれを読みません。") \
    X(ReadmeLanguageUnknown, "readme-language-unknown", Warning, std::nullopt, \
      "A readme's language is no Windows language abbreviation", "readme の言語が Windows の言語の略称ではない", \
      "%1: Windows language abbreviations have three letters (JPN, ENU, DEU, ...), so no user " \
      "gets this readme.", \
      "%1: Windows の言語の略称は 3 文字（JPN、ENU、DEU など）なので、この readme " \
      "を受け取るユーザーはいません。") \
    X(SetupMissing, "setup-missing", Warning, std::nullopt, \
      "No setup.exe in the package yet", "パッケージにまだ setup.exe がない", \
      "no setup.exe beside %1 yet: add it before you ship the package, as users start the " \
      "installation with it.", \
      "%1 の隣にまだ setup.exe がありません: 利用者はこれでインストールを始めるので、" \
      "配布する前に入れてください。") \
    X(FileUnlisted, "file-unlisted", Warning, std::nullopt, \
      "A package file is in no entry", "パッケージのファイルがどの項目にもない", \
      "\"%1\" is in the package but no entry lists it: setup.exe neither installs nor extracts " \
      "it.", \
      "「%1」はパッケージにありますが、どの項目にもありません: setup.exe " \
      "はこれをインストールも解凍もしません。") \
    X(NameGeneric, "name-generic", Warning, std::nullopt, \
      "A file goes to the top of the shared PlugIns folder", \
      "ファイルが共有の PlugIns フォルダの直下に置かれる", \
      "\"%1\" goes to the top of the PlugIns folder, which every plug-in shares: another " \
      "plug-in's file of that name would be overwritten. Put it in a subfolder of your " \
      "plug-in's own, or give it your plug-in's name (myplugin-readme.txt).", \
      "「%1」はすべてのプラグインが共有する PlugIns フォルダの直下に置かれます: " \
      "同じ名前の他のプラグインのファイルは上書きされます。プラグイン専用のサブフォルダに" \
      "入れるか、プラグインの名前を付けてください（例: myplugin-readme.txt）。") \
    X(ReadmeCopied, "readme-copied", Note, std::nullopt, \
      "Where the readme goes", "readme のコピー先", \
      "the readme \"%1\" goes to %2 as removal record %3; setup.exe opens it from there after " \
      "the installation.", \
      "readme「%1」は %2 にコピーされ、削除記録 %3 になります。setup.exe " \
      "はインストールの後そこから開きます。") \
    X(ReadmeLanguage, "readme-language", Note, std::nullopt, \
      "Which users get which readme", "どのユーザーがどの readme を受け取るか", \
      "users whose Windows language is %1 get the readme \"%2\"; the others get \"%3\".", \
      "Windows の言語が %1 のユーザーは " \
      "readme「%2」を、それ以外のユーザーは「%3」を受け取ります。") \
    X(ReadmeNone, "readme-none", Note, std::nullopt, \
      "No readme", "readme がない", \
      "no readme: setup.exe opens none after the installation.", \
      "readme がありません: setup.exe はインストールの後に何も開きません。") \
    X(VersionMissing, "version-missing", Note, std::nullopt, \
      "No Version", "Version がない", \
      "no Version: the list of installed programs shows the plug-in without a version, and " \
      "winget lists it as \"Unknown\".", \
      "Version がありません: インストールされているプログラムの一覧ではプラグインのバージョンが" \
      "空欄になり、winget では「Unknown」と表示されます。") \
    X(PublisherMissing, "publisher-missing", Note, std::nullopt, \
      "No Publisher", "Publisher がない", \
      "no Publisher: the list of installed programs shows the plug-in without a publisher.", \
      "Publisher がありません: インストールされているプログラムの一覧ではプラグインの発行元が" \
      "空欄になります。") \
    X(IgnoreCodeUnknown, "ignore-code-unknown", Warning, std::nullopt, \
      "An ignore comment names no code of setup-check", \
      "ignore のコメントが setup-check にないコードを挙げている", \
      "the comment \"; setup-check: ignore\" names \"%1\", which is no code of setup-check: it " \
      "silences nothing; setup-check --list-codes lists the codes.", \
      "コメント「; setup-check: ignore」の「%1」は setup-check のコードではありません: " \
      "何も除外しません。コードの一覧は setup-check --list-codes で見られます。") \
    X(EntryColon, "entry-colon", Error, MessageId::MsgCopyFailed, \
      "An entry holds a colon", "項目にコロン : がある", \
      "%1 \"%2\" holds a colon, which on Windows names a stream of a file (FILE:STREAM), not a " \
      "file: setup.exe refuses it with \"Fail to copy file...\" and stops; copied before it: %L.", \
      "%1「%2」にコロン : があります。Windows ではコロンはファイルではなくファイルのストリーム" \
      "（ファイル:ストリーム）を指します: setup.exe " \
      "は「ファイルコピーに失敗しました」で拒否して止まります。それまでにコピーされるもの: %L。") \
    X(DeleteColon, "delete-colon", Error, std::nullopt, \
      "A Delete entry holds a colon", "Delete の項目にコロン : がある", \
      "Delete entry \"%1\" holds a colon, which on Windows names a stream of a file, not a " \
      "file: setup.exe does not record it, so the uninstall deletes nothing for it.", \
      "Delete の項目「%1」にコロン : があります。Windows ではコロンはファイルのストリームを" \
      "指します: setup.exe はこれを記録しないので、アンインストールではこれについて何も削除" \
      "しません。")
// clang-format on

enum class FindingCode : unsigned char {
#define SETUP_FINDING_CODE(name, code, severity, box, englishTitle, japaneseTitle, english, \
                           japanese)                                                        \
    name,
    SETUP_FINDINGS(SETUP_FINDING_CODE)
#undef SETUP_FINDING_CODE
};

// One catalogue row per code.
struct FindingKind {
    const char* name;  // the enum name: NameMissing
    const char* code;
    Severity severity;
    std::optional<MessageId> announcedBox;
    const char* englishTitle;
    const char* japaneseTitle;
    const char* english;
    const char* japanese;
};

// Every kind, indexed by its FindingCode.
const std::vector<FindingKind>& findingKinds();
const FindingKind& findingKind(FindingCode code);
// The number with a comma between groups of three digits: 10,000.
std::string groupedNumber(std::size_t number);
// "error", "warning" or "note".
const char* severityName(Severity severity);
// The kind's title in the language.
const char* kindTitle(const FindingKind& kind, ReportLanguage language);
// What a finding of the kind says, each value and the list of copied files
// shown as "…".
std::string kindText(const FindingKind& kind, ReportLanguage language);
// The code the maker sees ("name-missing").
const char* codeName(FindingCode code);
// The kind a maker's code names; nothing when it names none.
std::optional<FindingCode> findingCodeNamed(const std::string& name);

// A file name that the many findings of one file share: a large package
// has a finding per line, and a copy of the name in each would weigh more
// than the findings' own values. One block holds the count of its sharers,
// the name's length and its bytes: a name that one finding alone has (a
// package file's own finding) costs one block, not two.
class SharedName {
public:
    SharedName() = default;
    explicit SharedName(std::string_view text);
    SharedName(const std::string& text) : SharedName(std::string_view(text)) {}  // NOLINT
    SharedName(const char* text) : SharedName(std::string_view(text)) {}         // NOLINT
    SharedName(const SharedName& other) noexcept : block_(other.block_) {
        if (block_) ++block_->sharers;
    }
    SharedName(SharedName&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedName& operator=(SharedName other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedName();

    std::string_view str() const {
        return block_ ? std::string_view(reinterpret_cast<const char*>(block_ + 1), block_->size)
                      : std::string_view();
    }
    operator std::string_view() const { return str(); }  // NOLINT
    // As std::string::compare; a name shared is equal at once.
    int compare(const SharedName& other) const {
        return block_ == other.block_ ? 0 : str().compare(other.str());
    }

private:
    // Followed by the name's bytes.
    struct Block {
        std::size_t sharers;
        std::size_t size;
    };
    Block* block_ = nullptr;
};

inline bool operator==(const SharedName& a, const SharedName& b) { return a.compare(b) == 0; }
inline bool operator==(const SharedName& a, const std::string& b) {
    return a.str().compare(b) == 0;
}
inline bool operator==(const std::string& a, const SharedName& b) { return b == a; }
inline bool operator==(const SharedName& a, const char* b) { return a.str().compare(b) == 0; }
inline bool operator!=(const SharedName& a, const SharedName& b) { return !(a == b); }
inline bool operator!=(const SharedName& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const std::string& a, const SharedName& b) { return !(a == b); }
inline bool operator!=(const SharedName& a, const char* b) { return !(a == b); }
inline bool operator<(const SharedName& a, const SharedName& b) { return a.compare(b) < 0; }
inline std::string operator+(const SharedName& a, const char* b) {
    return std::string(a.str()) + b;
}
inline std::string operator+(const SharedName& a, const std::string& b) {
    return std::string(a.str()) + b;
}

// The values of one finding, inserted as %1, %2, ...: every value's length
// and bytes in one block, since a large package has a finding per line and
// a vector with a string per value would weigh more than the finding. Any
// bytes, NUL among them; copied as a whole, read as views into the block.
class FindingValues {
public:
    FindingValues() = default;
    FindingValues(std::initializer_list<std::string_view> values);
    explicit FindingValues(const std::vector<std::string>& values);
    FindingValues(const FindingValues& other);
    FindingValues& operator=(const FindingValues& other);
    FindingValues(FindingValues&&) noexcept = default;
    FindingValues& operator=(FindingValues&&) noexcept = default;

    std::size_t size() const {
        std::size_t count = 0;
        if (block_) numberAt(block_.get(), count);
        return count;
    }
    bool empty() const { return !block_; }
    // The value at i < size(), valid while these values are neither changed
    // nor gone. Inline, as size(): the checks compare the first values of
    // many findings many times.
    std::string_view operator[](std::size_t i) const {
        if (!block_) return {};
        std::size_t count = 0;
        const char* at = numberAt(block_.get(), count);
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t length = 0;
            at = numberAt(at, length);
            if (k == i) return std::string_view(at, length);
            at += length;
        }
        return {};
    }
    bool operator==(const FindingValues& other) const;

private:
    template <typename Values>
    void assign(const Values& values);
    std::size_t blockSize() const;
    // Reads the number that starts at at; returns where it ends.
    static const char* numberAt(const char* at, std::size_t& number) {
        number = 0;
        for (unsigned shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*at++);
            number |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return at;
        }
    }
    // The number of values, then each value's length and bytes, the
    // numbers in base 128, low digits first, the high bit set on all but a
    // number's last byte (the first value, which the checks compare most,
    // comes at once); null for no values.
    std::unique_ptr<char[]> block_;
};

struct Finding {
    SharedName file;  // as given on the command line, joined with the file's name
    unsigned line = 1;
    Severity severity = Severity::Error;
    FindingCode code = FindingCode::NameMissing;
    FindingValues values;
    // Inserted as %L: the files setup.exe copies before stopping, in order;
    // null for none. Every stop after the first lists the same files, so
    // the stops of one walk share one list (copiedFiles reads it).
    std::shared_ptr<const std::vector<std::string>> copiedBefore;
    Systems systems = Systems::All;
    // For an entry setup.exe stops at: its place in the copy order (1 for
    // the first entry read), which tells the stop the user meets first; 0
    // for every other finding.
    unsigned copyPosition = 0;
};

// The files the finding's %L names: empty when it has no list.
const std::vector<std::string>& copiedFiles(const Finding& finding);

// How many of the copied files %L names; of a longer list it names these
// first and then how many there are in all.
inline constexpr std::size_t kCopiedNamed = 10;

// A finding of the code at the file's line, with the severity its kind has.
Finding makeFinding(SharedName file, unsigned line, FindingCode code, FindingValues values = {});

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

// The same document written piece by piece, for a run over many folders
// whose findings are not held until the end: head(), then add() for each
// finding, then tail(); the pieces joined are formatFindingsJson's text.
class FindingsJsonWriter {
public:
    explicit FindingsJsonWriter(ReportLanguage language) : language_(language) {}
    static std::string head() { return "{\"findings\": ["; }
    // Appends the finding to out.
    void add(const Finding& finding, std::string& out);
    // The findings' objects as add() writes them one after the other, less
    // the separator before the first, with how many of each severity: a
    // folder listed again is written with addObjects without being
    // formatted again.
    std::string objectsOf(const std::vector<Finding>& findings, unsigned (&counts)[3]) const;
    void addObjects(const std::string& objects, const unsigned (&counts)[3], std::string& out);
    std::string tail() const;

private:
    void appendObject(const Finding& finding, std::string& out) const;
    ReportLanguage language_;
    unsigned counts_[3] = {0, 0, 0};
    bool any_ = false;
};

}  // namespace setup
