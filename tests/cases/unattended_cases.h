// Cases of the command line's switches: how a command line is taken apart
// into the base name, the mode, the unattended switch and the log file.
// Plain rows for the unit tests and for whoever starts the real program with
// the same command lines.
#pragma once

#include <optional>
#include <string>

namespace setup::cases {

struct SwitchCase {
    const char* what;
    const char* arguments;  // after the program's own name
    const char* baseName;
    const char* runMode;
    bool unattended;
    std::optional<std::string> logPath;
};

// clang-format off
inline const SwitchCase kSwitchCases[] = {
    {"no switch", "myplugin", "myplugin", "", false, std::nullopt},
    {"uninstall, no switch", "myplugin u", "myplugin", "u", false, std::nullopt},
    {"quiet after the name", "myplugin /quiet", "myplugin", "", true, std::nullopt},
    {"quiet uninstall", "myplugin u /quiet", "myplugin", "u", true, std::nullopt},
    {"quiet between name and u", "myplugin /quiet u", "myplugin", "u", true, std::nullopt},
    {"quiet first", "/quiet myplugin u", "myplugin", "u", true, std::nullopt},
    {"quiet alone: the double-click rule", "/quiet", "", "", true, std::nullopt},
    {"upper case", "myplugin /QUIET", "myplugin", "", true, std::nullopt},
    {"mixed case", "myplugin /QuIeT", "myplugin", "", true, std::nullopt},
    {"NSIS spelling", "myplugin /S", "myplugin", "", true, std::nullopt},
    {"NSIS spelling, lower case", "myplugin /s", "myplugin", "", true, std::nullopt},
    {"Inno Setup spelling", "myplugin /VERYSILENT", "myplugin", "", true, std::nullopt},
    {"Inno Setup spelling, lower case", "/verysilent myplugin", "myplugin", "", true, std::nullopt},
    {"quoted switch", "myplugin \"/quiet\"", "myplugin", "", true, std::nullopt},
    {"log with a file", "myplugin /log C:\\setup.log", "myplugin", "", false,
     std::string("C:\\setup.log")},
    {"log with a quoted file", "myplugin u /quiet /LOG \"C:\\my logs\\a.log\"", "myplugin", "u",
     true, std::string("C:\\my logs\\a.log")},
    {"log first", "/log a.log /quiet myplugin", "myplugin", "", true, std::string("a.log")},
    {"log without its file", "myplugin /log", "myplugin", "", false, std::nullopt},
    {"an unknown switch first is no base name", "/x", "", "", false, std::nullopt},
    {"an unknown switch first, then the name", "/x myplugin", "myplugin", "", false,
     std::nullopt},
    {"a slash alone first", "/ myplugin", "myplugin", "", false, std::nullopt},
    {"an unknown switch after the name installs as before", "myplugin /x u", "myplugin", "/x",
     false, std::nullopt},
    {"-quiet is no switch", "myplugin -quiet", "myplugin", "-quiet", false, std::nullopt},
    {"/quieter is no switch", "myplugin /quieter", "myplugin", "/quieter", false, std::nullopt},
    {"a base name with a blank", "\"my plugin\" /S", "my plugin", "", true, std::nullopt},
    {"U stays an install", "myplugin U /quiet", "myplugin", "U", true, std::nullopt},
};
// clang-format on

}  // namespace setup::cases
