// The real setup.exe for a Japanese user on a system whose ANSI code page is
// Western (1252): its Shift_JIS texts must still show as Japanese. Run by
// ctest with LC_MESSAGES Japanese and LC_CTYPE Western, which Wine turns into
// the user language JPN and the ANSI code page 1252.
#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace setup::platform_tests {
namespace {

struct FoundBox {
    DWORD processId = 0;
    HWND box = nullptr;
};

BOOL CALLBACK findBoxOf(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<FoundBox*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == found->processId && std::string(className) == "#32770" &&
        IsWindowVisible(window)) {
        found->box = window;
        return FALSE;
    }
    return TRUE;
}

TEST(MixedLocale, AbortBoxShowsJapaneseOnAWesternCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    ASSERT_EQ(win32Platform().userLanguage(), "JPN");
    const std::string program = setupProgramPath();
    ASSERT_FALSE(program.empty()) << "TAVIK_SETUP_EXE is not set";

    ScratchFolder folder;
    ASSERT_TRUE(CopyFileA(program.c_str(), (folder / "setup.exe").c_str(), FALSE));
    // Name but no UninstallKey: the program shows MsgAbort and ends.
    ASSERT_TRUE(writeBytes(folder / "plugin.inf", "[General]\r\nName=Plug\r\n"));

    std::string commandLine = "\"" + (folder / "setup.exe") + "\" plugin";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.path().c_str(), &startup, &process));

    FoundBox found{process.dwProcessId, nullptr};
    for (int tries = 0; tries < 1500 && found.box == nullptr; ++tries) {
        EnumWindows(findBoxOf, reinterpret_cast<LPARAM>(&found));
        if (found.box == nullptr) Sleep(10);
    }
    ASSERT_NE(found.box, nullptr) << "no message box came";
    wchar_t text[256] = {};
    wchar_t caption[256] = {};
    GetDlgItemTextW(found.box, 0xFFFF, text, 256);
    GetWindowTextW(found.box, caption, 256);
    // セットアップを中止します
    EXPECT_EQ(std::wstring(text),
              L"\u30BB\u30C3\u30C8\u30A2\u30C3\u30D7\u3092\u4E2D\u6B62\u3057\u307E\u3059");
    EXPECT_EQ(std::wstring(caption), L"Tavik Plug-In Setup");
    PostMessageW(found.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(found.box, IDOK)));

    ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace setup::platform_tests
