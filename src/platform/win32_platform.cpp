// PlatformServices over the real Win32 functions (ANSI forms, except the
// message box, which is shown through MessageBoxW so that Shift_JIS pieces
// show right whatever the system's code page is, and the names the system
// hands over (paths, registry texts read, names found, the command line),
// taken in their W forms and named in the ANSI code page by ansiText and
// systemPath).
//
// Each operation calls the function(s) its contract in platform_services.h
// names and only turns the result into a value: no retries, no decisions.
// Where the process loads DLLs from is decided by the program's entry, through
// loadDllsFromSystem32Only().
#include "platform/win32_platform.h"

// windows.h first: the shell headers need its declarations.
// clang-format off
#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
#include <sddl.h>
// clang-format on

#include <iterator>
#include <memory>
#include <span>

namespace setup {
namespace {

HKEY rootKey(RegistryRoot root) {
    // In the order of RegistryRoot.
    static const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS};
    return roots[static_cast<int>(root)];
}

// A UTF-16 text made here: a buffer of the wide calls' own, not a
// std::wstring (cmake/README-size.md).
using WideText = std::unique_ptr<wchar_t[]>;

// The pieces as one UTF-16 text, each piece converted from its own code page.
WideText wideText(std::span<const TextPiece> pieces) {
    const auto codePageOf = [](const TextPiece& piece) -> UINT {
        return piece.codePage == TextCodePage::Japanese ? 932 : CP_ACP;
    };
    // An empty piece converts to nothing: the call fails on it and gives 0.
    int length = 0;
    for (const TextPiece& piece : pieces) {
        length += MultiByteToWideChar(codePageOf(piece), 0, piece.bytes.data(),
                                      static_cast<int>(piece.bytes.size()), nullptr, 0);
    }
    WideText wide(new wchar_t[length + 1]);
    int at = 0;
    for (const TextPiece& piece : pieces) {
        at +=
            MultiByteToWideChar(codePageOf(piece), 0, piece.bytes.data(),
                                static_cast<int>(piece.bytes.size()), wide.get() + at, length - at);
    }
    wide[at] = L'\0';
    return wide;
}

// What a search result tells: the directory flag and the last-write time as
// a local DOS date and time, when it has one.
FoundEntry foundEntryOf(const WIN32_FIND_DATAA& data) {
    FoundEntry entry;
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    FILETIME local;
    WORD date = 0;
    WORD time = 0;
    if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
        FileTimeToDosDateTime(&local, &date, &time)) {
        entry.hasDosTime = true;
        entry.dosDate = date;
        entry.dosTime = time;
    }
    return entry;
}

// A file call's BOOL result; a failure tells whether another process holds the file.
FileResult fileResult(BOOL done) {
    if (done) return FileResult{true, false};
    const DWORD error = GetLastError();
    return FileResult{false, error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION};
}

// The longest path the W forms take, terminating zero included.
constexpr DWORD kLongestPath = 32768;

// The text as bytes of the ANSI code page, without best-fit letters ("L"
// for "Ł" would name another folder); lost tells whether some character has
// no form there and stands as "?". UTF-8 as the ANSI code page holds every
// character, and takes neither the flag nor the report.
std::string ansiText(const wchar_t* wide, BOOL& lost) {
    lost = FALSE;
    const bool utf8 = GetACP() == CP_UTF8;
    // Room for three bytes a character (UTF-8; two in the double-byte code
    // pages), the zero included: a full path is converted at nearly every
    // step, so the room is the text's own, not the longest path's.
    const int room = 3 * (static_cast<int>(std::char_traits<wchar_t>::length(wide)) + 1);
    std::string text(static_cast<std::size_t>(room), '\0');
    const int length = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1,
                                           text.data(), room, nullptr, utf8 ? nullptr : &lost);
    text.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
    return text;
}

// A path the system gave in UTF-16, as the ANSI code page names it: as it
// is, else as its short name, else (no short name, or one that does not
// convert either) with "?" for what is lost, a byte no path holds.
std::string systemPath(const wchar_t* wide) {
    BOOL lost;
    std::string path = ansiText(wide, lost);
    if (!lost) return path;
    const WideText shortPath(new wchar_t[kLongestPath]);
    const DWORD length = GetShortPathNameW(wide, shortPath.get(), kLongestPath);
    if (length != 0 && length < kLongestPath) {
        std::string named = ansiText(shortPath.get(), lost);
        if (!lost) return named;
    }
    return path;
}

// Opens the path through the desktop's own shell, the one documented
// sequence from the shell windows to the desktop's IShellDispatch2, so that
// what it starts runs as the desktop's user. False when any step fails.
// S_OK only, for FindWindowSW gives S_FALSE without a desktop window.
bool openThroughDesktop(const char* path) {
    if (FAILED(CoInitialize(nullptr))) return false;
    // Each step's object, in order; all released at the end.
    enum { Windows, Desktop, Provider, Browser, View, Background, FolderView, Application, Shell };
    void* held[Shell + 1] = {};
    VARIANT none = {};  // VT_EMPTY: the default
    long window = 0;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                      IID_IShellWindows, &held[Windows]);
    if (result == S_OK)
        result = static_cast<IShellWindows*>(held[Windows])
                     ->FindWindowSW(&none, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                    reinterpret_cast<IDispatch**>(&held[Desktop]));
    if (result == S_OK)
        result = static_cast<IDispatch*>(held[Desktop])
                     ->QueryInterface(IID_IServiceProvider, &held[Provider]);
    if (result == S_OK)
        result = static_cast<IServiceProvider*>(held[Provider])
                     ->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, &held[Browser]);
    if (result == S_OK)
        result = static_cast<IShellBrowser*>(held[Browser])
                     ->QueryActiveShellView(reinterpret_cast<IShellView**>(&held[View]));
    if (result == S_OK)
        result = static_cast<IShellView*>(held[View])
                     ->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, &held[Background]);
    if (result == S_OK)
        result = static_cast<IDispatch*>(held[Background])
                     ->QueryInterface(IID_IShellFolderViewDual, &held[FolderView]);
    if (result == S_OK)
        result = static_cast<IShellFolderViewDual*>(held[FolderView])
                     ->get_Application(reinterpret_cast<IDispatch**>(&held[Application]));
    if (result == S_OK)
        result = static_cast<IDispatch*>(held[Application])
                     ->QueryInterface(IID_IShellDispatch2, &held[Shell]);
    if (result == S_OK) {
        // Out of this process the path must be a BSTR: one made to its length.
        const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
        BSTR file = SysAllocStringLen(nullptr, static_cast<UINT>(length));
        MultiByteToWideChar(CP_ACP, 0, path, -1, file, length);
        result =
            static_cast<IShellDispatch2*>(held[Shell])->ShellExecute(file, none, none, none, none);
        SysFreeString(file);
    }
    // Every one of them is a COM interface, whose IUnknown comes first.
    for (void* object : held)
        if (object != nullptr) static_cast<IUnknown*>(object)->Release();
    CoUninitialize();
    return result == S_OK;
}

// The token of the process that owns the desktop's shell window, opened with
// the access asked for; null without a shell window or when it cannot be
// opened.
HANDLE desktopShellToken(DWORD access) {
    DWORD id = 0;
    const HWND window = GetShellWindow();
    if (window == nullptr || GetWindowThreadProcessId(window, &id) == 0) return nullptr;
    // Limited query rights suffice for a token and are granted across
    // integrity levels, where full query rights are not.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    HANDLE token = nullptr;
    if (process != nullptr) {
        if (!OpenProcessToken(process, access, &token)) token = nullptr;
        CloseHandle(process);
    }
    return token;
}

// The SID of the token's user as text ("S-1-5-21-...") into sid; false when
// it cannot be read. The token is closed.
bool tokenSid(HANDLE token, std::string& sid) {
    if (token == nullptr) return false;
    // TOKEN_USER and the SID it points to, which follows it.
    union {
        TOKEN_USER user;
        char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } buffer;
    DWORD size = 0;
    char* text = nullptr;
    const bool read = GetTokenInformation(token, TokenUser, &buffer, sizeof buffer, &size) &&
                      ConvertSidToStringSidA(buffer.user.User.Sid, &text);
    if (read) {
        sid = std::string(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return read;
}

}  // namespace

// SetDefaultDllDirectories is looked up at run time: Windows before 8 without
// update KB2533623 lacks it, and the program must still start there.
void loadDllsFromSystem32Only() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) return;
    FARPROC found = GetProcAddress(kernel, "SetDefaultDllDirectories");
    if (found == nullptr) return;
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    // Through void (*)() so that GCC accepts the cast between function types.
    auto setDefaultDllDirectories =
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void (*)()>(found));
    setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

namespace {

// The MessageBox style of each dialog kind, in the order of DialogKind.
constexpr UINT kDialogStyles[] = {
    MB_ICONERROR | MB_OK,                        // ErrorOk
    MB_ICONERROR | MB_YESNO,                     // ErrorYesNo
    MB_ICONQUESTION | MB_YESNO,                  // QuestionYesNo
    MB_ICONQUESTION | MB_YESNOCANCEL,            // QuestionYesNoCancel
    MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2,  // QuestionYesNoDefaultNo
    MB_ICONINFORMATION | MB_OK,                  // InfoOk
};
static_assert(std::size(kDialogStyles) == kDialogKindCount, "one style per dialog kind");

class Win32Platform final : public PlatformServices {
public:
    bool isLeadByte(unsigned char byte) const override { return IsDBCSLeadByte(byte) != 0; }

    std::string readProfileString(const std::string& section, const std::string& key,
                                  std::size_t capacity, const std::string& path) override {
        // One byte more than passed, so that even a zero capacity leaves a terminated buffer.
        std::string buffer(capacity + 1, '\0');
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                 static_cast<DWORD>(capacity), path.c_str());
        return std::string(buffer.c_str());
    }

    FileResult writeProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override {
        return fileResult(
            WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()));
    }

    FileResult deleteProfileKey(const std::string& section, const std::string& key,
                                const std::string& path) override {
        return fileResult(
            WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str()));
    }

    std::optional<RegistryText> readRegistryValue(RegistryRoot root, const std::string& key,
                                                  const std::string& valueName, RegistryView view,
                                                  std::size_t capacity) override {
        // 32-bit Windows ignores KEY_WOW64_64KEY, so the flag needs no test of the system.
        const REGSAM access = view == RegistryView::Bits64 ? KEY_READ | KEY_WOW64_64KEY : KEY_READ;
        HKEY opened = nullptr;
        if (RegOpenKeyExA(rootKey(root), key.c_str(), 0, access, &opened) != ERROR_SUCCESS)
            return std::nullopt;
        const TextPiece namePiece{valueName};
        const WideText name = wideText({&namePiece, 1});
        // Its size first, then the value into that much and one zero more,
        // which ends a value stored without its terminating zero.
        DWORD type = 0;
        DWORD size = 0;
        LONG result = RegQueryValueExW(opened, name.get(), nullptr, &type, nullptr, &size);
        DWORD characters = size / sizeof(wchar_t);
        const WideText data(new wchar_t[characters + 1]());
        size = characters * sizeof(wchar_t);
        if (result == ERROR_SUCCESS)
            result = RegQueryValueExW(opened, name.get(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.get()), &size);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        // As long as the A form's bytes would be, stored zeros included.
        characters = size / sizeof(wchar_t);
        const int bytes = WideCharToMultiByte(CP_ACP, 0, data.get(), static_cast<int>(characters),
                                              nullptr, 0, nullptr, nullptr);
        if (static_cast<std::size_t>(bytes) > capacity) return std::nullopt;
        return RegistryText{systemPath(data.get()), type == REG_EXPAND_SZ};
    }

    std::optional<std::string> expandEnvironment(const std::string& text) override {
        // Room for far more than any path: an expansion that needs more fails.
        char buffer[2048];
        const DWORD length = ExpandEnvironmentStringsA(text.c_str(), buffer, sizeof buffer);
        if (length == 0 || length > sizeof buffer) return std::nullopt;
        return std::string(buffer);
    }

    void writeRegistryTexts(RegistryRoot root, const std::string& key,
                            std::span<const RegistryData> values) override {
        HKEY created = nullptr;
        char noClass[] = "";
        if (RegCreateKeyExA(rootKey(root), key.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &created, nullptr) != ERROR_SUCCESS)
            return;
        for (const RegistryData& value : values) {
            if (value.removed) {
                RegDeleteValueA(created, value.name);
                continue;
            }
            const DWORD number = value.number.value_or(0);
            const bool isNumber = value.number.has_value();
            RegSetValueExA(created, value.name, 0, isNumber ? REG_DWORD : REG_SZ,
                           isNumber ? reinterpret_cast<const BYTE*>(&number)
                                    : reinterpret_cast<const BYTE*>(value.text.data()),
                           isNumber ? sizeof number : static_cast<DWORD>(value.text.size()));
        }
        RegCloseKey(created);
    }

    void deleteRegistryKey(RegistryRoot root, const std::string& key) override {
        RegDeleteKeyA(rootKey(root), key.c_str());
    }

    std::optional<bool> probeRegistryKey(RegistryRoot root, const std::string& key) override {
        HKEY opened = nullptr;
        const LONG result = RegOpenKeyExA(rootKey(root), key.c_str(), 0, KEY_READ, &opened);
        if (result == ERROR_SUCCESS) {
            RegCloseKey(opened);
            return true;
        }
        if (result == ERROR_FILE_NOT_FOUND) return false;
        return std::nullopt;
    }

    std::optional<RegistryKeyContents> registryKeyContents(RegistryRoot root,
                                                           const std::string& key) override {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(rootKey(root), key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD subkeys = 0;
        DWORD values = 0;
        const LONG result = RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                             nullptr, &values, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS) return std::nullopt;
        return RegistryKeyContents{subkeys, values};
    }

    std::optional<std::uint32_t> attributes(const std::string& path) override {
        DWORD found = GetFileAttributesA(path.c_str());
        if (found == INVALID_FILE_ATTRIBUTES) return std::nullopt;
        return static_cast<std::uint32_t>(found);
    }

    bool setAttributes(const std::string& path, std::uint32_t attributes) override {
        return SetFileAttributesA(path.c_str(), attributes) != 0;
    }

    std::optional<FoundEntry> findFile(const std::string& path) override {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(path.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return std::nullopt;
        FindClose(search);
        return foundEntryOf(data);
    }

    std::vector<std::string> findNames(const std::string& pattern) override {
        std::vector<std::string> names;
        const TextPiece patternPiece{pattern};
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(wideText({&patternPiece, 1}).get(), &data);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            // The long name, else the short one; an entry named by neither is
            // out of the A forms' reach.
            BOOL lost;
            std::string name = ansiText(data.cFileName, lost);
            if (lost && data.cAlternateFileName[0] != L'\0')
                name = ansiText(data.cAlternateFileName, lost);
            if (!lost) names.push_back(name);
        } while (FindNextFileW(search, &data));
        FindClose(search);
        return names;
    }

    std::optional<std::string> fullPath(const std::string& path) override {
        // A path longer than the A forms take fails to convert.
        const WideText wide(new wchar_t[kLongestPathGiven + 1]);
        if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.get(), kLongestPathGiven + 1) ==
            0)
            return std::nullopt;
        // Nor does a result the A form's buffer could not hold with its zero:
        // given that buffer, the call tells a longer one by the size it needs.
        const WideText buffer(new wchar_t[kLongestPathGiven]);
        const DWORD length = GetFullPathNameW(wide.get(), kLongestPathGiven, buffer.get(), nullptr);
        if (length == 0 || length >= kLongestPathGiven) return std::nullopt;
        return systemPath(buffer.get());
    }

    std::optional<FileIdentity> fileIdentity(const std::string& path) override {
        HANDLE file =
            CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::nullopt;
        BY_HANDLE_FILE_INFORMATION information;
        const BOOL told = GetFileInformationByHandle(file, &information);
        CloseHandle(file);
        if (!told) return std::nullopt;
        return FileIdentity{
            information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    }

    FileResult openForReading(const std::string& path) override {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return fileResult(FALSE);
        CloseHandle(file);
        return FileResult{true, false};
    }

    FileResult copyFile(const std::string& from, const std::string& to) override {
        return fileResult(CopyFileA(from.c_str(), to.c_str(), FALSE));
    }

    FileResult deleteFile(const std::string& path) override {
        return fileResult(DeleteFileA(path.c_str()));
    }

    bool createFolder(const std::string& path) override {
        return CreateDirectoryA(path.c_str(), nullptr) != 0;
    }

    void removeFolder(const std::string& path) override { RemoveDirectoryA(path.c_str()); }

    std::optional<std::string> desktopFolder() override {
        LPITEMIDLIST list = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list)) ||
            list == nullptr)
            return std::nullopt;
        wchar_t buffer[MAX_PATH + 1] = {};
        BOOL found = SHGetPathFromIDListW(list, buffer);
        ILFree(list);
        if (!found) return std::nullopt;
        return systemPath(buffer);
    }

    std::optional<DesktopOwner> desktopOwner() override {
        DesktopOwner found;
        HANDLE own = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) own = nullptr;
        const bool shell = GetShellWindow() != nullptr;
        if (!tokenSid(own, found.accountSid) ||
            (shell && !tokenSid(desktopShellToken(TOKEN_QUERY), found.sid)))
            return std::nullopt;
        // The text of a SID is canonical: equal texts, equal SIDs.
        if (!shell) {
            found.kind = DesktopOwnerKind::NoDesktop;
        } else if (found.sid == found.accountSid) {
            found.sid.clear();
        } else {
            found.kind = DesktopOwnerKind::OtherAccount;
        }
        return found;
    }

    std::optional<std::string> desktopOwnerFolder() override {
        const HANDLE token = desktopShellToken(TOKEN_QUERY | TOKEN_IMPERSONATE);
        if (token == nullptr) return std::nullopt;
        wchar_t buffer[MAX_PATH + 1] = {};
        const HRESULT result =
            SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, token, SHGFP_TYPE_CURRENT, buffer);
        CloseHandle(token);
        if (result != S_OK) return std::nullopt;
        return systemPath(buffer);
    }

    OpenWay shellOpen(const std::string& path) override {
        if (openThroughDesktop(path.c_str())) return OpenWay::DesktopShell;
        // Above 32 is success.
        return reinterpret_cast<INT_PTR>(
                   ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW)) > 32
                   ? OpenWay::Direct
                   : OpenWay::NotOpened;
    }

    std::optional<WindowHandle> findWindow(const std::string& className) override {
        HWND window = FindWindowA(className.c_str(), nullptr);
        if (window == nullptr) return std::nullopt;
        return reinterpret_cast<WindowHandle>(window);
    }

    void askWindowToClose(WindowHandle window) override {
        PostMessageA(reinterpret_cast<HWND>(window), WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    Button messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                      DialogKind kind) override {
        const TextPiece captionPiece{caption, TextCodePage::Ansi};
        // Every box asks for the foreground: a box of a process that has not
        // got it (just after the elevation prompt, say) would otherwise open
        // behind other windows, with an inactive title bar.
        switch (MessageBoxW(nullptr, wideText(text).get(), wideText({&captionPiece, 1}).get(),
                            kDialogStyles[static_cast<std::size_t>(kind)] | MB_SETFOREGROUND)) {
            case IDOK:
                return Button::Ok;
            case IDCANCEL:
                return Button::Cancel;
            case IDYES:
                return Button::Yes;
            case IDNO:
                return Button::No;
            default:
                return Button::None;
        }
    }

    std::string userLanguage() override {
        char buffer[256] = {};
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, buffer, sizeof buffer) == 0)
            return {};
        return std::string(buffer);
    }

    std::optional<bool> claimSetupLock() override {
        if (setupLock_) return true;
        // Never closed: the system lets go of it when the process ends.
        HANDLE lock = CreateMutexA(nullptr, FALSE, kSetupLockName);
        const DWORD error = GetLastError();
        if (lock && error != ERROR_ALREADY_EXISTS) {
            setupLock_ = lock;
            return true;
        }
        if (lock) CloseHandle(lock);
        if (lock || error == ERROR_ACCESS_DENIED) return false;
        return std::nullopt;
    }

    std::string lowerCase(const std::string& text) override {
        std::string lowered = text;
        if (!lowered.empty()) CharLowerBuffA(lowered.data(), static_cast<DWORD>(lowered.size()));
        return lowered;
    }

    LocalDate localDate() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return LocalDate{now.wYear, now.wMonth, now.wDay};
    }

    std::string ownPath() override {
        const WideText buffer(new wchar_t[kLongestPath]);
        // A path that fills the whole buffer was cut.
        const DWORD length = GetModuleFileNameW(nullptr, buffer.get(), kLongestPath);
        if (length == 0 || length >= kLongestPath) return {};
        return systemPath(buffer.get());
    }

    std::string commandLine() override {
        BOOL lost;
        return ansiText(GetCommandLineW(), lost);
    }

    void pause(unsigned milliseconds) override { Sleep(milliseconds); }

    void endProcess(unsigned exitCode) override { ExitProcess(exitCode); }

private:
    // The setup lock once this process holds it.
    HANDLE setupLock_ = nullptr;
};

}  // namespace

PlatformServices& win32Platform() {
    static Win32Platform platform;
    return platform;
}

unsigned runOverWin32Platform(unsigned (*run)(PlatformServices&)) {
    Win32Platform platform;
    return run(platform);
}

}  // namespace setup
