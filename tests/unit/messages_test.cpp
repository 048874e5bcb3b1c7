// The message catalogue against texts written out here in UTF-8 and turned
// into code page 932 by the C library's converter, so that the escapes in the
// catalogue are checked by an independent rendering. Also the language rule,
// the code page of every piece and the handling of inserted values.
#include "messages/messages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "memory/memory_platform.h"

namespace setup {
namespace {

// Gives two hex digits and a space for each byte, so 0x95 0x5C becomes "95 5C ". Comparing dumps
// keeps a mismatch readable whatever encoding the console uses. The last space stays, so a literal
// to compare with must end in one too.
std::string hexDump(const std::string& bytes) {
    std::string out;
    // The loop variable is unsigned because a signed char of 0x95 would widen to a negative int
    // and print as FFFFFF95. The buffer of 4 holds two digits, the space and the terminating zero.
    for (unsigned char c : bytes) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X ", c);
        out += hex;
    }
    return out;
}

// The UTF-8 text in Windows code page 932; a failure is reported and gives "".
std::string toCodePage932(const std::string& utf8) {
    // iconv_open takes the target encoding first and the source second. Its failure value is -1
    // cast to iconv_t, so a test for null would miss it.
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no CP932 converter";
        return "";
    }
    std::string in = utf8;
    // A character takes at most two bytes in code page 932 and at least one in UTF-8, so twice the
    // input is room enough. The extra byte keeps the buffer from being empty for an empty text.
    std::string out(in.size() * 2 + 1, '\0');
    char* inPointer = in.data();
    char* outPointer = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    // Closed before the result is looked at, so the failure return below releases the converter
    // too.
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        ADD_FAILURE() << "cannot convert " << utf8;
        return "";
    }
    // outLeft is the unused tail: for 表, 3 bytes in UTF-8, the buffer has 7 bytes, 2 are written,
    // 5 are left and the string shrinks to 2.
    out.resize(out.size() - outLeft);
    return out;
}

// Puts the pieces' bytes together in order and drops their code pages, so a test that compares
// this text has to check the code pages separately.
std::string joined(const Message& message) {
    std::string text;
    for (const TextPiece& piece : message.text) text += piece.bytes;
    return text;
}

const char kTitle[] = "Tavik Plug-In Setup";
const char kError[] = "Error";

// What buildMessage must give for one id. Caption and kind are the same in both languages, and the
// values appear already inserted in both texts, so a change to values needs the same change in
// english and japanese.
struct CatalogueRow {
    MessageId id;
    std::vector<std::string> values;
    const char* caption;
    DialogKind kind;
    const char* english;   // with the values inserted
    const char* japanese;  // UTF-8, with the values inserted
};

// Every id once, in both languages, with the values the callers pass.
const CatalogueRow kRows[] = {
    {MessageId::MsgAbort,
     {},
     kTitle,
     DialogKind::ErrorOk,
     "Abort to setup...",
     "セットアップを中止します"},
    {MessageId::MsgHostRunning,
     {},
     kTitle,
     DialogKind::QuestionYesNo,
     "Tavik is still running\rQuit Tavik.exe?",
     "Tavikが起動中です。\rTavikを終了させますか?"},
    {MessageId::MsgHostWontQuit,
     {},
     kError,
     DialogKind::ErrorOk,
     "Cannot quit Tavik.exe ... :-(",
     "Tavikを終了できませんでした..."},
    {MessageId::MsgDesktopFolderFailed,
     {},
     kError,
     DialogKind::ErrorOk,
     "Cannot create folder on desktop",
     "デスクトップにフォルダを作成できませんでした"},
    {MessageId::MsgHostNotInstalled,
     {},
     kError,
     DialogKind::ErrorYesNo,
     "Tavik is not installed.\rOnly extract?",
     "Tavikが正常にインストールされていません\r解凍しますか？"},
    {MessageId::MsgNoPluginFolder,
     {},
     kError,
     DialogKind::ErrorOk,
     "Cannot find Plug-In installing folder...\rNow extracting.",
     "プラグインをインストールするフォルダが見つかりませんでした\r解凍のみ行います"},
    {MessageId::MsgInstallDone,
     {},
     kTitle,
     DialogKind::QuestionYesNo,
     "Setup successfully complete.\rDo you want to run Tavik?",
     "セットアップは正常に終了しました。\rTavikを起動しますか？"},
    {MessageId::MsgUninstallFailed,
     {},
     kError,
     DialogKind::ErrorOk,
     "Cannot delete some files.\rFail to uninstall",
     "ファイルを削除できませんでした。\rアンインストールは失敗しました"},
    {MessageId::MsgUninstallDone,
     {},
     kTitle,
     DialogKind::InfoOk,
     "Uninstall successfully complete.",
     "アンインストールは正常に終了しました。"},
    {MessageId::MsgFileMissing,
     {"sub\\a.dll"},
     kError,
     DialogKind::ErrorOk,
     "File not exists...\rsub\\a.dll",
     "ファイルが見つかりません\rsub\\a.dll"},
    {MessageId::MsgFolderFailed,
     {"C:\\X\\PlugIns\\sub\\"},
     kError,
     DialogKind::ErrorOk,
     "Cannot create folder...\rC:\\X\\PlugIns\\sub\\",
     "フォルダを作成できません\rC:\\X\\PlugIns\\sub\\"},
    // The entry sub\a.dll copied into the folder C:\X\PlugIns\.
    {MessageId::MsgCopyFailed,
     {std::string("C:\\X\\PlugIns\\") + "sub\\a.dll"},
     kError,
     DialogKind::ErrorOk,
     "Fail to copy file...\rC:\\X\\PlugIns\\sub\\a.dll",
     "ファイルコピーに失敗しました\rC:\\X\\PlugIns\\sub\\a.dll"},
    {MessageId::MsgConfirmInstall,
     {"Sample Plug"},
     kTitle,
     DialogKind::QuestionYesNoCancel,
     "Start to install the \"Sample Plug\"\rDo you wish to do it?\r"
     "If you want to ONLY extract, then push \"No\".",
     "\"Sample Plug\"のインストールをはじめます。\rよろしいですか?\r"
     "「いいえ」を押すと解凍のみ行います"},
    {MessageId::MsgAlreadyInstalled,
     {"Sample Plug"},
     kTitle,
     DialogKind::InfoOk,
     "\"Sample Plug\" is already exists.\rUpdate this!",
     "既に\"Sample Plug\"がインストールされています\rこれをアップデートします"},
    {MessageId::MsgChooseFolder,
     {"C:\\Tavik\\PlugIns\\", "D:\\Data\\PlugIns\\"},
     kTitle,
     DialogKind::QuestionYesNo,
     "Are you ready to install under the Tavik\\PlugIns folder?\r"
     "\"Yes\" ... under the Tavik.exe installed folder - C:\\Tavik\\PlugIns\\\r"
     "\"No\" ... under the Data folder - D:\\Data\\PlugIns\\",
     "プラグインをTavikのPlugInsフォルダにインストールしてよろしいですか？\r"
     "「はい」→Tavikフォルダ下のPlugInsフォルダ - C:\\Tavik\\PlugIns\\\r"
     "「いいえ」→データフォルダ下のPlugInsフォルダ - D:\\Data\\PlugIns\\"},
    {MessageId::MsgConfirmUninstall,
     {"Sample Plug"},
     kTitle,
     DialogKind::QuestionYesNoDefaultNo,
     "Start to uninstall the \"Sample Plug\"\rOK?",
     "\"Sample Plug\"をアンインストールします。\rよろしいですか?"},
    {MessageId::MsgStartWithName,
     {"\rsetup.exe first\rsetup.exe \"my plugin\""},
     kTitle,
     DialogKind::InfoOk,
     "Start setup.exe with the name of the plug-in to set up:\rsetup.exe NAME\r"
     "\rsetup.exe first\rsetup.exe \"my plugin\"",
     "セットアップするプラグインの名前を付けて、setup.exeを起動してください。\rsetup.exe 名前\r"
     "\rsetup.exe first\rsetup.exe \"my plugin\""},
    {MessageId::MsgFolderNotNamable,
     {"C:\\Users\\?ukasz\\Desktop\\"},
     kError,
     DialogKind::ErrorOk,
     "Cannot use this folder: its name has letters this Windows cannot pass on...\r"
     "C:\\Users\\?ukasz\\Desktop\\",
     "このフォルダは使えません（名前にこのWindowsで扱えない文字があります）\r"
     "C:\\Users\\?ukasz\\Desktop\\"},
    {MessageId::MsgExtractFirst,
     {},
     kTitle,
     DialogKind::InfoOk,
     "The plug-in's files are not beside setup.exe.\r"
     "Extract all the files of the package to one folder first (in Explorer: \"Extract All\"),\r"
     "then start setup.exe in that folder again.",
     "setup.exeと同じフォルダにプラグインのファイルがありません。\r"
     "パッケージのファイルをすべて一つのフォルダに展開してから（エクスプローラーでは「すべて展開」"
     "）、\r"
     "そのフォルダのsetup.exeをもう一度起動してください。"},
    {MessageId::MsgSetupRunning,
     {},
     kError,
     DialogKind::ErrorOk,
     "Another plug-in setup is running...\rTry again when it has ended.",
     "ほかのプラグインのセットアップが実行中です。\r終了してから、もう一度お試しください。"},
};

// The tests below take their expected Japanese bytes from toCodePage932, so its mapping is pinned
// by hand here: ～ must give 81 60, − must give 81 7C and the backslash the single byte 5C. With a
// converter that maps these otherwise, a mismatch in the catalogue test could come from the
// converter and not from the catalogue.
TEST(Messages, ConverterGivesWindowsCodePage932) {
    // Where Shift_JIS converters differ: wave dash, minus sign, backslash.
    EXPECT_EQ(hexDump(toCodePage932("～−\\？「」→ー。")),
              "81 60 81 7C 5C 81 48 81 75 81 76 81 A8 81 5B 81 42 ");
}

TEST(Messages, EveryCatalogueEntryInBothLanguages) {
    // One flag per id, set as its row is met; the loop at the end reports by name an id that has
    // no row, such as one newly added to the catalogue.
    std::vector<bool> covered(kMessageCount);
    for (const CatalogueRow& row : kRows) {
        covered.at(static_cast<std::size_t>(row.id)) = true;
        for (const bool isJapanese : {false, true}) {
            SCOPED_TRACE("id " + std::to_string(static_cast<int>(row.id)) +
                         (isJapanese ? " Japanese " : " English ") +
                         (isJapanese ? row.japanese : row.english));
            const Message message = buildMessage(row.id, isJapanese, row.values);
            EXPECT_EQ(message.caption, row.caption);
            EXPECT_EQ(message.kind, row.kind);
            // The Japanese text is converted as a whole, values included, which works because the
            // values in kRows are plain ASCII and have the same bytes in both encodings.
            const std::string expected = isJapanese ? toCodePage932(row.japanese) : row.english;
            EXPECT_EQ(hexDump(joined(message)), hexDump(expected));

            // Values are ANSI pieces of their own, in order; fixed texts are in
            // the language's code page.
            std::vector<std::string> ansiPieces;
            for (const TextPiece& piece : message.text) {
                if (piece.codePage == TextCodePage::Ansi) ansiPieces.emplace_back(piece.bytes);
            }
            // In Japanese the fixed texts carry another code page, so the ANSI pieces must be
            // exactly the values: two for MsgChooseFolder, none for MsgAbort. In English the fixed
            // texts are ANSI as well, so values cannot be told apart this way and the check is
            // that no piece has another code page.
            if (isJapanese) {
                EXPECT_EQ(ansiPieces, row.values);
            } else {
                EXPECT_EQ(ansiPieces.size(), message.text.size());
            }
        }
    }
    for (std::size_t id = 0; id < covered.size(); ++id) {
        EXPECT_TRUE(covered[id]) << messageName(static_cast<MessageId>(id));
    }
}

// Case and surrounding blanks do not matter, as the row with a space before and a tab after JPN
// shows. JPX differs in the last letter alone, so a match on the first two letters would fail
// here. An empty abbreviation counts as not Japanese.
TEST(Messages, JapaneseOnlyForTheAbbreviationJpn) {
    const struct {
        const char* abbreviation;
        bool isJapanese;
    } rows[] = {
        {"JPN", true},  {"jpn", true},  {" JPN\t", true}, {"Jpn", true},
        {"JPX", false}, {"ENU", false}, {"", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isJapaneseLanguage(row.abbreviation), row.isJapanese)
            << "\"" << row.abbreviation << "\"";
    }
}

// Inserting a value must copy its bytes as they are: quotes are not escaped, and 0x5C is not
// treated as a backslash when it is the second half of a character.
TEST(Messages, ValuesAreInsertedUnchanged) {
    // A double quote, a backslash and a Shift_JIS trail byte 0x5C (表).
    const std::vector<std::string> name = {"Say \"Hi\" \\ \x95\x5C"};
    EXPECT_EQ(joined(buildMessage(MessageId::MsgConfirmUninstall, false, name)),
              "Start to uninstall the \"Say \"Hi\" \\ \x95\x5C\"\rOK?");
    EXPECT_EQ(hexDump(joined(buildMessage(MessageId::MsgAlreadyInstalled, true, name))),
              hexDump(toCodePage932("既に\"Say \"Hi\" \\ 表\"がインストールされています\r"
                                    "これをアップデートします")));
}

TEST(Messages, MissingValuesAreEmptyAndExtraValuesIgnored) {
    const struct {
        MessageId id;
        std::vector<std::string> values;
        const char* english;
    } rows[] = {
        {MessageId::MsgChooseFolder,
         {"H\\"},
         "Are you ready to install under the Tavik\\PlugIns folder?\r"
         "\"Yes\" ... under the Tavik.exe installed folder - H\\\r"
         "\"No\" ... under the Data folder - "},
        {MessageId::MsgCopyFailed, {}, "Fail to copy file...\r"},
        {MessageId::MsgFileMissing, {"a", "b"}, "File not exists...\ra"},
        {MessageId::MsgAbort, {"a"}, "Abort to setup..."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(joined(buildMessage(row.id, false, row.values)), row.english);
    }
}

// Shown with as many values as the row has.
Button showWithValues(PlatformServices& platform, bool isJapanese, MessageId id,
                      const std::vector<std::string>& values) {
    const Dialogs dialogs{platform, isJapanese};
    // show takes its values as separate arguments, so their number picks the call. The default
    // branch passes on two values and would drop a third, so a row may have at most two.
    switch (values.size()) {
        case 0:
            return dialogs.show(id);
        case 1:
            return dialogs.show(id, values[0]);
        default:
            return dialogs.show(id, values[0], values[1]);
    }
}

TEST(Messages, DialogsShowTheBuiltMessageAndReturnTheAnswer) {
    const struct {
        MessageId id;
        bool isJapanese;
        std::vector<std::string> values;
        Button answer;
    } rows[] = {
        {MessageId::MsgUninstallDone, false, {}, Button::Ok},
        {MessageId::MsgFileMissing, true, {"sub\\a.dll"}, Button::Ok},
        {MessageId::MsgConfirmUninstall, false, {"Name"}, Button::Yes},
        {MessageId::MsgChooseFolder, true, {"C:\\H\\", "D:\\D\\"}, Button::No},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("id " + std::to_string(static_cast<int>(row.id)));
        // A new platform for each row keeps the box count at one and carries over no answer from
        // the row before. The answer is queued first because show returns it within the call.
        MemoryPlatform platform;
        platform.queueAnswer(row.answer);
        EXPECT_EQ(showWithValues(platform, row.isJapanese, row.id, row.values), row.answer);

        // The expected message comes from buildMessage, whose texts are checked above, so this
        // test is about what Dialogs hands on to the platform.
        const Message expected = buildMessage(row.id, row.isJapanese, row.values);
        ASSERT_EQ(platform.messageBoxes().size(), 1u);
        const MessageBoxRecord& box = platform.messageBoxes()[0];
        EXPECT_EQ(box.caption, expected.caption);
        EXPECT_EQ(box.kind, expected.kind);
        EXPECT_EQ(hexDump(box.text), hexDump(joined(expected)));
        ASSERT_EQ(box.pieces.size(), expected.text.size());
        // Compared piece by piece, because equal joined text could still be split at other places
        // or carry the wrong code page.
        for (std::size_t i = 0; i < box.pieces.size(); ++i) {
            EXPECT_EQ(box.pieces[i].bytes, expected.text[i].bytes) << "piece " << i;
            EXPECT_EQ(box.pieces[i].codePage, expected.text[i].codePage) << "piece " << i;
        }
    }
}

}  // namespace
}  // namespace setup
