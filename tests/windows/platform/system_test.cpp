// The locale, process and shell operations of the Win32 platform under Wine.
// The WesternUser tests run under LC_ALL=C.UTF-8 (code page 1252, English),
// the JapaneseUser ones under LC_ALL=ja_JP.UTF-8 (code page 932, Japanese);
// ctest starts one entry for each.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/text_rules.h"
#include "files/file_operations.h"
#include "scratch.h"
#include "support/code_pages.h"

namespace setup::platform_tests {
namespace {

// Every byte's lead-byte answer from the real platform equals the table's.
void expectLeadBytesLike(const LeadByteTest& table) {
    PlatformServices& platform = win32Platform();
    for (unsigned byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
        EXPECT_EQ(platform.isLeadByte(static_cast<unsigned char>(byte)),
                  table.isLeadByte(static_cast<unsigned char>(byte)));
    }
}

struct PathRow {
    std::string path;
    std::string folder;
    std::string fileName;
};

void expectPathParts(const std::vector<PathRow>& rows) {
    PlatformServices& platform = win32Platform();
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(folderPart(row.path, platform), row.folder);
        EXPECT_EQ(fileNamePart(row.path, platform), row.fileName);
    }
}

TEST(WesternUser, EnglishLanguageSingleByteCodePageAndLocaleLowerCase) {
    ASSERT_EQ(GetACP(), 1252u);
    PlatformServices& platform = win32Platform();
    EXPECT_EQ(platform.userLanguage(), "ENU");
    expectLeadBytesLike(kWesternCodePage);
    // In code page 1252 every 0x5C byte is a delimiter.
    expectPathParts({{"C:\\a\\\x95\x5cx.dll", "C:\\a\\\x95\x5c", "x.dll"}});
    EXPECT_EQ(platform.lowerCase("ReadMe.TXT \xC4\xD6"), "readme.txt \xE4\xF6");
    EXPECT_EQ(platform.lowerCase(""), "");
}

TEST(JapaneseUser, JapaneseLanguageShiftJisLeadBytesAndDelimiters) {
    ASSERT_EQ(GetACP(), 932u);
    PlatformServices& platform = win32Platform();
    EXPECT_EQ(platform.userLanguage(), "JPN");
    expectLeadBytesLike(kJapaneseCodePage);
    // 表 is 0x95 0x5C: its second byte is no delimiter.
    expectPathParts({
        {"C:\\a\\\x95\x5cx.dll", "C:\\a\\", "\x95\x5cx.dll"},
        {"C:\\Tavik\\\x95\x5c\\file.dll", "C:\\Tavik\\\x95\x5c\\", "file.dll"},
        {"C:\\\x95\x5c", "C:\\", "\x95\x5c"},
    });
    EXPECT_EQ(platform.lowerCase("ReadMe\x95\x5c.TXT"), "readme\x95\x5c.txt");
    EXPECT_EQ(platform.fullPath("C:\\a\\\x95\x5c\\..\\x.dll"), "C:\\a\\x.dll");
    EXPECT_EQ(platform.fullPath("C:\\a\\\x95\x5c\\.\\x.dll"), "C:\\a\\\x95\x5c\\x.dll");
}

TEST(Process, OwnPathNamesThisProgramAndCommandLineIsTheRawOne) {
    PlatformServices& platform = win32Platform();
    const std::string own = platform.ownPath();
    EXPECT_EQ(asciiLowerCase(fileNamePart(own, platform)), "platform_tests.exe") << own;
    EXPECT_TRUE(fileExists(platform, own)) << own;
    const std::string line = platform.commandLine();
    EXPECT_NE(asciiLowerCase(line).find("platform_tests"), std::string::npos) << line;
}

// The setup lock is one for the machine: while anyone holds the name (here
// a handle of the test's own, as another process would) every claim is
// false; once it lets go the platform's claim holds it, its later claims
// hold it still, and to anyone else the name is taken.
TEST(SetupLock, IsHeldByOneAtATime) {
    HANDLE other = CreateMutexA(nullptr, FALSE, kSetupLockName);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "held by another run";
    PlatformServices& platform = win32Platform();
    EXPECT_EQ(platform.claimSetupLock(), std::optional<bool>(false));
    CloseHandle(other);
    EXPECT_EQ(platform.claimSetupLock(), std::optional<bool>(true));
    EXPECT_EQ(platform.claimSetupLock(), std::optional<bool>(true));
    HANDLE seen = CreateMutexA(nullptr, FALSE, kSetupLockName);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    if (seen) CloseHandle(seen);
}

TEST(Process, PauseWaitsAboutTheTimeAsked) {
    PlatformServices& platform = win32Platform();
    LARGE_INTEGER frequency;
    LARGE_INTEGER before;
    LARGE_INTEGER after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    platform.pause(150);
    QueryPerformanceCounter(&after);
    const double milliseconds =
        1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) / frequency.QuadPart;
    EXPECT_GE(milliseconds, 140.0);
    EXPECT_LT(milliseconds, 2000.0);
}

// Runs this program with the arguments and gives its exit code, or -1.
long runSelf(const std::string& arguments) {
    const std::string own = win32Platform().ownPath();
    std::string line = "\"" + own + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(own.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

TEST(Process, EndProcessEndsWithTheCodeAndDoesNotReturn) {
    for (long code : {0L, 42L}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(runSelf("--end-process-with " + std::to_string(code)), code);
    }
}

// dll_probe.dll lies beside this program: found there when the application
// folder is searched explicitly, but not by a plain LoadLibraryA once the
// search is limited to System32.
TEST(Process, OnceLimitedDllsLoadOnlyFromSystem32) {
    loadDllsFromSystem32Only();
    ASSERT_EQ(GetModuleHandleA("dll_probe.dll"), nullptr);
    HMODULE plain = LoadLibraryA("dll_probe.dll");
    EXPECT_EQ(plain, nullptr);
    if (plain != nullptr) FreeLibrary(plain);
    HMODULE fromProgramFolder =
        LoadLibraryExA("dll_probe.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    EXPECT_NE(fromProgramFolder, nullptr);
    if (fromProgramFolder != nullptr) FreeLibrary(fromProgramFolder);
    HMODULE system = LoadLibraryA("version.dll");
    EXPECT_NE(system, nullptr);
    if (system != nullptr) FreeLibrary(system);
}

// shell_open_probe.exe, started by the shell, writes its own path plus
// ".ran", and the name of the program that started it plus ".parent", and
// ends. Through the desktop's shell, that program is the desktop's own
// (explorer.exe), which runs as the desktop's user; directly, this one.
// Wine has a desktop shell whose ShellExecute works: it takes that way.
TEST(Shell, OpenStartsTheProgramItNames) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    ASSERT_TRUE(platform.createFolder(scratch / "with space"));
    const std::string probe = scratch / "with space\\probe.exe";
    ASSERT_TRUE(platform.copyFile(programFolder() + "shell_open_probe.exe", probe));
    const OpenWay way = platform.shellOpen(probe);
    std::printf("shellOpen went %s\n", way == OpenWay::DesktopShell ? "through the desktop shell"
                                       : way == OpenWay::Direct     ? "directly"
                                                                    : "nowhere");
    EXPECT_NE(way, OpenWay::NotOpened);
    DWORD start = GetTickCount();
    while (!platform.attributes(probe + ".ran") && GetTickCount() - start < 20000) Sleep(50);
    EXPECT_EQ(readBytes(probe + ".ran"), probe);
    const std::string starter = asciiLowerCase(readBytes(probe + ".parent"));
    if (way == OpenWay::DesktopShell) {
        EXPECT_EQ(starter, "explorer.exe");
    }
    if (way == OpenWay::Direct) {
        EXPECT_EQ(starter, "platform_tests.exe");
    }
    EXPECT_EQ(way, OpenWay::DesktopShell) << "Wine 8 has a desktop shell";
    // Let the probe end before the scratch folder goes.
    Sleep(200);
}

}  // namespace
}  // namespace setup::platform_tests
