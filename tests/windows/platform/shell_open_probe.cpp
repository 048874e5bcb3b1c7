// shell_open_probe.exe: writes its own full path into a file named like itself
// plus ".ran" (written aside, then renamed, so that it appears complete), so
// that a test can tell that the shell started it; and before it, the file
// name of the program that started it into one named like itself plus
// ".parent", so that the test can tell which process that was.
// windows.h first: tlhelp32.h needs its declarations.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

namespace {

// The file name of the process that started this one, or "".
void parentName(char* name, DWORD capacity) {
    name[0] = '\0';
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (parent != 0 && entry.th32ProcessID == parent)
            lstrcpynA(name, entry.szExeFile, capacity);
    CloseHandle(snapshot);
}

}  // namespace

int main() {
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    char partial[MAX_PATH + 16] = {};
    char marker[MAX_PATH + 16] = {};
    lstrcpyA(partial, path);
    lstrcatA(partial, ".partial");
    lstrcpyA(marker, path);
    lstrcatA(marker, ".ran");
    char parent[MAX_PATH + 16] = {};
    lstrcpyA(parent, path);
    lstrcatA(parent, ".parent");
    char starter[MAX_PATH] = {};
    parentName(starter, MAX_PATH);
    HANDLE named = CreateFileA(parent, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (named == INVALID_HANDLE_VALUE) return 1;
    DWORD namedBytes = 0;
    WriteFile(named, starter, static_cast<DWORD>(lstrlenA(starter)), &namedBytes, nullptr);
    CloseHandle(named);
    HANDLE file = CreateFileA(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, path, length, &written, nullptr);
    CloseHandle(file);
    return MoveFileA(partial, marker) ? 0 : 1;
}
