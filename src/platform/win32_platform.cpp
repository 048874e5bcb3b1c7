// PlatformServices over the real Win32 functions (ANSI forms, except the
// message box, which is shown through MessageBoxW so that Shift_JIS pieces
// show right whatever the system's code page is).
//
// Each operation calls the function(s) its contract in platform_services.h
// names and only turns the result into a value: no retries, no decisions.
// Where the process loads DLLs from is decided by the program's entry, through
// loadDllsFromSystem32Only().
#include "platform/win32_platform.h"

// windows.h first: the shell headers need its declarations.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <iterator>

namespace setup {
namespace {

HKEY rootKey(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The pieces of a message as UTF-16; each piece converted from its own code page.
std::wstring wideText(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return {};
    int length =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
    return wide;
}

// What a search result tells: the directory flag and the last-write time as
// a local DOS date and time, when it has one.
FoundEntry foundEntryOf(const WIN32_FIND_DATAA& data) {
    FoundEntry entry;
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

    bool writeProfileString(const std::string& section, const std::string& key,
                            const std::string& value, const std::string& path) override {
        return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                          path.c_str()) != 0;
    }

    bool deleteProfileKey(const std::string& section, const std::string& key,
                          const std::string& path) override {
        return WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str()) != 0;
    }

    std::optional<std::string> readRegistryText(RegistryRoot root, const std::string& key,
                                                const std::string& valueName,
                                                RegistryView view) override {
        // 32-bit Windows ignores KEY_WOW64_64KEY, so the flag needs no test of the system.
        const REGSAM access = view == RegistryView::Bits64 ? KEY_READ | KEY_WOW64_64KEY : KEY_READ;
        HKEY opened = nullptr;
        if (RegOpenKeyExA(rootKey(root), key.c_str(), 0, access, &opened) != ERROR_SUCCESS)
            return std::nullopt;
        // Values may be stored without a terminating zero, in which case the
        // function leaves the buffer unterminated: the extra zeroed byte ends it.
        constexpr DWORD kCapacity = 256;
        char buffer[kCapacity + 1] = {};
        DWORD type = 0;
        DWORD size = kCapacity;
        LONG result = RegQueryValueExA(opened, valueName.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        std::string text(buffer, size < kCapacity ? size : kCapacity);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }

    void writeRegistryTexts(
        RegistryRoot root, const std::string& key,
        const std::vector<std::pair<std::string, std::string>>& values) override {
        HKEY created = nullptr;
        char noClass[] = "";
        if (RegCreateKeyExA(rootKey(root), key.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &created, nullptr) != ERROR_SUCCESS)
            return;
        for (const auto& [name, text] : values) {
            RegSetValueExA(created, name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size()));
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

    std::vector<ListedEntry> listFolder(const std::string& pattern) override {
        std::vector<ListedEntry> listed;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(pattern.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return listed;
        do {
            listed.push_back({data.cFileName, foundEntryOf(data)});
        } while (FindNextFileA(search, &data));
        FindClose(search);
        return listed;
    }

    std::optional<std::string> fullPath(const std::string& path) override {
        std::string buffer(MAX_PATH, '\0');
        DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()),
                                        buffer.data(), nullptr);
        if (length >= buffer.size()) {
            // Too small: the result is the size needed, terminating zero included.
            buffer = std::string(length, '\0');
            length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()),
                                      buffer.data(), nullptr);
            if (length >= buffer.size()) return std::nullopt;
        }
        if (length == 0) return std::nullopt;
        return buffer.substr(0, length);
    }

    bool copyFile(const std::string& from, const std::string& to) override {
        return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    }

    bool deleteFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

    bool createFolder(const std::string& path) override {
        return CreateDirectoryA(path.c_str(), nullptr) != 0;
    }

    void removeFolder(const std::string& path) override { RemoveDirectoryA(path.c_str()); }

    std::optional<std::string> desktopFolder() override {
        LPITEMIDLIST list = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list)) ||
            list == nullptr)
            return std::nullopt;
        char buffer[MAX_PATH + 1] = {};
        BOOL found = SHGetPathFromIDListA(list, buffer);
        ILFree(list);
        if (!found) return std::nullopt;
        return std::string(buffer);
    }

    void shellOpen(const std::string& path) override {
        ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW);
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
        std::wstring wide;
        for (const TextPiece& piece : text)
            wide += wideText(piece.bytes, piece.codePage == TextCodePage::Japanese ? 932 : CP_ACP);
        std::wstring wideCaption = wideText(caption, CP_ACP);
        switch (MessageBoxW(nullptr, wide.c_str(), wideCaption.c_str(),
                            kDialogStyles[static_cast<std::size_t>(kind)])) {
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

    std::string lowerCase(const std::string& text) override {
        std::string lowered = text;
        if (!lowered.empty()) CharLowerBuffA(lowered.data(), static_cast<DWORD>(lowered.size()));
        return lowered;
    }

    std::string ownPath() override {
        // GetModuleFileNameA fills the whole buffer when the path is longer: grow and ask again.
        std::string buffer(MAX_PATH, '\0');
        for (;;) {
            DWORD length =
                GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0) return {};
            if (length < buffer.size()) return buffer.substr(0, length);
            if (buffer.size() >= 32768) return {};
            buffer = std::string(buffer.size() * 2, '\0');
        }
    }

    std::string commandLine() override { return std::string(GetCommandLineA()); }

    void pause(unsigned milliseconds) override { Sleep(milliseconds); }

    void endProcess(unsigned exitCode) override { ExitProcess(exitCode); }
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
