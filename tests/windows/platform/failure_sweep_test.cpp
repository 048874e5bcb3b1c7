// The failure sweep over the Win32 platform: whole runs of the sample
// plug-in's install and of its uninstall on the real file system and
// registry, each with the Nth platform call failed by LoggedPlatform, for
// every N of the run, once and from then on (the in-memory sweep runs more
// machines).
//
// What a run may not touch on a real machine is the invariant: it returns 0
// and makes no call after the process end; nothing outside the plug-in
// folder, the host-folder copies and the description file changes, nor
// Tavik's uninstall entry; a stopped install is removed completely by the
// uninstall it registered, and a stopped uninstall completes when run again
// (but for the records it could not see, as the in-memory sweep's table says).
//
// Below LoggedPlatform the run's own stand-ins replace what a test program
// cannot do for real: boxes are answered (Yes, OK) without being shown,
// pauses do not wait, the shell opens nothing, and the command line, the
// program's path and the desktop are the scratch machine's.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/setup_driver.h"
#include "platform/logged_platform.h"
#include "scratch.h"
#include "support/plugin_world.h"

namespace setup::platform_tests {
namespace {

// The Win32 platform, but for what a test program cannot do for real.
class StandIns final : public PlatformServices {
public:
    StandIns(std::string ownPath, std::string commandLine, std::string desktop)
        : ownPath_(std::move(ownPath)),
          commandLine_(std::move(commandLine)),
          desktop_(std::move(desktop)) {}

    bool isLeadByte(unsigned char byte) const override { return real_.isLeadByte(byte); }
    std::string readProfileString(const std::string& section, const std::string& key,
                                  std::size_t capacity, const std::string& path) override {
        return real_.readProfileString(section, key, capacity, path);
    }
    FileResult writeProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override {
        return real_.writeProfileString(section, key, value, path);
    }
    FileResult deleteProfileKey(const std::string& section, const std::string& key,
                                const std::string& path) override {
        return real_.deleteProfileKey(section, key, path);
    }
    std::optional<RegistryText> readRegistryValue(RegistryRoot root, const std::string& key,
                                                  const std::string& valueName, RegistryView view,
                                                  std::size_t capacity) override {
        return real_.readRegistryValue(root, key, valueName, view, capacity);
    }
    std::optional<std::string> expandEnvironment(const std::string& text) override {
        return real_.expandEnvironment(text);
    }
    void writeRegistryTexts(RegistryRoot root, const std::string& key,
                            std::span<const RegistryData> values) override {
        real_.writeRegistryTexts(root, key, values);
    }
    using PlatformServices::writeRegistryTexts;
    void deleteRegistryKey(RegistryRoot root, const std::string& key) override {
        real_.deleteRegistryKey(root, key);
    }
    std::optional<bool> probeRegistryKey(RegistryRoot root, const std::string& key) override {
        return real_.probeRegistryKey(root, key);
    }
    std::optional<RegistryKeyContents> registryKeyContents(RegistryRoot root,
                                                           const std::string& key) override {
        return real_.registryKeyContents(root, key);
    }
    std::optional<std::uint32_t> attributes(const std::string& path) override {
        return real_.attributes(path);
    }
    bool setAttributes(const std::string& path, std::uint32_t attributes) override {
        return real_.setAttributes(path, attributes);
    }
    std::optional<FoundEntry> findFile(const std::string& path) override {
        return real_.findFile(path);
    }
    std::vector<std::string> findNames(const std::string& pattern) override {
        return real_.findNames(pattern);
    }
    std::optional<std::string> fullPath(const std::string& path) override {
        return real_.fullPath(path);
    }
    std::optional<FileIdentity> fileIdentity(const std::string& path) override {
        return real_.fileIdentity(path);
    }
    FileResult openForReading(const std::string& path) override {
        return real_.openForReading(path);
    }
    FileResult copyFile(const std::string& from, const std::string& to) override {
        return real_.copyFile(from, to);
    }
    FileResult deleteFile(const std::string& path) override { return real_.deleteFile(path); }
    bool createFolder(const std::string& path) override { return real_.createFolder(path); }
    void removeFolder(const std::string& path) override { real_.removeFolder(path); }
    std::optional<WindowHandle> findWindow(const std::string& className) override {
        return real_.findWindow(className);
    }
    void askWindowToClose(WindowHandle window) override { real_.askWindowToClose(window); }
    std::string userLanguage() override { return real_.userLanguage(); }
    std::optional<bool> claimSetupLock() override { return real_.claimSetupLock(); }
    std::string lowerCase(const std::string& text) override { return real_.lowerCase(text); }
    LocalDate localDate() override { return real_.localDate(); }

    // The desktop's owner as the system tells; Wine runs everything as one
    // account, whose Desktop is the stand-in one.
    std::optional<DesktopOwner> desktopOwner() override { return real_.desktopOwner(); }

    // The stand-ins.
    std::optional<std::string> desktopFolder() override { return desktop_; }
    std::optional<std::string> desktopOwnerFolder() override { return desktop_; }
    OpenWay shellOpen(const std::string&) override { return OpenWay::DesktopShell; }
    Button messageBox(const std::vector<TextPiece>& text, const std::string&,
                      DialogKind kind) override {
        std::string joined;
        for (const TextPiece& piece : text) joined += piece.bytes;
        boxes.push_back(joined);
        return kind == DialogKind::ErrorOk || kind == DialogKind::InfoOk ? Button::Ok : Button::Yes;
    }
    std::string ownPath() override { return ownPath_; }
    std::string commandLine() override { return commandLine_; }
    void pause(unsigned) override {}
    void endProcess(unsigned) override {}

    std::vector<std::string> boxes;

private:
    PlatformServices& real_ = win32Platform();
    std::string ownPath_;
    std::string commandLine_;
    std::string desktop_;
};

const std::string kHostEntry = kWorldHostUninstallKey;
const std::string kPluginEntry = kWorldEntryKey;

std::optional<std::string> registryText(const std::string& key, const char* name) {
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::string(value);
}

// Every file below the folder with its bytes, by path.
void listFiles(const std::string& folder, std::map<std::string, std::string>& files) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files[folder + name + "\\"] = "(folder)";
            listFiles(folder + name + "\\", files);
        } else {
            files[folder + name] = readBytes(folder + name);
        }
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

// The scratch machine: Tavik's folder with its plug-in folder and entry, a
// desktop, and the plug-in's source folder.
struct Machine {
    ScratchFolder scratch;
    std::string host = scratch / "Tavik\\";
    std::string plugins = host + "PlugIns\\";
    std::string source = scratch / "Source\\";
    std::string desktop = scratch / "Desktop";

    Machine() {
        for (const std::string& folder : {host, plugins, source, desktop + "\\", source + "sub\\"})
            CreateDirectoryA(folder.c_str(), nullptr);
        writeBytes(host + "tavik.exe", "MZ tavik");
        writeBytes(host + "unins000.exe", "MZ unins");
        writeBytes(source + "setup.exe", "MZ setup");
        writeBytes(source + "myplugin.inf", kWorldDescriptionText);
        for (const auto& [name, contents] : PluginWorld::pluginFiles())
            writeBytes(source + name, contents);
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kHostEntry.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        const std::string command = host + "unins000.exe";
        RegSetValueExA(key, "UninstallString", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1));
        RegCloseKey(key);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPluginEntry.c_str());
    }
    ~Machine() {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPluginEntry.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kHostEntry.c_str());
    }

    StandIns install() const {
        return StandIns(source + "setup.exe", "\"" + source + "setup.exe\" myplugin", desktop);
    }
    std::optional<StandIns> uninstall() const {
        const auto command = registryText(kPluginEntry, "UninstallString");
        if (!command) return std::nullopt;
        return StandIns(host + "setup.exe", *command, desktop);
    }

    // What no run may change: every file but the plug-in folder's, the host
    // copies, the description file's records and the extract folder.
    std::map<std::string, std::string> untouchable() const {
        std::map<std::string, std::string> files;
        listFiles(scratch.path(), files);
        for (auto it = files.begin(); it != files.end();) {
            const std::string& path = it->first;
            const bool mayChange = path.starts_with(plugins) || path == host + "myplugin.inf" ||
                                   path == host + "setup.exe" || path == source + "myplugin.inf" ||
                                   path.starts_with(desktop + "\\myplugin\\");
            it = mayChange ? files.erase(it) : std::next(it);
        }
        return files;
    }
    // The files the plug-in folder holds (a folder whose removal failed
    // stays, empty: that failure is not reported).
    std::map<std::string, std::string> inPlugins() const {
        std::map<std::string, std::string> files;
        listFiles(plugins, files);
        std::erase_if(files, [](const auto& file) { return file.first.ends_with('\\'); });
        return files;
    }
};

// Runs once over the stand-ins with the nth call (0: none) failing; checks the
// invariants of every run and gives the calls it made and the operation
// failed, if any.
struct RunSummary {
    std::size_t calls = 0;
    std::vector<Operation> failed;  // in order
    bool failedAny(std::initializer_list<Operation> operations) const {
        for (const Operation operation : failed) {
            for (const Operation listed : operations) {
                if (operation == listed) return true;
            }
        }
        return false;
    }
};

RunSummary runWithFailure(const Machine& machine, StandIns standIns, std::size_t nth,
                          FailMode mode = FailMode::Once) {
    const auto before = machine.untouchable();
    const auto hostEntry = registryText(kHostEntry, "UninstallString");
    LoggedPlatform logged(standIns);
    logged.log().setBudget(20000);
    logged.log().setRecording(false);
    if (nth > 0) logged.log().failOverallCall(nth, mode);
    EXPECT_EQ(runSetup(logged), 0u);
    EXPECT_TRUE(logged.log().afterEnd().empty()) << "calls after the process end";
    EXPECT_FALSE(logged.log().budgetSpent()) << "the run does not end";
    EXPECT_EQ(machine.untouchable(), before) << "changed outside what the run may change";
    EXPECT_EQ(registryText(kHostEntry, "UninstallString"), hostEntry) << "Tavik's entry";
    RunSummary summary{logged.log().total(), {}};
    for (const InjectedFailure& failure : logged.log().injected())
        summary.failed.push_back(failure.operation);
    return summary;
}

TEST(Win32Sweep, InstallWithEachCallFailedIsRemovedByItsUninstall) {
    std::size_t calls = 0;
    {
        Machine machine;
        calls = runWithFailure(machine, machine.install(), 0).calls;
        ASSERT_TRUE(machine.uninstall()) << "the plain install registers its entry";
        ASSERT_FALSE(machine.inPlugins().empty());
    }
    ASSERT_GT(calls, 50u);
    std::printf("install: %u calls\n", static_cast<unsigned>(calls));
    for (std::size_t run = 0; run < 2 * calls && !HasFailure(); ++run) {
        const std::size_t nth = run % calls + 1;
        const FailMode mode = run < calls ? FailMode::Once : FailMode::FromThenOn;
        SCOPED_TRACE("install with call " + std::to_string(nth) +
                     (mode == FailMode::Once ? " failed" : " and the rest failed"));
        Machine machine;
        runWithFailure(machine, machine.install(), nth, mode);
        // Whatever it placed and registered, its uninstall takes away.
        if (const auto uninstall = machine.uninstall()) {
            runWithFailure(machine, *uninstall, 0);
            EXPECT_TRUE(machine.inPlugins().empty());
            EXPECT_FALSE(registryText(kPluginEntry, "UninstallString"));
            EXPECT_EQ(readBytes(machine.host + "myplugin.inf"), "<missing>");
        }
    }
}

TEST(Win32Sweep, UninstallWithEachCallFailedCompletesWhenRunAgain) {
    std::size_t calls = 0;
    {
        Machine machine;
        runWithFailure(machine, machine.install(), 0);
        ASSERT_TRUE(machine.uninstall());
        calls = runWithFailure(machine, *machine.uninstall(), 0).calls;
        ASSERT_TRUE(machine.inPlugins().empty());
    }
    ASSERT_GT(calls, 30u);
    std::printf("uninstall: %u calls\n", static_cast<unsigned>(calls));
    for (std::size_t run = 0; run < 2 * calls && !HasFailure(); ++run) {
        const std::size_t nth = run % calls + 1;
        const FailMode mode = run < calls ? FailMode::Once : FailMode::FromThenOn;
        SCOPED_TRACE("uninstall with call " + std::to_string(nth) +
                     (mode == FailMode::Once ? " failed" : " and the rest failed"));
        Machine machine;
        runWithFailure(machine, machine.install(), 0);
        ASSERT_TRUE(machine.uninstall());
        const RunSummary stopped = runWithFailure(machine, *machine.uninstall(), nth, mode);
        // A stopped uninstall keeps its entry and what it needs to go on.
        if (const auto again = machine.uninstall()) runWithFailure(machine, *again, 0);
        // Where the uninstall cannot see a record (unread, not found, not
        // normalized, its folder not looked at) it passes the file over, and
        // a failed deletion of the entry goes unnoticed.
        const bool passesOver =
            stopped.failedAny({Operation::ReadProfileString, Operation::FindFile,
                               Operation::FullPath, Operation::Attributes});
        const char* failed = stopped.failed.empty() ? "nothing" : operationName(stopped.failed[0]);
        if (!passesOver) {
            EXPECT_TRUE(machine.inPlugins().empty()) << failed << " failed";
        }
        if (!stopped.failedAny({Operation::DeleteRegistryKey})) {
            EXPECT_FALSE(registryText(kPluginEntry, "UninstallString")) << failed << " failed";
        }
    }
}

}  // namespace
}  // namespace setup::platform_tests
