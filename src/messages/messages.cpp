// The message catalogue as one constant table, the language rule, and the
// assembly of a message from its fixed texts and inserted values.
//
// The Japanese texts are Shift_JIS bytes written as escapes, each with its
// readable form in the comment above it. Nothing here is converted at run
// time, and no value is escaped or checked.
#include "messages/messages.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "common/text_rules.h"

namespace setup {

namespace {

// Small types in the rows: the table is part of a program of 40 KiB at most.
enum class Caption : unsigned char { Title, Error };

// Up to two values; a text is fixed[0], value 0, fixed[1], value 1, fixed[2].
constexpr std::size_t kMaxValues = 2;

// One message as written by hand, read only while the program compiles. A row lists one text more
// than its values, an empty one where a message ends in a value, as in MsgFileMissing. Texts left
// off the end of a list are null pointers, which is harmless only because forEachText stops at
// valueCount.
struct CatalogueRow {
    // Holds nothing the program needs later: it is compared with the row's position in
    // catalogueFollowsIds and is not carried into PackedRow.
    MessageId id;
    Caption caption;
    DialogKind kind;
    // From 0 to kMaxValues. It decides how many texts are read per language (valueCount + 1), so a
    // count that is too high reaches a null text or the end of the array, and packing then fails
    // to compile.
    unsigned char valueCount;
    // The answer an unattended run takes in place of showing the box: what an
    // administrator deploying the plug-in means.
    Button unattended;
    // Both languages share the one valueCount, so a translation must insert the same values in the
    // same order. A text that has no words before its value still needs its place, as the lone
    // quote in front of the name does in the Japanese MsgConfirmInstall.
    const char* english[kMaxValues + 1];
    const char* japanese[kMaxValues + 1];
};

// One row per id, in the order of SETUP_MESSAGES. Laid out by hand, a row to an
// id with its texts below it, so clang-format keeps out.
// clang-format off
constexpr CatalogueRow kCatalogue[] = {
    {MessageId::MsgAbort, Caption::Title, DialogKind::ErrorOk, 0, Button::Ok,
     {
         "Abort to setup...",
     },
     {
         // "セットアップを中止します"
         "\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x82\xF0\x92\x86\x8E\x7E\x82\xB5"
         "\x82\xDC\x82\xB7",
     }},
    {MessageId::MsgHostRunning, Caption::Title, DialogKind::QuestionYesNo, 0, Button::Yes,
     {
         "Tavik is still running\r"
         "Quit Tavik.exe?",
     },
     {
         // "Tavikが起動中です。\r"
         // "Tavikを終了させますか?"
         "Tavik\x82\xAA\x8B\x4E\x93\xAE\x92\x86\x82\xC5\x82\xB7\x81\x42\r"
         "Tavik\x82\xF0\x8F\x49\x97\xB9\x82\xB3\x82\xB9\x82\xDC\x82\xB7\x82\xA9?",
     }},
    {MessageId::MsgHostWontQuit, Caption::Error, DialogKind::ErrorOk, 0, Button::Ok,
     {
         "Cannot quit Tavik.exe ... :-(",
     },
     {
         // "Tavikを終了できませんでした..."
         "Tavik\x82\xF0\x8F\x49\x97\xB9\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5"
         "\x82\xBD...",
     }},
    {MessageId::MsgDesktopFolderFailed, Caption::Error, DialogKind::ErrorOk, 0, Button::Ok,
     {
         "Cannot create folder on desktop",
     },
     {
         // "デスクトップにフォルダを作成できませんでした"
         "\x83\x66\x83\x58\x83\x4E\x83\x67\x83\x62\x83\x76\x82\xC9\x83\x74\x83\x48\x83\x8B"
         "\x83\x5F\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
         "\x82\xB5\x82\xBD",
     }},
    {MessageId::MsgHostNotInstalled, Caption::Error, DialogKind::ErrorYesNo, 0, Button::No,
     {
         "Tavik is not installed.\r"
         "Only extract?",
     },
     {
         // "Tavikが正常にインストールされていません\r"
         // "解凍しますか？"
         "Tavik\x82\xAA\x90\xB3\x8F\xED\x82\xC9\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B"
         "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\r"
         "\x89\xF0\x93\x80\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48",
     }},
    {MessageId::MsgNoPluginFolder, Caption::Error, DialogKind::ErrorOk, 0, Button::Ok,
     {
         "Cannot find Plug-In installing folder...\r"
         "Now extracting.",
     },
     {
         // "プラグインをインストールするフォルダが見つかりませんでした\r"
         // "解凍のみ行います"
         "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xF0\x83\x43\x83\x93\x83\x58\x83\x67"
         "\x81\x5B\x83\x8B\x82\xB7\x82\xE9\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xAA\x8C\xA9"
         "\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\r"
         "\x89\xF0\x93\x80\x82\xCC\x82\xDD\x8D\x73\x82\xA2\x82\xDC\x82\xB7",
     }},
    {MessageId::MsgInstallDone, Caption::Title, DialogKind::QuestionYesNo, 0, Button::No,
     {
         "Setup successfully complete.\r"
         "Do you want to run Tavik?",
     },
     {
         // "セットアップは正常に終了しました。\r"
         // "Tavikを起動しますか？"
         "\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x82\xCD\x90\xB3\x8F\xED\x82\xC9"
         "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\r"
         "Tavik\x82\xF0\x8B\x4E\x93\xAE\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48",
     }},
    {MessageId::MsgUninstallFailed, Caption::Error, DialogKind::ErrorOk, 0, Button::Ok,
     {
         "Cannot delete some files.\r"
         "Fail to uninstall",
     },
     {
         // "ファイルを削除できませんでした。\r"
         // "アンインストールは失敗しました"
         "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC"
         "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42\r"
         "\x83\x41\x83\x93\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xCD\x8E\xB8"
         "\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
     }},
    {MessageId::MsgUninstallDone, Caption::Title, DialogKind::InfoOk, 0, Button::Ok,
     {
         "Uninstall successfully complete.",
     },
     {
         // "アンインストールは正常に終了しました。"
         "\x83\x41\x83\x93\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xCD\x90\xB3"
         "\x8F\xED\x82\xC9\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42",
     }},
    {MessageId::MsgFileMissing, Caption::Error, DialogKind::ErrorOk, 1, Button::Ok,
     {
         "File not exists...\r",
         "",
     },
     {
         // "ファイルが見つかりません\r"
         "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
         "\x82\xB9\x82\xF1\r",
         "",
     }},
    {MessageId::MsgFolderFailed, Caption::Error, DialogKind::ErrorOk, 1, Button::Ok,
     {
         "Cannot create folder...\r",
         "",
     },
     {
         // "フォルダを作成できません\r"
         "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC"
         "\x82\xB9\x82\xF1\r",
         "",
     }},
    {MessageId::MsgCopyFailed, Caption::Error, DialogKind::ErrorOk, 1, Button::Ok,
     {
         "Fail to copy file...\r",
         "",
     },
     {
         // "ファイルコピーに失敗しました\r"
         "\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x52\x83\x73\x81\x5B\x82\xC9\x8E\xB8\x94\x73"
         "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\r",
         "",
     }},
    {MessageId::MsgConfirmInstall, Caption::Title, DialogKind::QuestionYesNoCancel, 1, Button::Yes,
     {
         "Start to install the \"",
         "\"\r"
         "Do you wish to do it?\r"
         "If you want to ONLY extract, then push \"No\".",
     },
     {
         "\"",
         // "\"のインストールをはじめます。\r"
         // "よろしいですか?\r"
         // "「いいえ」を押すと解凍のみ行います"
         "\"\x82\xCC\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xF0\x82\xCD\x82\xB6"
         "\x82\xDF\x82\xDC\x82\xB7\x81\x42\r"
         "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9?\r"
         "\x81\x75\x82\xA2\x82\xA2\x82\xA6\x81\x76\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x89\xF0"
         "\x93\x80\x82\xCC\x82\xDD\x8D\x73\x82\xA2\x82\xDC\x82\xB7",
     }},
    {MessageId::MsgAlreadyInstalled, Caption::Title, DialogKind::InfoOk, 1, Button::Ok,
     {
         "\"",
         "\" is already exists.\r"
         "Update this!",
     },
     {
         // "既に\""
         "\x8A\xF9\x82\xC9\"",
         // "\"がインストールされています\r"
         // "これをアップデートします"
         "\"\x82\xAA\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xB3\x82\xEA\x82\xC4"
         "\x82\xA2\x82\xDC\x82\xB7\r"
         "\x82\xB1\x82\xEA\x82\xF0\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5B\x83\x67\x82\xB5"
         "\x82\xDC\x82\xB7",
     }},
    {MessageId::MsgChooseFolder, Caption::Title, DialogKind::QuestionYesNo, 2, Button::Yes,
     {
         "Are you ready to install under the Tavik\\PlugIns folder?\r"
         "\"Yes\" ... under the Tavik.exe installed folder - ",
         "\r"
         "\"No\" ... under the Data folder - ",
         "",
     },
     {
         // "プラグインをTavikのPlugInsフォルダにインストールしてよろしいですか？\r"
         // "「はい」→Tavikフォルダ下のPlugInsフォルダ - "
         "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xF0Tavik\x82\xCCPlugIns\x83\x74\x83\x48"
         "\x83\x8B\x83\x5F\x82\xC9\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xB5"
         "\x82\xC4\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81\x48\r"
         "\x81\x75\x82\xCD\x82\xA2\x81\x76\x81\xA8Tavik\x83\x74\x83\x48\x83\x8B\x83\x5F\x89\xBA"
         "\x82\xCCPlugIns\x83\x74\x83\x48\x83\x8B\x83\x5F - ",
         // "「いいえ」→データフォルダ下のPlugInsフォルダ - "
         "\r"
         "\x81\x75\x82\xA2\x82\xA2\x82\xA6\x81\x76\x81\xA8\x83\x66\x81\x5B\x83\x5E\x83\x74"
         "\x83\x48\x83\x8B\x83\x5F\x89\xBA\x82\xCCPlugIns\x83\x74\x83\x48\x83\x8B\x83\x5F - ",
         "",
     }},
    {MessageId::MsgConfirmUninstall, Caption::Title, DialogKind::QuestionYesNoDefaultNo, 1, Button::Yes,
     {
         "Start to uninstall the \"",
         "\"\r"
         "OK?",
     },
     {
         "\"",
         // "\"をアンインストールします。\r"
         // "よろしいですか?"
         "\"\x82\xF0\x83\x41\x83\x93\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\x82\xB5"
         "\x82\xDC\x82\xB7\x81\x42\r"
         "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9?",
     }},
    {MessageId::MsgStartWithName, Caption::Title, DialogKind::InfoOk, 1, Button::Ok,
     {
         "Start setup.exe with the name of the plug-in to set up:\r"
         "setup.exe NAME\r",
         "",
     },
     {
         // "セットアップするプラグインの名前を付けて、setup.exeを起動してください。\r"
         // "setup.exe 名前\r"
         "\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x82\xB7\x82\xE9\x83\x76"
         "\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xCC\x96\xBC\x91\x4F\x82\xF0\x95\x74"
         "\x82\xAF\x82\xC4\x81\x41setup.exe\x82\xF0\x8B\x4E\x93\xAE\x82\xB5\x82\xC4"
         "\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\r"
         "setup.exe \x96\xBC\x91\x4F\r",
         "",
     }},
    {MessageId::MsgFolderNotNamable, Caption::Error, DialogKind::ErrorOk, 1, Button::Ok,
     {
         "Cannot use this folder: its name has letters this Windows cannot pass on...\r",
         "",
     },
     {
         // "このフォルダは使えません（名前にこのWindowsで扱えない文字があります）\r"
         "\x82\xB1\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCD\x8E\x67\x82\xA6"
         "\x82\xDC\x82\xB9\x82\xF1\x81\x69\x96\xBC\x91\x4F\x82\xC9\x82\xB1\x82\xCC"
         "Windows\x82\xC5\x88\xB5\x82\xA6\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xAA"
         "\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81\x6A\r",
         "",
     }},
    {MessageId::MsgExtractFirst, Caption::Title, DialogKind::InfoOk, 0, Button::Ok,
     {
         "The plug-in's files are not beside setup.exe.\r"
         "Extract all the files of the package to one folder first"
         " (in Explorer: \"Extract All\"),\r"
         "then start setup.exe in that folder again.",
     },
     {
         // "setup.exeと同じフォルダにプラグインのファイルがありません。\r"
         // "パッケージのファイルをすべて一つのフォルダに展開してから（エクスプローラーでは「すべて展開」）、\r"
         // "そのフォルダのsetup.exeをもう一度起動してください。"
         "setup.exe\x82\xC6\x93\xAF\x82\xB6\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xC9"
         "\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B"
         "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\r"
         "\x83\x70\x83\x62\x83\x50\x81\x5B\x83\x57\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B"
         "\x82\xF0\x82\xB7\x82\xD7\x82\xC4\x88\xEA\x82\xC2\x82\xCC\x83\x74\x83\x48\x83\x8B"
         "\x83\x5F\x82\xC9\x93\x57\x8A\x4A\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x81\x69\x83\x47"
         "\x83\x4E\x83\x58\x83\x76\x83\x8D\x81\x5B\x83\x89\x81\x5B\x82\xC5\x82\xCD\x81\x75"
         "\x82\xB7\x82\xD7\x82\xC4\x93\x57\x8A\x4A\x81\x76\x81\x6A\x81\x41\r"
         "\x82\xBB\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCCsetup.exe\x82\xF0"
         "\x82\xE0\x82\xA4\x88\xEA\x93\x78\x8B\x4E\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
         "\x82\xB3\x82\xA2\x81\x42",
     }},
    {MessageId::MsgSetupRunning, Caption::Error, DialogKind::ErrorOk, 0, Button::Ok,
     {
         "Another plug-in setup is running...\r"
         "Try again when it has ended.",
     },
     {
         // "ほかのプラグインのセットアップが実行中です。\r"
         // "終了してから、もう一度お試しください。"
         "\x82\xD9\x82\xA9\x82\xCC\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\x82\xCC\x83\x5A"
         "\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76\x82\xAA\x8E\xC0\x8D\x73\x92\x86\x82\xC5"
         "\x82\xB7\x81\x42\r"
         "\x8F\x49\x97\xB9\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x81\x41\x82\xE0\x82\xA4\x88\xEA"
         "\x93\x78\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
     }},
};
// clang-format on

constexpr bool catalogueFollowsIds() {
    // Runs to the catalogue's own length and not to kMessageCount, so a missing last row does not
    // show here; the size check after it finds that.
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        // The row's position must equal the id's number, because buildMessage and unattendedAnswer
        // index by the id without a search. With the first two rows swapped, i = 0 would meet
        // MsgHostRunning, whose number is 1, and the result is false.
        if (kCatalogue[i].id != static_cast<MessageId>(i)) return false;
    }
    return true;
}
// A row for every message and none more: an id added without its texts does
// not compile.
static_assert(catalogueFollowsIds());
// Catches an id appended to SETUP_MESSAGES without a row: the 20 rows would still follow their
// ids, but the count would be 21. It also lets the loops below run to kMessageCount over
// kCatalogue without leaving it.
static_assert(std::size(kCatalogue) == kMessageCount);

// The catalogue as the program holds it, packed from kCatalogue when it
// compiles: every fixed text, ended by a zero, in one array of bytes, and the
// rows as offsets into it. kCatalogue itself is used at compile time only, so
// setup.exe holds no pointer per text (cmake/README-size.md).
struct PackedRow {
    // The enums are kept as bare bytes and cast back when read. Their numbers must stay at 255 or
    // below, since the cast into the byte would cut a larger one without a word.
    std::uint8_t caption;  // a Caption
    std::uint8_t kind;     // a DialogKind
    std::uint8_t valueCount;
    std::uint8_t unattended;                 // a Button
    // Offsets of the zero-ended texts in PackedCatalogue::bytes. Entries past valueCount stay 0,
    // which is also the offset of the very first text and so no sign of "no text": a reader must
    // stop at valueCount.
    std::uint16_t texts[2][kMaxValues + 1];  // [0] English, [1] Japanese
};

// Bytes has to be known before the array can be declared, so the texts are walked twice:
// packedBytes measures them, then kPacked copies them into an array of just that size.
template <std::size_t Bytes>
struct PackedCatalogue {
    PackedRow rows[kMessageCount];
    char bytes[Bytes];
};

// Calls visit(row, language, piece, text) for every fixed text a message uses.
template <typename Visit>
constexpr void forEachText(Visit visit) {
    // The one walk that both measuring and copying use, so the two cannot disagree on which texts
    // count. A text skipped or added here changes the array's size and its contents together.
    for (std::size_t row = 0; row < kMessageCount; ++row) {
        // The bound is inclusive because the values stand between the fixed texts: MsgChooseFolder
        // with 2 values has pieces 0, 1 and 2, so six visits over both languages, while MsgAbort
        // has two.
        for (std::size_t piece = 0; piece <= kCatalogue[row].valueCount; ++piece) {
            // The language numbers 0 and 1 given here become the first index of PackedRow::texts,
            // and buildMessage picks by the same numbers.
            visit(row, 0, piece, kCatalogue[row].english[piece]);
            visit(row, 1, piece, kCatalogue[row].japanese[piece]);
        }
    }
}

// The exact length of the packed array. MsgAbort, for one, adds 17 + 1 bytes for its English text
// and 24 + 1 for its Japanese one, 43 in all.
constexpr std::size_t packedBytes() {
    std::size_t total = 0;
    forEachText([&](std::size_t, std::size_t, std::size_t, const char* text) {
        // The added one is the ending zero, so an empty text still takes a byte. Length up to the
        // first zero is right for the Japanese texts too, as no Shift_JIS character contains a
        // zero byte.
        total += std::char_traits<char>::length(text) + 1;
    });
    return total;
}

// A lambda called on the spot, so that loops can fill the constant while it is still being
// compiled. A write past either array would be a compile error here, not a fault at run time.
constexpr auto kPacked = [] {
    // The empty braces set everything to zero, including the offsets that no visit fills in.
    PackedCatalogue<packedBytes()> packed{};
    for (std::size_t row = 0; row < kMessageCount; ++row) {
        packed.rows[row].caption = static_cast<std::uint8_t>(kCatalogue[row].caption);
        packed.rows[row].kind = static_cast<std::uint8_t>(kCatalogue[row].kind);
        packed.rows[row].valueCount = static_cast<std::uint8_t>(kCatalogue[row].valueCount);
        packed.rows[row].unattended = static_cast<std::uint8_t>(kCatalogue[row].unattended);
    }
    // The next free byte of the array, and so the offset of the text about to be copied. After the
    // last text it equals packedBytes().
    std::size_t end = 0;
    forEachText([&](std::size_t row, std::size_t language, std::size_t piece, const char* text) {
        // Must come before the copy, which moves end along. In the first row the English text gets
        // offset 0 and the Japanese one 18; the English text of the second row then starts at 43.
        packed.rows[row].texts[language][piece] = static_cast<std::uint16_t>(end);
        while (*text != '\0') packed.bytes[end++] = *text++;
        // Ends the text for readers that get only its offset. For an empty text this is the only
        // byte, so its offset points straight at a zero, which is how buildMessage recognises it.
        packed.bytes[end++] = '\0';
    });
    return packed;
}();
// The cast to 16 bits in kPacked drops higher bits silently: offset 65536 would become 0 and show
// the first text of the catalogue instead.
static_assert(packedBytes() <= 0xFFFF, "every offset fits its 16 bits");

}  // namespace

// The whole trimmed name must match, so " JPN " is Japanese, while "Japanese" and an empty name
// are not and lead to the English texts.
bool isJapaneseLanguage(const std::string& abbreviation) {
    return asciiLowerCase(trim(abbreviation)) == "jpn";
}

// Works in two passes over the row: the first counts the pieces, the second fills them in,
// alternating fixed text and value. The id is used as an index unchecked, so it must be one of the
// enumerators.
Message buildMessage(MessageId id, bool isJapanese, std::span<const std::string> values) {
    const PackedRow& row = kPacked.rows[static_cast<std::size_t>(id)];
    const std::uint16_t* offsets = row.texts[isJapanese ? 1 : 0];
    // Applies to the fixed texts only. The values are tagged Ansi even within a Japanese message,
    // so one message can mix both code pages and its pieces cannot simply be joined as bytes.
    const TextCodePage fixedCodePage = isJapanese ? TextCodePage::Japanese : TextCodePage::Ansi;

    // Made in place, and the pieces placed into a list of their final length
    // (cmake/README-size.md).
    std::size_t pieces = row.valueCount;
    // Each comparison adds 1 for a fixed text that is not empty, on top of one piece per value.
    // MsgConfirmInstall gives 1 + 2 = 3 pieces; MsgFileMissing, whose second text is empty, gives
    // 1 + 1 = 2.
    for (std::size_t i = 0; i <= row.valueCount; ++i) pieces += kPacked.bytes[offsets[i]] != '\0';
    // The list is created at its final length with default pieces, so the loop below assigns by
    // index and must fill every one of them.
    Message message{static_cast<Caption>(row.caption) == Caption::Error ? "Error" : kSetupTitle,
                    static_cast<DialogKind>(row.kind), std::vector<TextPiece>(pieces)};
    std::size_t next = 0;
    for (std::size_t i = 0; i <= row.valueCount; ++i) {
        const char* fixed = kPacked.bytes + offsets[i];
        // The same test as in the count above; if the two differed, next would run past the list
        // or leave blank pieces at its end.
        if (*fixed != '\0') message.text[next++] = {fixed, fixedCodePage};
        // The last round has a fixed text but no value after it.
        if (i < row.valueCount) {
            // A value missing from the caller's list becomes an empty piece and not a skipped one,
            // since the count included it. The same holds for a value that is itself empty, unlike
            // an empty fixed text.
            message.text[next++] = {i < values.size() ? std::string_view(values[i]) : "",
                                    TextCodePage::Ansi};
        }
    }
    return message;
}

// The answer comes from the row alone and need not match the box's default button:
// MsgConfirmUninstall is shown as QuestionYesNoDefaultNo, yet answers Yes here.
Button unattendedAnswer(MessageId id) {
    return static_cast<Button>(kPacked.rows[static_cast<std::size_t>(id)].unattended);
}

Button Dialogs::showValues(MessageId id, std::span<const std::string> values) const {
    // Decided before anything is built, so an unattended run neither reads the values nor calls
    // the platform.
    if (unattended) return unattendedAnswer(id);
    // Its pieces view the strings that show() holds in its own array, which live until this call
    // returns; the message must therefore not be kept beyond it.
    const Message message = buildMessage(id, isJapanese, values);
    return platform.messageBox(message.text, message.caption, message.kind);
}

}  // namespace setup
