// The one seam between the setup logic and the system.
//
// Each operation makes the Windows calls its contract names and translates
// their result into a value; what to do with it is decided above. Most wrap
// one ANSI call. What the system hands over (full and own paths, the desktop,
// search results, the command line, registry texts) is taken in the W forms
// and named in the ANSI code page (see PlatformServices), messageBox shows
// MessageBoxW, and shellOpen chains the desktop shell's COM calls with
// ShellExecuteA as its fallback and says which way went. The logic above this
// folder never includes <windows.h> and never sees GetLastError. Text is
// bytes in the system's ANSI code page unless a piece says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform_operations.h"

namespace setup {

// Tells whether a byte starts a double-byte character in the ANSI code page.
class LeadByteTest {
public:
    virtual ~LeadByteTest() = default;
    virtual bool isLeadByte(unsigned char byte) const = 0;
};

// Users is HKEY_USERS, whose keys start with a user's SID: the hives of the
// users logged on, the desktop's user's among them.
enum class RegistryRoot { LocalMachine, CurrentUser, Users };

// Which view of the registry a read opens. On 64-bit Windows this 32-bit
// program's own view of HKEY_LOCAL_MACHINE\Software is the 32-bit one
// (Software\WOW6432Node); 32-bit Windows has one view only.
enum class RegistryView {
    Default,  // the view the program's own calls see
    Bits64,   // the 64-bit view (KEY_WOW64_64KEY); the same as Default on 32-bit Windows
};

// Button pressed in a message box; None when the box could not be shown.
enum class Button { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// File attribute bits with the values Windows gives them.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
// A link, junction or mount point: what lies below it may be anywhere.
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// One entry found by a file search.
struct FoundEntry {
    bool isDirectory = false;
    std::uint64_t size = 0;  // in bytes
    // False when the last-write time, in local time, has no DOS form
    // (years before 1980 or after 2107).
    bool hasDosTime = false;
    std::uint16_t dosDate = 0;
    std::uint16_t dosTime = 0;
};

// Which code page a piece of message text is in: the Japanese texts of the
// catalogue are Shift_JIS whatever the system's code page is.
enum class TextCodePage { Ansi, Japanese };

// The bytes stay the caller's, for as long as the call that takes them.
struct TextPiece {
    std::string_view bytes;
    TextCodePage codePage = TextCodePage::Ansi;
};

using WindowHandle = std::uintptr_t;

// The result of a file operation: done, or failed; a failure because another
// process has the file open (sharing or lock violation) says so, since such a
// failure may clear by itself.
struct FileResult {
    bool done = false;
    bool inUse = false;
    // Tells done, so that a caller that needs no more reads as it did
    // when the operations gave bool.
    operator bool() const { return done; }
};

// Which file or folder a path leads to, whatever spelling, link or drive
// letter leads there: the volume's serial number and the index of the file
// on it. Two paths with equal identities name the same file.
struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A registry value as read: its text and whether it is REG_EXPAND_SZ, whose
// %NAME% references are still to be expanded.
struct RegistryText {
    std::string text;
    bool expandable = false;
};

// One value of a registry write: a REG_SZ text, or a REG_DWORD when number
// is given, or, when removed, the value's deletion (a missing value is no
// failure). The text stays the caller's and must outlive the write.
struct RegistryData {
    const char* name;
    std::string_view text;
    std::optional<std::uint32_t> number = std::nullopt;
    bool removed = false;
};

// What a registry key holds directly.
struct RegistryKeyContents {
    std::uint32_t subkeys = 0;
    std::uint32_t values = 0;
};

// The bytes a registry read takes by default (the A form's buffer of 256),
// and a capacity that takes a value of any length.
inline constexpr std::size_t kRegistryTextCapacity = 256;
inline constexpr std::size_t kAnyRegistryTextLength = static_cast<std::size_t>(-1);

// A date in the user's local time.
struct LocalDate {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

// The most characters of a path the A forms of the calls take (MAX_PATH).
inline constexpr std::size_t kLongestPathGiven = 260;

// Which way a shell open went.
enum class OpenWay {
    NotOpened,     // both ways failed
    DesktopShell,  // through the desktop's shell, as its user
    Direct,        // through this process's own shell call
};

// Whose desktop the program runs on, as the system tells it.
enum class DesktopOwnerKind {
    NoDesktop,       // no desktop shell: a service's session, or no one logged on
    ProcessAccount,  // the shell runs as the account this process runs as
    OtherAccount,    // the shell runs as another user (an over-the-shoulder elevation)
};

// SIDs as text ("S-1-5-21-...").
struct DesktopOwner {
    DesktopOwnerKind kind = DesktopOwnerKind::ProcessAccount;
    std::string sid;         // OtherAccount: the shell's user's SID
    std::string accountSid;  // the SID of the account the process runs as
};

// The shape of a message box: its icon, its buttons and the button that has
// the focus first, as kDialogShapes lists them. The platform's form turns it
// into what its system needs.
enum class DialogKind : unsigned char {
    ErrorOk,
    ErrorYesNo,
    QuestionYesNo,
    QuestionYesNoCancel,
    QuestionYesNoDefaultNo,
    InfoOk,
};
inline constexpr std::size_t kDialogKindCount = static_cast<std::size_t>(DialogKind::InfoOk) + 1;

enum class DialogIcon { Error, Question, Information };

struct DialogShape {
    DialogKind kind;
    DialogIcon icon;
    Button buttons[3];  // in order, Button::None after the last
    Button focus;       // the button that has the focus first
};

// One row per kind, in the order of DialogKind.
inline constexpr DialogShape kDialogShapes[] = {
    {DialogKind::ErrorOk, DialogIcon::Error, {Button::Ok}, Button::Ok},
    {DialogKind::ErrorYesNo, DialogIcon::Error, {Button::Yes, Button::No}, Button::Yes},
    {DialogKind::QuestionYesNo, DialogIcon::Question, {Button::Yes, Button::No}, Button::Yes},
    {DialogKind::QuestionYesNoCancel,
     DialogIcon::Question,
     {Button::Yes, Button::No, Button::Cancel},
     Button::Yes},
    {DialogKind::QuestionYesNoDefaultNo,
     DialogIcon::Question,
     {Button::Yes, Button::No},
     Button::No},
    {DialogKind::InfoOk, DialogIcon::Information, {Button::Ok}, Button::Ok},
};

namespace detail {
constexpr bool dialogShapesFollowTheKinds() {
    if (sizeof kDialogShapes / sizeof kDialogShapes[0] != kDialogKindCount) return false;
    for (std::size_t i = 0; i < kDialogKindCount; ++i) {
        if (static_cast<std::size_t>(kDialogShapes[i].kind) != i) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::dialogShapesFollowTheKinds());

constexpr const DialogShape& dialogShape(DialogKind kind) {
    return kDialogShapes[static_cast<std::size_t>(kind)];
}

// The name of the lock every run of the setup program claims: in the
// machine-wide namespace, so that runs in other sessions see it too.
inline constexpr char kSetupLockName[] = "Global\\TavikPlugInSetup";

// The paths the system hands over (fullPath, desktopFolder, ownPath, and
// the registry texts read) come as the ANSI code page names them: as they
// are when it holds every character (no best-fit letters), else as their
// short (8.3) name; when that is missing or does not convert either, with
// "?" for each character lost, a byte no path holds, so that callers can
// tell. The names a search finds and the command line follow the same rule
// (see there).
class PlatformServices : public LeadByteTest {
public:
    // GetPrivateProfileStringA with default "": the value cut to capacity - 1
    // bytes; empty when the file, section or key is missing.
    virtual std::string readProfileString(const std::string& section, const std::string& key,
                                          std::size_t capacity, const std::string& path) = 0;
    // WritePrivateProfileStringA; failed when the system refused the write.
    virtual FileResult writeProfileString(const std::string& section, const std::string& key,
                                          const std::string& value, const std::string& path) = 0;
    // WritePrivateProfileStringA with no value: removes the key; failed when
    // the system refused.
    virtual FileResult deleteProfileKey(const std::string& section, const std::string& key,
                                        const std::string& path) = 0;

    // RegOpenKeyExA (read, in the view), RegQueryValueExW, RegCloseKey: the
    // REG_SZ or REG_EXPAND_SZ text up to its first zero, unexpanded, named
    // as above (the short name of the path it is, when it is one), or
    // nothing when the key cannot be opened or the value is absent, of
    // another type or longer than capacity bytes in the code page (a stored
    // terminating zero counts).
    virtual std::optional<RegistryText> readRegistryValue(
        RegistryRoot root, const std::string& key, const std::string& valueName, RegistryView view,
        std::size_t capacity = kRegistryTextCapacity) = 0;
    // The same read, the text alone whatever its type.
    std::optional<std::string> readRegistryText(RegistryRoot root, const std::string& key,
                                                const std::string& valueName, RegistryView view,
                                                std::size_t capacity = kRegistryTextCapacity) {
        auto value = readRegistryValue(root, key, valueName, view, capacity);
        if (!value) return std::nullopt;
        return value->text;
    }
    // ExpandEnvironmentStringsA into 2048 bytes: the text with each %NAME% of
    // a defined variable replaced, the others left as they are; nothing on
    // failure or when the result does not fit.
    virtual std::optional<std::string> expandEnvironment(const std::string& text) = 0;
    // Writes and deletions use the default view.
    // RegCreateKeyExA (non-volatile, all access), RegSetValueExA for each
    // value (REG_SZ with the length without the terminating zero, or
    // REG_DWORD) or RegDeleteValueA for a removed one, RegCloseKey. Results
    // are not reported.
    virtual void writeRegistryTexts(RegistryRoot root, const std::string& key,
                                    std::span<const RegistryData> values) = 0;
    void writeRegistryTexts(RegistryRoot root, const std::string& key,
                            std::initializer_list<RegistryData> values) {
        writeRegistryTexts(root, key, std::span<const RegistryData>(values.begin(), values.size()));
    }
    // RegDeleteKeyA; the result is not reported.
    virtual void deleteRegistryKey(RegistryRoot root, const std::string& key) = 0;
    // RegOpenKeyExA (read, default view), RegCloseKey: true when the key is
    // there, false when the system says it is missing, nothing when it cannot
    // tell (any other error).
    virtual std::optional<bool> probeRegistryKey(RegistryRoot root, const std::string& key) = 0;
    // RegOpenKeyExA (read, default view), RegQueryInfoKeyA, RegCloseKey: how
    // many subkeys and values the key holds, or nothing when it cannot be
    // opened or asked.
    virtual std::optional<RegistryKeyContents> registryKeyContents(RegistryRoot root,
                                                                   const std::string& key) = 0;

    // GetFileAttributesA: the attribute bits, or nothing when the path is missing.
    virtual std::optional<std::uint32_t> attributes(const std::string& path) = 0;
    // SetFileAttributesA; false on failure.
    virtual bool setAttributes(const std::string& path, std::uint32_t attributes) = 0;
    // FindFirstFileA, FindClose, FileTimeToLocalFileTime, FileTimeToDosDateTime:
    // the first entry matching the name, or nothing.
    virtual std::optional<FoundEntry> findFile(const std::string& path) = 0;
    // FindFirstFileW, FindNextFileW, FindClose: the names (last parts) of
    // every entry matching the pattern, files and folders, in the system's
    // order, each named as above by its long or else its short name; an
    // entry that neither names in the code page is left out (a "?" would
    // make it a pattern). None when nothing matches or the search fails.
    virtual std::vector<std::string> findNames(const std::string& pattern) = 0;
    // GetFullPathNameW of the path's UTF-16 form: the normalized full path
    // (named as above), or nothing on failure. A path of more than
    // kLongestPathGiven characters fails, as it does in the A forms, which
    // the other operations use (the in-memory form takes any length: the
    // checker reports such paths itself).
    virtual std::optional<std::string> fullPath(const std::string& path) = 0;
    // CreateFileA asking no access, sharing read, write and delete,
    // OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS (so that a folder opens, and
    // a link or a drive letter leads on to its target);
    // GetFileInformationByHandle; CloseHandle: where the path leads, or
    // nothing when it cannot be opened or told.
    virtual std::optional<FileIdentity> fileIdentity(const std::string& path) = 0;
    // CreateFileA for reading, sharing read and write as the profile
    // functions do, OPEN_EXISTING; CloseHandle: done when the file can be
    // read now; in use when another process holds it against reading.
    virtual FileResult openForReading(const std::string& path) = 0;
    // CopyFileA, replacing an existing destination.
    virtual FileResult copyFile(const std::string& from, const std::string& to) = 0;
    // DeleteFileA; a path ending in ":NAME" deletes that stream of the file.
    virtual FileResult deleteFile(const std::string& path) = 0;
    // CreateDirectoryA, one level, default security; false on failure.
    virtual bool createFolder(const std::string& path) = 0;
    // RemoveDirectoryA (empty folders only); the result is not reported.
    virtual void removeFolder(const std::string& path) = 0;

    // SHGetSpecialFolderLocation(CSIDL_DESKTOPDIRECTORY), SHGetPathFromIDListW:
    // the user's desktop folder (named as above), or nothing.
    virtual std::optional<std::string> desktopFolder() = 0;
    // GetShellWindow, GetWindowThreadProcessId, then OpenProcess and
    // OpenProcessToken (TOKEN_QUERY) of the shell's process and of this one,
    // GetTokenInformation(TokenUser), EqualSid, ConvertSidToStringSidA: who
    // owns the desktop, and the process's account. NoDesktop when there is no
    // shell window; nothing when a token needed cannot be read.
    virtual std::optional<DesktopOwner> desktopOwner() = 0;
    // SHGetFolderPathW(CSIDL_DESKTOPDIRECTORY) with the token of the desktop
    // shell's process (TOKEN_QUERY | TOKEN_IMPERSONATE): the Desktop of the
    // desktop's user (named as above), or nothing.
    virtual std::optional<std::string> desktopOwnerFolder() = 0;
    // Opens the file or folder, or starts the program, as the user who owns
    // the desktop, so that it runs unelevated whatever this process is:
    // through the desktop's own shell (IShellWindows::FindWindowSW with
    // SWC_DESKTOP, its shell view's IShellFolderViewDual::get_Application,
    // IShellDispatch2::ShellExecute, default verb); when any step fails (no
    // desktop shell), ShellExecuteA from this process, verb "open", no
    // parameters, no directory, SW_SHOW. Tells which way it went.
    virtual OpenWay shellOpen(const std::string& path) = 0;

    // FindWindowA by class name, any title.
    virtual std::optional<WindowHandle> findWindow(const std::string& className) = 0;
    // PostMessageA(WM_SYSCOMMAND, SC_CLOSE); the result is not reported.
    virtual void askWindowToClose(WindowHandle window) = 0;

    // MessageBoxW of the kind without owner window: the text is the pieces
    // joined in order, each widened from its own code page.
    virtual Button messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                              DialogKind kind) = 0;

    // GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME) into 256
    // bytes; empty on failure.
    virtual std::string userLanguage() = 0;
    // CreateMutexA of the machine-wide name kSetupLockName, its handle kept
    // open until the process ends: true when this process now holds it,
    // false when another process made it first (ERROR_ALREADY_EXISTS, or
    // ERROR_ACCESS_DENIED: made by another account), nothing on any other
    // failure (cannot tell).
    virtual std::optional<bool> claimSetupLock() = 0;
    // CharLowerBuffA: the text in the user locale's lower case.
    virtual std::string lowerCase(const std::string& text) = 0;
    // GetLocalTime: today's date.
    virtual LocalDate localDate() = 0;
    // GetModuleFileNameW of the program itself (named as above); empty on failure.
    virtual std::string ownPath() = 0;
    // GetCommandLineW in the code page, with "?" for each character it
    // cannot hold (an argument is no path and has no short name).
    virtual std::string commandLine() = 0;
    // Sleep.
    virtual void pause(unsigned milliseconds) = 0;
    // Ends the process with the code. The real form does not return; callers
    // must stop as if it had not.
    virtual void endProcess(unsigned exitCode) = 0;
};

namespace detail {
// Each row of SETUP_PLATFORM_OPERATIONS names a function of the interface: a
// row whose member is missing or misspelt does not compile. (That every
// function has its row is checked where a platform form logs its calls.)
struct OperationsNameMembers : PlatformServices {
#define SETUP_OPERATION_MEMBER(name, member, canFail) using PlatformServices::member;
    SETUP_PLATFORM_OPERATIONS(SETUP_OPERATION_MEMBER)
#undef SETUP_OPERATION_MEMBER
};
}  // namespace detail

}  // namespace setup
