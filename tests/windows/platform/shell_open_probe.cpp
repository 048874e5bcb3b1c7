// shell_open_probe.exe: writes its own full path into a file named like itself
// plus ".ran" (written aside, then renamed, so that it appears complete), so
// that a test can tell that the shell started it.
#include <windows.h>

int main() {
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    char partial[MAX_PATH + 16] = {};
    char marker[MAX_PATH + 16] = {};
    lstrcpyA(partial, path);
    lstrcatA(partial, ".partial");
    lstrcpyA(marker, path);
    lstrcatA(marker, ".ran");
    HANDLE file = CreateFileA(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, path, length, &written, nullptr);
    CloseHandle(file);
    return MoveFileA(partial, marker) ? 0 : 1;
}
