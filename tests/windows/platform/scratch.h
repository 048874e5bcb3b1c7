// Helpers for the Windows-side platform tests: a scratch folder per test,
// whole-file reads and writes, file stamps, and the tests' own key in the
// registry. Test code only; they call Win32 directly, never the platform.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32_platform.h"

namespace setup::platform_tests {

// Creates a new empty folder under the temporary folder and removes it with
// everything in it when destroyed. path() ends with a backslash.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Removes a file or a folder tree, clearing read-only flags first.
void removeTree(const std::string& path);

// Writes the bytes as the file's whole content; false on failure.
bool writeBytes(const std::string& path, const std::string& bytes);
// The file's whole content, or "<missing>" when it cannot be opened.
std::string readBytes(const std::string& path);

// Sets the last-write time, given as local time; false on failure.
bool stampLocalTime(const std::string& path, const SYSTEMTIME& localTime);

// The registry key, under HKEY_CURRENT_USER, that this process's tests use;
// removed with its values by ~RegistryScratch.
class RegistryScratch {
public:
    RegistryScratch();
    ~RegistryScratch();
    RegistryScratch(const RegistryScratch&) = delete;
    RegistryScratch& operator=(const RegistryScratch&) = delete;

    const std::string& key() const { return key_; }

private:
    std::string key_;
};

// A name unique to this process: the two ctest entries run at the same time.
std::string processUniqueName(const std::string& stem);

// The folder of platform_tests.exe, ending with a backslash.
std::string programFolder();

// The built setup.exe, from the environment variable TAVIK_SETUP_EXE (set by
// ctest); empty when unset.
std::string setupProgramPath();

}  // namespace setup::platform_tests
