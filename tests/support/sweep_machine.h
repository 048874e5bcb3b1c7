// The failure sweep's machine: the sample plug-in's world ready for one of
// five whole runs (an install with both plug-in folders usable, an
// extract-only run without Tavik, an uninstall started as the entry's
// command, an install from read-only media with stale records, an install
// started without a name), a script that answers every box by its message,
// and the parts of the observations that belong to the run itself.
//
// It judges nothing: how a run must end is the sweep's business.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/setup_driver.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/plugin_world.h"

namespace setup::sweep {

inline const std::string kHostPlugins = kWorldHostPlugins;
inline const std::string kDataPlugins = kWorldDataPlugins;
inline const std::string kSource = kWorldSource;
inline const std::string kSourceDescription = kWorldDescription;
inline const std::string kHostDescription = kWorldHostDescription;
inline const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";
inline const std::string kExtractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
inline const std::string kEntryCommand = "\"C:\\Program Files\\Tavik\\setup.exe\" \"myplugin\" u";

// The sample plug-in, with a second Delete entry in its subfolder.
inline const std::string kSweepDescription =
    std::string(kWorldDescriptionText) + "1=sub\\cache.tmp\r\n";

// Files outside the plug-in folders that stale records name, and those
// records: more than a run writes, so that some lie beyond its own.
inline const std::vector<std::string> kStaleTargets = {
    "C:\\Users\\me\\report.doc", std::string(kWorldHostFolder) + "tavik.exe",
    std::string(kWorldDesktop) + "\\notes.txt", std::string(kWorldHostFolder) + "unins000.exe"};
inline const std::vector<std::string> kStaleRecords = {
    kStaleTargets[0],
    kStaleTargets[1],
    kStaleTargets[2],
    std::string(kWorldHostPlugins) + "..\\unins000.exe",
    std::string(kWorldDesktop) + "\\*.txt",
    std::string(kWorldDataPlugins) + "..\\..\\report.doc",
    kStaleTargets[3],
    "C:\\Users\\me\\Desktop\\.\\notes.txt",
};

inline std::string staleDescription() {
    std::string text = kSweepDescription + "[DelFiles]\r\n";
    for (std::size_t key = 0; key < kStaleRecords.size(); ++key) {
        text += std::to_string(key) + "=" + kStaleRecords[key] + "\r\n";
    }
    return text;
}

// No run of the sample plug-in needs more calls than this.
inline constexpr std::size_t kCallBudget = 20000;

// ---- boxes ----

inline std::string boxName(std::optional<MessageId> id) { return id ? messageName(*id) : "no box"; }

// The message a box shows, told by its caption and its English fixed texts in
// order (the sweep's user is English); nothing for a text of no message.
inline std::optional<MessageId> messageOf(const std::string& text, const std::string& caption) {
    std::optional<MessageId> found;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const MessageId id = static_cast<MessageId>(i);
        const Message message = buildMessage(id, false, {});
        if (message.caption != caption) continue;
        std::size_t at = 0;
        bool fits = true;
        for (const TextPiece& piece : message.text) {
            if (piece.bytes.empty()) continue;
            const std::size_t where = text.find(piece.bytes, at);
            if (where == std::string::npos || (at == 0 && where != 0)) {
                fits = false;
                break;
            }
            at = where + piece.bytes.size();
        }
        if (!fits) continue;
        EXPECT_FALSE(found) << "two messages fit the text " << text;
        found = id;
    }
    return found;
}

// The script: questions answered Yes, errors and notices OK; the folder
// question as the run kind says.
inline BoxAnswerer answerByMessage(Button chooseFolder) {
    return [chooseFolder](const std::string& text, const std::string& caption,
                          DialogKind) -> std::optional<Button> {
        const std::optional<MessageId> id = messageOf(text, caption);
        if (!id) return std::nullopt;
        switch (*id) {
            case MessageId::MsgConfirmInstall:
            case MessageId::MsgConfirmUninstall:
            case MessageId::MsgHostNotInstalled:
            case MessageId::MsgHostRunning:
            case MessageId::MsgInstallDone:
                return Button::Yes;
            case MessageId::MsgChooseFolder:
                return chooseFolder;
            default:
                return Button::Ok;
        }
    };
}

// ---- the machine and the run ----

// The runs, each with the name a failure shows.
#define SWEEP_RUN_KINDS(X)                             \
    X(Install, "install")                              \
    X(ExtractOnly, "extract-only")                     \
    X(Uninstall, "uninstall")                          \
    X(ReadOnlyInstall, "install from read-only media") \
    X(DoubleClickInstall, "install started without a name")

#define SWEEP_RUN_KIND_ENUM(name, text) name,
enum class RunKind { SWEEP_RUN_KINDS(SWEEP_RUN_KIND_ENUM) };
#undef SWEEP_RUN_KIND_ENUM

inline const char* kindName(RunKind kind) {
#define SWEEP_RUN_KIND_NAME(name, text) text,
    static const char* const names[] = {SWEEP_RUN_KINDS(SWEEP_RUN_KIND_NAME)};
#undef SWEEP_RUN_KIND_NAME
    return names[static_cast<std::size_t>(kind)];
}

inline std::optional<std::string> entryCommand(const MemoryPlatform& memory) {
    return memory.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString");
}

// The DelFiles list of a description file, up to its first missing key.
inline std::vector<std::string> recordsOf(const MemoryPlatform& memory,
                                          const std::string& description) {
    std::vector<std::string> records;
    while (const auto value =
               memory.profileValue(description, "DelFiles", std::to_string(records.size()))) {
        if (value->empty()) break;
        records.push_back(*value);
    }
    return records;
}

// One machine with the run under test ready to start; what came before it
// (the install that precedes an uninstall) is left out of every observation.
struct Machine {
    explicit Machine(RunKind kind) : kind(kind) {
        memory.setAnswerer(answerByMessage(kind == RunKind::Uninstall ? Button::No : Button::Yes));
        logged.log().setBudget(kCallBudget);
        PluginWorld world(memory);
        if (kind == RunKind::ExtractOnly) {
            world.withPlugin(kSweepDescription).startedForInstall();
        } else if (kind == RunKind::ReadOnlyInstall) {
            world.withHost().withDataFolder().withPlugin(staleDescription()).startedForInstall();
            memory.setImmutable(kSourceDescription);
            for (const auto& [name, contents] : PluginWorld::pluginFiles()) {
                memory.setReadOnly(kSource + name);
            }
            memory.setReadOnly(kSource + "setup.exe");
            for (const std::string& target : kStaleTargets) {
                if (!memory.fileExists(target)) memory.addFile(target, "not the plug-in's");
            }
        } else {
            world.withHost().withDataFolder().withPlugin(kSweepDescription).startedForInstall();
            // A key of the plug-in's name that a cleaner emptied: nobody's.
            memory.addRegistryKey(RegistryRoot::LocalMachine, kWorldEntryKey);
        }
        if (kind == RunKind::DoubleClickInstall) world.startedAs(kSource + "setup.exe", "");
        if (kind == RunKind::Uninstall) {
            // Installed into the data folder's plug-in folder (No to the
            // folder question); the plug-in has since written its settings.
            runSetup(logged);
            memory.addFile(kDataPlugins + "myplugin.cfg", "written by the plug-in");
            memory.setOwnPath(kHostSetup);
            memory.setCommandLine(entryCommand(memory).value_or(""));
            records = recordsOf(memory, kHostDescription);
        }
        markStart();
    }

    void markStart() {
        callMark = logged.log().mark();
        callStart = callMark.total;
        boxStart = memory.messageBoxes().size();
        changeStart = memory.changes().size();
        openStart = memory.shellOpens().size();
    }

    // The calls of the run, in order.
    std::span<const PlatformCall> calls() const { return logged.log().since(callMark); }

    std::vector<MessageBoxRecord> boxes() const {
        return {memory.messageBoxes().begin() + static_cast<std::ptrdiff_t>(boxStart),
                memory.messageBoxes().end()};
    }
    std::vector<Change> changes() const {
        return {memory.changes().begin() + static_cast<std::ptrdiff_t>(changeStart),
                memory.changes().end()};
    }
    std::vector<std::string> opens() const {
        const std::vector<std::string> all = memory.shellOpens();
        return {all.begin() + static_cast<std::ptrdiff_t>(openStart), all.end()};
    }
    // The last box of the run that was shown.
    std::optional<MessageId> lastBox() const {
        std::optional<MessageId> last;
        for (const MessageBoxRecord& box : boxes()) {
            if (!box.failed) last = messageOf(box.text, box.caption);
        }
        return last;
    }

    RunKind kind;
    MemoryPlatform memory;
    LoggedPlatform logged{memory};     // what the runs run over
    std::vector<std::string> records;  // the host copy's DelFiles before an uninstall
    CallMark callMark;
    std::size_t callStart = 0;  // calls counted before the run
    std::size_t boxStart = 0;
    std::size_t changeStart = 0;
    std::size_t openStart = 0;
};

}  // namespace setup::sweep
