// The window and message-box operations of the Win32 platform under Wine:
// finding a window by class and asking it to close, and message boxes, whose
// text, caption and answer are read and given by a helper thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/text_rules.h"
#include "scratch.h"

namespace setup::platform_tests {
namespace {

// What the test window saw.
struct WindowLog {
    bool closeCommand = false;
    bool destroyed = false;
};

LRESULT CALLBACK logWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = reinterpret_cast<WindowLog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (log != nullptr) {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) log->closeCommand = true;
        if (message == WM_DESTROY) log->destroyed = true;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Under Wine one account owns everything, so the desktop's owner is the
// process's own account exactly when a shell window is there, and that
// owner's Desktop is the process's. (Another account's desktop, which Wine
// cannot make, is shown over the in-memory platform; the account's hive
// under HKEY_USERS by the shared cases.)
TEST(Windows, TheDesktopOwnerIsTheProcessAccountWhenThereIsAShell) {
    PlatformServices& platform = win32Platform();
    const auto owner = platform.desktopOwner();
    ASSERT_TRUE(owner.has_value());
    if (GetShellWindow() == nullptr) {
        EXPECT_EQ(owner->kind, DesktopOwnerKind::NoDesktop);
        EXPECT_EQ(platform.desktopOwnerFolder(), std::nullopt);
    } else {
        EXPECT_EQ(owner->kind, DesktopOwnerKind::ProcessAccount);
        EXPECT_EQ(owner->sid, "");
        const auto folder = platform.desktopOwnerFolder();
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(asciiLowerCase(*folder), asciiLowerCase(platform.desktopFolder().value_or("")));
    }
}

TEST(Windows, FindsAWindowByClassAndAsksItToClose) {
    PlatformServices& platform = win32Platform();
    const std::string className = processUniqueName("TavikPlatformTestsFrame");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = logWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className.c_str();
    ASSERT_NE(RegisterClassA(&windowClass), 0);

    EXPECT_EQ(platform.findWindow(className), std::nullopt);
    WindowLog log;
    HWND window = CreateWindowA(className.c_str(), "any title", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));

    EXPECT_EQ(platform.findWindow(className), reinterpret_cast<WindowHandle>(window));
    platform.askWindowToClose(reinterpret_cast<WindowHandle>(window));
    // Posted, not sent: nothing happens until the owner pumps its messages.
    EXPECT_FALSE(log.closeCommand);
    DWORD start = GetTickCount();
    MSG message;
    while (!log.destroyed && GetTickCount() - start < 5000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
    }
    EXPECT_TRUE(log.closeCommand);
    EXPECT_TRUE(log.destroyed);
    EXPECT_EQ(platform.findWindow(className), std::nullopt);
    UnregisterClassA(className.c_str(), windowClass.hInstance);
}

// Waits for the message box with the caption, records its text and buttons
// and presses a button.
struct BoxAnswer {
    std::wstring caption;
    int button = 0;
    std::wstring seenText;
    bool seen = false;
    std::vector<int> buttons;  // the ids of its buttons, in ascending order
    int defaultButton = 0;     // the id of the button drawn as the default
};

BOOL CALLBACK noteButton(HWND control, LPARAM parameter) {
    auto* answer = reinterpret_cast<BoxAnswer*>(parameter);
    char name[32] = {};
    GetClassNameA(control, name, sizeof name);
    if (std::string(name) != "Button") return TRUE;
    answer->buttons.push_back(GetDlgCtrlID(control));
    if ((GetWindowLongA(control, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
        answer->defaultButton = GetDlgCtrlID(control);
    return TRUE;
}

DWORD WINAPI answerBox(void* parameter) {
    auto* answer = static_cast<BoxAnswer*>(parameter);
    for (int tries = 0; tries < 1000; ++tries) {
        HWND box = FindWindowW(L"#32770", answer->caption.c_str());
        if (box != nullptr) {
            // The text of a message box is the static control with id 0xFFFF.
            wchar_t text[512] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 512);
            answer->seenText = text;
            EnumChildWindows(box, noteButton, reinterpret_cast<LPARAM>(answer));
            std::sort(answer->buttons.begin(), answer->buttons.end());
            answer->seen = true;
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer->button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, answer->button)));
            return 0;
        }
        Sleep(10);
    }
    return 1;
}

struct BoxRow {
    std::vector<TextPiece> pieces;
    std::string caption;
    std::wstring wideCaption;
    DialogKind kind;
    int pressed;
    std::wstring expectedText;
    Button expected;
};

// 表示 in Shift_JIS; 0x5C is the trail byte of 表.
const std::string kShiftJisDisplay = "\x95\x5c\x8e\xa6";

// The caption gets this process's id, so that the helper finds no other box.
BoxAnswer showAndAnswer(const BoxRow& row) {
    const std::string id = " #" + std::to_string(GetCurrentProcessId());
    BoxAnswer answer;
    answer.caption = row.wideCaption + std::wstring(id.begin(), id.end());
    answer.button = row.pressed;
    HANDLE helper = CreateThread(nullptr, 0, answerBox, &answer, 0, nullptr);
    EXPECT_NE(helper, nullptr);
    if (helper == nullptr) return answer;
    Button button = win32Platform().messageBox(row.pieces, row.caption + id, row.kind);
    WaitForSingleObject(helper, 10000);
    CloseHandle(helper);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.seenText, row.expectedText);
    EXPECT_EQ(button, row.expected);
    return answer;
}

// Western user (code page 1252): the Japanese pieces still show as Japanese.
TEST(WesternUser, MessageBoxesJoinPiecesFromTheirCodePagesAndReportTheButton) {
    ASSERT_EQ(GetACP(), 1252u);
    const std::vector<BoxRow> rows = {
        {{{"Install ", TextCodePage::Ansi},
          {kShiftJisDisplay, TextCodePage::Japanese},
          {" \xC4?", TextCodePage::Ansi}},
         "Setup \xC4",
         L"Setup \u00C4",
         DialogKind::QuestionYesNo,
         IDYES,
         L"Install \u8868\u793A \u00C4?",
         Button::Yes},
        {{{"Line one\r\nline two", TextCodePage::Ansi}},
         "Setup",
         L"Setup",
         DialogKind::QuestionYesNoDefaultNo,
         IDNO,
         L"Line one\r\nline two",
         Button::No},
        {{{kShiftJisDisplay, TextCodePage::Japanese}},
         "Setup",
         L"Setup",
         DialogKind::InfoOk,
         IDOK,
         L"\u8868\u793A",
         Button::Ok},
        {{{"Cancelled", TextCodePage::Ansi}},
         "Setup",
         L"Setup",
         DialogKind::QuestionYesNoCancel,
         IDCANCEL,
         L"Cancelled",
         Button::Cancel},
    };
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(row.pieces.front().bytes);
        showAndAnswer(row);
    }
}

// Each kind shows its buttons with the right one drawn as the default.
TEST(WesternUser, EveryDialogKindShowsItsButtonsAndDefault) {
    const struct {
        DialogKind kind;
        std::vector<int> buttons;
        int defaultButton;
        int pressed;
        Button expected;
    } rows[] = {
        {DialogKind::ErrorOk, {IDOK}, IDOK, IDOK, Button::Ok},
        {DialogKind::ErrorYesNo, {IDYES, IDNO}, IDYES, IDNO, Button::No},
        {DialogKind::QuestionYesNo, {IDYES, IDNO}, IDYES, IDYES, Button::Yes},
        {DialogKind::QuestionYesNoCancel, {IDCANCEL, IDYES, IDNO}, IDYES, IDCANCEL, Button::Cancel},
        {DialogKind::QuestionYesNoDefaultNo, {IDYES, IDNO}, IDNO, IDYES, Button::Yes},
        {DialogKind::InfoOk, {IDOK}, IDOK, IDOK, Button::Ok},
    };
    static_assert(std::size(rows) == kDialogKindCount, "one row per kind");
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        const BoxAnswer seen = showAndAnswer({{{"Kind", TextCodePage::Ansi}},
                                              "Kind",
                                              L"Kind",
                                              row.kind,
                                              row.pressed,
                                              L"Kind",
                                              row.expected});
        EXPECT_EQ(seen.buttons, row.buttons);
        EXPECT_EQ(seen.defaultButton, row.defaultButton);
        // The shape every other part of the program reads of the kind says the
        // same (Button values are the dialog's control ids).
        const DialogShape& shape = dialogShape(row.kind);
        std::vector<int> shapeButtons;
        for (const Button button : shape.buttons) {
            if (button != Button::None) shapeButtons.push_back(static_cast<int>(button));
        }
        std::vector<int> seenButtons = seen.buttons;
        std::sort(shapeButtons.begin(), shapeButtons.end());
        std::sort(seenButtons.begin(), seenButtons.end());
        EXPECT_EQ(seenButtons, shapeButtons);
        EXPECT_EQ(seen.defaultButton, static_cast<int>(shape.focus));
    }
}

// Japanese user (code page 932): ANSI pieces and the caption are Shift_JIS too.
TEST(JapaneseUser, MessageBoxesShowAnsiPiecesAsShiftJis) {
    ASSERT_EQ(GetACP(), 932u);
    showAndAnswer({{{"\x83\x76\x83\x89\x83\x4f", TextCodePage::Ansi},
                    {kShiftJisDisplay, TextCodePage::Japanese}},
                   "\x90\xdd\x92\xe8",
                   L"\u8a2d\u5b9a",
                   DialogKind::ErrorOk,
                   IDOK,
                   L"\u30d7\u30e9\u30b0\u8868\u793A",
                   Button::Ok});
}

}  // namespace
}  // namespace setup::platform_tests
