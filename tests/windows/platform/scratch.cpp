// Helpers of the Windows-side platform tests; see scratch.h.
#include "scratch.h"

#include <atomic>

namespace setup::platform_tests {

// Gives tests names, folders and registry keys that do not collide between processes running at
// once, and moves file contents and times in and out through plain Win32 calls. The process id in
// each name separates the processes, and a counter separates the folders within one. ScratchFolder
// and RegistryScratch clean up in their destructors, while failures in the file helpers are
// reported through return values for the test to check.
std::string processUniqueName(const std::string& stem) {
    return stem + "-" + std::to_string(GetCurrentProcessId());
}

ScratchFolder::ScratchFolder() {
    // Shared by all ScratchFolder objects of the process, so process 1234 gets
    // tavik-platform-1234-0, then tavik-platform-1234-1.
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + processUniqueName("tavik-platform") + "-" +
            std::to_string(counter++) + "\\";
    // Process ids are reused, so a folder left by an earlier run may bear this name; its files
    // would otherwise show up in the new test. The final backslash is cut because removeTree adds
    // its own.
    removeTree(path_.substr(0, path_.size() - 1));
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { removeTree(path_.substr(0, path_.size() - 1)); }

void removeTree(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Windows refuses to delete a read-only file or folder.
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            // Following "." or ".." would recurse into the same folder or climb out of the tree.
            if (name != "." && name != "..") removeTree(path + "\\" + name);
        } while (FindNextFileA(search, &entry));
        // An open search keeps the folder in use, so it is closed before the folder is removed.
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty content skips the write; written stays 0 and equals the size, so creating the empty
    // file counts as success.
    BOOL ok = bytes.empty() ||
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string readBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char chunk[4096];
    // At the end of the file ReadFile succeeds with got at 0, which ends the loop. A read error
    // ends it too, and the bytes read so far are returned.
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

bool stampLocalTime(const std::string& path, const SYSTEMTIME& localTime) {
    FILETIME local;
    FILETIME universal;
    if (!SystemTimeToFileTime(&localTime, &local) || !LocalFileTimeToFileTime(&local, &universal))
        return false;
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder, so folders can be stamped
    // as well as files.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL ok = SetFileTime(file, nullptr, nullptr, &universal);
    CloseHandle(file);
    return ok != 0;
}

RegistryScratch::RegistryScratch()
    : key_("Software\\TavikPlatformTests\\" + processUniqueName("run")) {}

RegistryScratch::~RegistryScratch() {
    // RegDeleteKeyA removes only keys without subkeys; the tests make none below key_.
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
}

std::string programFolder() {
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, length);
    // Without a backslash, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_of('\\') + 1);
}

std::string setupProgramPath() {
    char path[MAX_PATH + 1] = {};
    // Returns 0 when the variable is unset, and the needed size when the value does not fit, so
    // the check below never reads past the buffer.
    DWORD length = GetEnvironmentVariableA("TAVIK_SETUP_EXE", path, MAX_PATH);
    return length < MAX_PATH ? std::string(path, length) : std::string();
}

}  // namespace setup::platform_tests
