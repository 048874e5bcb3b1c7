// Fuzz target: a whole install and then the uninstall over MemoryPlatform,
// with the description file and the plug-in's source files taken from the
// input, every question answered Yes and every notice OK.
//
// Input: one byte of machine flags, then the description file's bytes up to
// the first zero byte, then the names of the files to create in the source
// folder, one a line (the first 16; names that lie outside the source folder
// are not made).
// Flags: 1 Shift_JIS code page, 2 Japanese user, 4 Tavik not installed,
// 8 no host plug-in folder, 16 a data folder with its plug-in folder,
// 32 Tavik's entry in the 64-bit registry view only.
//
// Beyond the sanitizers it checks that both runs return 0, make no call after
// the process end and meet only boxes of known shapes; that nothing is
// written outside the plug-in folders, the desktop extract folder, the
// description files and the host-folder copies, nor in the registry outside
// the uninstall entries; that nothing is deleted outside the plug-in folders
// and the host copy of the description file, no plug-in folder itself; and
// that a completed uninstall leaves no recorded file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text_rules.h"
#include "description/description_file.h"
#include "driver/setup_driver.h"
#include "registration/registration.h"
#include "support/memory_platform.h"
#include "support/plugin_world.h"
#include "support/scripted_platform.h"

namespace setup {
namespace {

enum Flag : unsigned char {
    kJapaneseCodePage = 1,
    kJapaneseUser = 2,
    kNoTavik = 4,
    kNoHostPlugins = 8,
    kDataFolder = 16,
    kHostIn64BitView = 32,
};

const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";
const std::string kExtractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
const std::string kEntryCommand = "\"" + kHostSetup + "\" \"myplugin\" u";

// Source files made at most; more add nothing but time.
constexpr std::size_t kMaxNames = 16;

// Far more calls than any run of a 4 KiB description file makes.
constexpr std::size_t kCallBudget = 500000;

void require(bool condition, const char* what, const std::string& detail = "") {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s %s\n", what, detail.c_str());
    std::abort();
}

// Yes for every question, OK for every notice and error.
std::optional<Button> answerYes(const std::string&, const std::string&, unsigned style) {
    switch (style) {
        case 16:
        case 64:
            return Button::Ok;
        case 20:
        case 35:
        case 36:
        case 292:
            return Button::Yes;
        default:
            return std::nullopt;
    }
}

struct Input {
    unsigned char flags = 0;
    std::string description;
    std::vector<std::string> names;
};

Input split(const std::uint8_t* data, std::size_t size) {
    Input input;
    if (size == 0) return input;
    input.flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = rest.find('\0');
    input.description = rest.substr(0, end);
    if (end == std::string::npos) return input;
    std::string line;
    for (std::size_t i = end + 1; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && input.names.size() < kMaxNames) input.names.push_back(line);
            line.clear();
        } else {
            line += rest[i];
        }
    }
    return input;
}

bool strictlyInside(const MemoryPlatform& memory, const std::string& path,
                    const std::string& folder) {
    return memory.isInside(path, folder) && !memory.samePath(path, folder);
}

bool inPluginFolder(const MemoryPlatform& memory, const std::string& path) {
    return strictlyInside(memory, path, kWorldHostPlugins) ||
           strictlyInside(memory, path, kWorldDataPlugins);
}

// The DelFiles list as the uninstall reads it, up to its first blank key.
std::vector<std::string> recordsOf(MemoryPlatform& memory, const std::string& description) {
    std::vector<std::string> records;
    for (unsigned key = 0;; ++key) {
        const auto value = memory.profileValue(description, "DelFiles", decimalKey(key));
        if (!value || trim(*value).empty()) return records;
        records.push_back(trim(*value));
    }
}

void checkRun(MemoryPlatform& memory, unsigned code, std::size_t changesBefore) {
    require(code == 0, "exit code");
    require(memory.callsAfterEnd().empty(), "platform call after the process end");
    require(!memory.hadUnexpectedMessageBox(), "a box of unknown shape");
    require(memory.answersLeft() == 0, "an answer left for a box that did not come");
    const std::string entryRoot = std::string(kUninstallRoot) + "\\";
    for (std::size_t i = changesBefore; i < memory.changes().size(); ++i) {
        const Change& change = memory.changes()[i];
        switch (change.kind) {
            case ChangeKind::FileWritten:
            case ChangeKind::FolderCreated:
            case ChangeKind::AttributesSet:
                require(inPluginFolder(memory, change.path) ||
                            memory.isInside(change.path, kExtractFolder) ||
                            memory.samePath(change.path, kWorldDescription) ||
                            memory.samePath(change.path, kWorldHostDescription) ||
                            memory.samePath(change.path, kHostSetup),
                        "written outside the allowed places:", change.path);
                break;
            case ChangeKind::FileDeleted:
                require(inPluginFolder(memory, change.path) ||
                            memory.samePath(change.path, kWorldHostDescription),
                        "deleted outside the plug-in folders:", change.path);
                break;
            case ChangeKind::FolderRemoved:
                require(inPluginFolder(memory, change.path),
                        "removed a folder outside the plug-in folders:", change.path);
                break;
            case ChangeKind::RegistryKeyCreated:
            case ChangeKind::RegistryValueWritten:
            case ChangeKind::RegistryKeyDeleted:
                require(change.root == RegistryRoot::LocalMachine &&
                            change.path.compare(0, entryRoot.size(), entryRoot) == 0 &&
                            change.path.size() > entryRoot.size(),
                        "registry changed outside the uninstall entries:", change.path);
                break;
        }
    }
}

void runOne(const Input& input) {
    MemoryPlatform memory((input.flags & kJapaneseCodePage) ? CodePage::Japanese
                                                            : CodePage::Western);
    memory.setLanguage((input.flags & kJapaneseUser) ? "JPN" : "ENU");
    PluginWorld world(memory);
    if (!(input.flags & kNoTavik)) {
        world.withHost(!(input.flags & kNoHostPlugins), (input.flags & kHostIn64BitView)
                                                            ? RegistryView::Bits64
                                                            : RegistryView::Default);
    }
    if (input.flags & kDataFolder) world.withDataFolder();
    memory.addFile(kWorldDescription, input.description);
    for (const std::string& name : input.names) {
        const std::string path = kWorldSource + name;
        if (strictlyInside(memory, path, kWorldSource) &&
            !memory.samePath(path, kWorldDescription)) {
            memory.addFile(path, "contents of " + name);
        }
    }
    world.startedForInstall();
    ScriptedPlatform platform(memory, answerYes, kCallBudget);

    checkRun(memory, runSetup(platform), 0);
    if (memory.ended()) return;  // MsgAbort: the process is gone

    // The uninstall, started as the entry's command would start it.
    const std::vector<std::string> records = recordsOf(memory, kWorldHostDescription);
    memory.setOwnPath(kHostSetup);
    memory.setCommandLine(kEntryCommand);
    const std::size_t changesBefore = memory.changes().size();
    const std::size_t boxesBefore = memory.messageBoxes().size();
    checkRun(memory, runSetup(platform), changesBefore);

    bool completed = false;
    for (std::size_t i = boxesBefore; i < memory.messageBoxes().size(); ++i) {
        const MessageBoxRecord& box = memory.messageBoxes()[i];
        completed = completed || box.text == buildMessage(MessageId::MsgUninstallDone,
                                                          input.flags & kJapaneseUser, {})
                                                 .text[0]
                                                 .bytes;
    }
    if (!completed) return;
    require(!memory.fileExists(kWorldHostDescription), "the description copy left");
    for (const std::string& record : records) {
        // Windows' ANSI functions take no longer path, so no such file exists.
        if (record.size() >= kMaxPath) continue;
        require(!memory.fileExists(record), "a recorded file left:", record);
    }
}

}  // namespace
}  // namespace setup

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setup::runOne(setup::split(data, size));
    return 0;
}
