// The setup program's own command-line splitting.
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// One command line and the tokens it should split into, the program's own path included as the
// first.
struct Row {
    std::string commandLine;
    std::vector<std::string> tokens;
};

// Quotes only decide whether a blank separates, and are dropped wherever they stand, so My"
// "Plugin is one token. An empty quoted pair alone gives no token: after setup.exe, ""
// """"myplugin u leaves just myplugin and u. The row built with length 13 keeps its zero byte and
// the b behind it, and shows that splitting stops at the zero.
TEST(CommandLine, SplitsByTheProgramsOwnRules) {
    const Row rows[] = {
        {"", {}},
        {"   ", {}},
        {"setup.exe", {"setup.exe"}},
        {"\"C:\\Program Files\\Tavik\\setup.exe\"", {"C:\\Program Files\\Tavik\\setup.exe"}},
        {"setup.exe myplugin", {"setup.exe", "myplugin"}},
        {"setup.exe \"My Plugin\"", {"setup.exe", "My Plugin"}},
        {"setup.exe My\" \"Plugin", {"setup.exe", "My Plugin"}},
        {"setup.exe \"\"myplugin", {"setup.exe", "myplugin"}},
        {"setup.exe \"\" \"\"\"\"myplugin u", {"setup.exe", "myplugin", "u"}},
        {"\tsetup.exe\tmyplugin\t\tu\t", {"setup.exe", "myplugin", "u"}},
        {"setup.exe\r\nmyplugin", {"setup.exe", "myplugin"}},
        {"setup.exe \"unterminated arg", {"setup.exe", "unterminated arg"}},
        {std::string("setup.exe a\0b", 13), {"setup.exe", "a"}},
        // The command the uninstall entry holds.
        {"\"C:\\Tavik\\setup.exe\" \"my plugin\" u", {"C:\\Tavik\\setup.exe", "my plugin", "u"}},
        // Shift_JIS bytes above 127 are no separators.
        {"setup.exe \x95\x5C\x83\x5C", {"setup.exe", "\x95\x5C\x83\x5C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command line [" + row.commandLine + "]");
        EXPECT_EQ(splitCommandLine(row.commandLine), row.tokens);
    }
}

TEST(CommandLine, MissingArgumentsAreEmpty) {
    const std::vector<std::string> tokens = splitCommandLine("setup.exe only");
    EXPECT_EQ(argument(tokens, 0), "setup.exe");
    EXPECT_EQ(argument(tokens, 1), "only");
    EXPECT_EQ(argument(tokens, 2), "");
    // An empty list must be as harmless as a short one, so callers need not check the count first.
    EXPECT_EQ(argument({}, 1), "");
}

}  // namespace
}  // namespace setup
