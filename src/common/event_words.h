// The English words for what a run does, as setup.exe's log writes them and
// setup-check's dry run reports them, so that the two read alike. Words only;
// nothing here writes or decides.
#pragma once

#include "platform/platform_services.h"

namespace setup {

inline constexpr char kWordFileWritten[] = "file written";
inline constexpr char kWordFileDeleted[] = "file deleted";
inline constexpr char kWordFolderCreated[] = "folder created";
inline constexpr char kWordFolderRemoved[] = "folder removed";
inline constexpr char kWordAttributesSet[] = "attributes set";
inline constexpr char kWordRegistryKeyCreated[] = "registry key created";
inline constexpr char kWordRegistryValueWritten[] = "registry value written";
inline constexpr char kWordRegistryKeyDeleted[] = "registry key deleted";
inline constexpr char kWordOpened[] = "opened";

// The icon of a box: "error", "question" or "information".
constexpr const char* iconWord(DialogIcon icon) {
    return icon == DialogIcon::Question      ? "question"
           : icon == DialogIcon::Information ? "information"
                                             : "error";
}

// The button as its box labels it in English: "Yes", "No", "Cancel", "OK";
// "(none)" for no button.
constexpr const char* buttonLabel(Button button) {
    return button == Button::Yes      ? "Yes"
           : button == Button::No     ? "No"
           : button == Button::Cancel ? "Cancel"
           : button == Button::Ok     ? "OK"
                                      : "(none)";
}

}  // namespace setup
