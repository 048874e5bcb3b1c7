// The program's message catalogue: the language choice, the box shapes and
// every text the program shows, in English and in Japanese.
//
// Callers name a message by its id and hand over the values to insert; they
// never compose text. The English texts and every inserted value are ANSI
// bytes; the Japanese fixed texts are Shift_JIS (code page 932) bytes, tagged
// as such piece by piece. Values are inserted as they are, without escaping.
// Nothing here decides when a message is shown or what a button means.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/platform_services.h"

namespace setup {

// Every message of the program, in the order of the catalogue's rows: the
// list stands here once, and the ids, their count and their names come from it.
#define SETUP_MESSAGES(X)                                                                      \
    X(MsgAbort)                                                                                \
    X(MsgHostRunning)                                                                          \
    X(MsgHostWontQuit)                                                                         \
    X(MsgDesktopFolderFailed)                                                                  \
    X(MsgHostNotInstalled)                                                                     \
    X(MsgNoPluginFolder)                                                                       \
    X(MsgInstallDone)                                                                          \
    X(MsgUninstallFailed)                                                                      \
    X(MsgUninstallDone)                                                                        \
    X(MsgFileMissing)      /* value: the file entry as listed */                               \
    X(MsgFolderFailed)     /* value: the folder whose creation failed */                       \
    X(MsgCopyFailed)       /* value: the destination folder followed by the entry */           \
    X(MsgConfirmInstall)   /* value: the plug-in's name */                                     \
    X(MsgAlreadyInstalled) /* value: the plug-in's name */                                     \
    X(MsgChooseFolder)     /* values: the host plug-in folder, the data plug-in folder */      \
    X(MsgConfirmUninstall) /* value: the plug-in's name */                                     \
    X(MsgStartWithName)    /* value: lines naming the plug-ins beside the program, or empty */ \
    X(MsgFolderNotNamable) /* value: the folder, with ? for what cannot be shown */            \
    X(MsgExtractFirst)                                                                         \
    X(MsgSetupRunning)

enum class MessageId : unsigned char {
#define SETUP_MESSAGE_ID(name) name,
    SETUP_MESSAGES(SETUP_MESSAGE_ID)
#undef SETUP_MESSAGE_ID
};

#define SETUP_MESSAGE_NAME(name) #name,
inline constexpr const char* kMessageNames[] = {SETUP_MESSAGES(SETUP_MESSAGE_NAME)};
#undef SETUP_MESSAGE_NAME

// How many messages there are; the ids are 0 to kMessageCount - 1.
inline constexpr std::size_t kMessageCount = std::size(kMessageNames);

// The id's name as the source spells it ("MsgAbort"), for tests and reports.
constexpr const char* messageName(MessageId id) {
    return kMessageNames[static_cast<std::size_t>(id)];
}

// The caption of every box whose caption is not "Error".
inline constexpr char kSetupTitle[] = "Tavik Plug-In Setup";

// A message ready to show: the text is the pieces joined in order. The
// pieces are views of the catalogue and of the values the message was built
// with, which must outlive it.
struct Message {
    std::string caption;
    DialogKind kind = DialogKind::ErrorOk;
    std::vector<TextPiece> text;
};

// True when the abbreviated language name, trimmed of bytes 0 to 32 and with
// A to Z lowered (nothing else), is "jpn".
bool isJapaneseLanguage(const std::string& abbreviation);

// The message of the catalogue for the id in the chosen language, with the
// values inserted unchanged in order. Missing values count as empty; extra
// values are ignored.
Message buildMessage(MessageId id, bool isJapanese, std::span<const std::string> values);

// The answer an unattended run takes for the message in place of its box.
Button unattendedAnswer(MessageId id);

// The boxes of a run: the platform that shows them, the language they
// speak, and whether the run is unattended. A small value handed to every
// part that talks to the user.
struct Dialogs {
    PlatformServices& platform;
    bool isJapanese = false;
    // Nobody at the screen: no box is shown, each takes its unattended answer.
    bool unattended = false;

    // Builds the message for the id with the values and shows it without
    // owner window; returns the button pressed (None when the box could not
    // be shown), or the unattended answer without a box. Ids with fewer
    // values than given ignore the rest; ids with more take the missing ones
    // as empty.
    template <typename... Values>
    Button show(MessageId id, const Values&... values) const {
        const std::array<std::string, sizeof...(Values)> texts = {std::string(values)...};
        return showValues(id, texts);
    }

private:
    Button showValues(MessageId id, std::span<const std::string> values) const;
};

}  // namespace setup
