// Failure sweep: four whole runs over MemoryPlatform (an install into the
// host's plug-in folder with both plug-in folders usable, an extract-only run
// on a machine without Tavik, an uninstall started as the uninstall entry's
// command, and an install from read-only media whose description file holds
// stale records outside the plug-in folders) repeated with the Nth platform
// call made to fail, for every N, once with that call alone failing and once
// with every call from it on.
//
// Each run must return 0, make no call after the process end and answer every
// box from the script. A table names how the run ends for the main failure
// sites (the message last shown and what stays); every other failure is
// ignored and the run ends as without it. Invariants cover the rest: nothing
// written outside the plug-in folders, the extract folder, the description
// files and the host-folder copies (and the uninstall entry in the registry);
// nothing deleted outside the plug-in folders whatever the records say (the
// fuzz target's invariant), nothing that no record names, never a plug-in
// folder itself; an uninstall that stopped keeps what it needs, so that
// running it again completes; an install that left its copies in the host
// folder is removed completely by its uninstall, and an uninstall from a
// host copy whose records did not settle deletes none of the stale ones.
//
// At the end, the faults the sweep and the fuzz target found, kept as plain
// runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/run_outcome.h"
#include "common/text_rules.h"
#include "driver/setup_driver.h"
#include "host/host_environment.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/deletion_invariant.h"
#include "support/plugin_world.h"
#include "support/sweep_machine.h"

namespace setup {
namespace {

using namespace sweep;

// ---- how a run ends ----

enum class End {
    Unchanged,        // no file, folder or registry change at all
    Stopped,          // no copy of the program in the host folder, no uninstall entry
    Installed,        // both host-folder copies written, the uninstall entry registered,
                      // the plug-in in the host's plug-in folder
    InstalledInData,  // the same with the plug-in in the data folder's plug-in folder
    Unregistered,     // both host-folder copies written, no uninstall entry
    Extracted,        // the extract folder opened
    NotExtracted,     // the extract folder not opened
    Uninstalled,      // the description copy and the uninstall entry gone
    EntryLeft,        // the description copy gone, the uninstall entry still there
    Kept,             // the description copy and the uninstall entry still there
};

const char* endName(End end) {
    static const char* const names[] = {
        "Unchanged", "Stopped",      "Installed",   "InstalledInData", "Unregistered",
        "Extracted", "NotExtracted", "Uninstalled", "EntryLeft",       "Kept"};
    return names[static_cast<std::size_t>(end)];
}

struct Expectation {
    std::optional<MessageId> lastBox;
    End end;
    // Recorded files an uninstall leaves in place because it could not see
    // them (an unreadable record counts as the list's end, a failed search
    // as a missing file).
    std::vector<std::string> leftBehind;
};

// The failing call and what the program was reading when it made it.
struct Site {
    const PlatformCall& call;
    std::string section;  // section of the last description-file read before it
    const Machine& machine;
    std::optional<MessageId> boxBefore = std::nullopt;  // the last box shown before it
    std::size_t repeat = 0;                  // earlier calls of the run the same as this one
    const PlatformCall* previous = nullptr;  // the call right before it, if any

    bool is(Operation operation) const { return call.operation == operation; }
    const std::string& argument(std::size_t i) const { return call.arguments.at(i); }
    bool argumentIs(std::size_t i, const std::string& path) const {
        return call.arguments.size() > i && machine.memory.samePath(argument(i), path);
    }
    bool argumentInside(std::size_t i, const std::string& folder) const {
        return call.arguments.size() > i && machine.memory.isInside(argument(i), folder);
    }
    std::optional<MessageId> box() const {
        return is(Operation::MessageBox) ? messageOf(argument(0), argument(1)) : std::nullopt;
    }
    // The full path of Tavik's folder, taken right after its entry is read.
    bool normalizesHostEntry() const {
        return is(Operation::FullPath) && argumentIs(0, kWorldHostFolder) && previous &&
               previous->operation == Operation::ReadRegistryValue &&
               previous->arguments.at(1) == kWorldHostUninstallKey;
    }
    bool readsGeneral(const char* key) const {
        return is(Operation::ReadProfileString) && argument(0) == "General" && argument(1) == key;
    }
};

using Row = std::function<std::optional<Expectation>(const Site&)>;

// Rows shared by every kind: start-up.
std::vector<Row> startRows(const std::string& description, End unchanged) {
    return {
        // The description file's existence test: the run ends silently.
        [=](const Site& s) -> std::optional<Expectation> {
            if (s.is(Operation::FindFile) && s.argumentIs(0, description)) {
                return Expectation{std::nullopt, unchanged, {}};
            }
            return std::nullopt;
        },
        // Name or UninstallKey unreadable, so blank: MsgAbort.
        [=](const Site& s) -> std::optional<Expectation> {
            if (s.readsGeneral("Name") || s.readsGeneral("UninstallKey")) {
                return Expectation{MessageId::MsgAbort, unchanged, {}};
            }
            return std::nullopt;
        },
    };
}

// Rows of the copy engine, for either destination.
std::vector<Row> copyRows(const std::string& destination, End stopped) {
    return {
        [=](const Site& s) -> std::optional<Expectation> {
            if (s.is(Operation::FindFile) && s.argumentInside(0, kSource)) {
                return Expectation{MessageId::MsgFileMissing, stopped, {}};
            }
            // Refused as escaping; in the installed test before the folder
            // question, a first entry not installed, as it is not.
            if (s.is(Operation::FullPath) && s.section == "Files" &&
                s.boxBefore != MessageId::MsgConfirmInstall) {
                return Expectation{MessageId::MsgCopyFailed, stopped, {}};
            }
            // A parent that exists but cannot be seen is created again, which
            // fails.
            if (s.is(Operation::Attributes) && s.section == "Files" && s.call.result &&
                !s.argument(0).ends_with('\\') &&
                (std::stoul(*s.call.result) & kAttributeDirectory) != 0) {
                return Expectation{MessageId::MsgFolderFailed, stopped, {}};
            }
            if (s.is(Operation::CreateFolder) && s.argumentInside(0, destination) &&
                !s.argumentIs(0, destination)) {
                return Expectation{MessageId::MsgFolderFailed, stopped, {}};
            }
            if (s.is(Operation::CopyFile) && s.argumentInside(1, destination)) {
                return Expectation{MessageId::MsgCopyFailed, stopped, {}};
            }
            return std::nullopt;
        },
    };
}

std::vector<Row> installRows() {
    std::vector<Row> rows = startRows(kSourceDescription, End::Unchanged);
    rows.push_back([](const Site& s) -> std::optional<Expectation> {
        // Tavik's entry unreadable: not installed, Yes extracts.
        if (s.is(Operation::ReadRegistryValue) && s.argument(1) == kWorldHostUninstallKey) {
            return Expectation{MessageId::MsgHostNotInstalled, End::Extracted, {}};
        }
        // Tavik's folder, as its entry names it, not normalized: taken as
        // written, it is the same folder.
        if (s.normalizesHostEntry())
            return Expectation{MessageId::MsgInstallDone, End::Installed, {}};
        // The program's folder or Tavik's not normalized: it may be the copy
        // in Tavik's folder, which never installs.
        if (s.is(Operation::FullPath) && !s.boxBefore &&
            (s.argumentIs(0, kSource) || s.argumentIs(0, kWorldHostFolder))) {
            return Expectation{MessageId::MsgStartWithName, End::Unchanged, {}};
        }
        // The installation question not shown: the run ends.
        if (s.box() == MessageId::MsgConfirmInstall)
            return Expectation{std::nullopt, End::Unchanged, {}};
        // Whether the uninstall key is taken cannot be told: it may be
        // another product's, so the installation aborts before any change.
        if (s.is(Operation::ProbeRegistryKey))
            return Expectation{MessageId::MsgAbort, End::Unchanged, {}};
        // Nor whether the key that is there holds nothing: without a command
        // of its own it may be another's.
        if (s.is(Operation::RegistryKeyContents))
            return Expectation{MessageId::MsgAbort, End::Unchanged, {}};
        // A copy into the host folder: a silent end after the folder question.
        if (s.is(Operation::CopyFile) &&
            (s.argumentIs(1, kHostDescription) || s.argumentIs(1, kHostSetup))) {
            return Expectation{MessageId::MsgChooseFolder, End::Stopped, {}};
        }
        // The source file refused the records, and now the host copy refuses
        // one of them, or the end of the list after the five: they settle
        // nowhere, so nothing is registered. Stale keys beyond the end that
        // stay are out of reach.
        if ((s.is(Operation::WriteProfileString) ||
             (s.is(Operation::DeleteProfileKey) && s.argument(1) == "5")) &&
            s.argumentIs(s.call.arguments.size() - 1, kHostDescription)) {
            return Expectation{MessageId::MsgChooseFolder, End::Unregistered, {}};
        }
        // The host's plug-in folder not seen: the data folder's is the only one.
        if (s.is(Operation::Attributes) && s.argumentIs(0, kHostPlugins) &&
            s.section == "General") {
            return Expectation{MessageId::MsgInstallDone, End::InstalledInData, {}};
        }
        // Registry writes go unnoticed.
        if (s.is(Operation::WriteRegistryTexts)) {
            return Expectation{MessageId::MsgInstallDone, End::Unregistered, {}};
        }
        // The closing question not shown: installed all the same.
        if (s.box() == MessageId::MsgInstallDone) {
            return Expectation{MessageId::MsgChooseFolder, End::Installed, {}};
        }
        return std::nullopt;
    });
    for (Row& row : copyRows(kHostPlugins, End::Stopped)) rows.push_back(row);
    rows.push_back([](const Site&) -> std::optional<Expectation> {
        return Expectation{MessageId::MsgInstallDone, End::Installed, {}};
    });
    return rows;
}

// A start without a name: the search for the one description file comes
// first, then the install as started with its name.
std::vector<Row> doubleClickRows() {
    std::vector<Row> rows = {[](const Site& s) -> std::optional<Expectation> {
        // Tavik's folder not known before the search: the search goes on,
        // and Tavik is found again after it.
        if (s.is(Operation::ReadRegistryValue) && s.argument(1) == kWorldHostUninstallKey &&
            s.section.empty()) {
            return Expectation{MessageId::MsgInstallDone, End::Installed, {}};
        }
        // No description file found: none, so the program says to extract
        // the package first.
        if (s.is(Operation::FindNames) ||
            (s.is(Operation::FindFile) && s.argumentIs(0, kSourceDescription) && s.repeat == 0)) {
            return Expectation{MessageId::MsgExtractFirst, End::Unchanged, {}};
        }
        return std::nullopt;
    }};
    for (Row& row : installRows()) rows.push_back(row);
    return rows;
}

std::vector<Row> extractRows() {
    std::vector<Row> rows = startRows(kSourceDescription, End::Unchanged);
    rows.push_back([](const Site& s) -> std::optional<Expectation> {
        if (s.box() == MessageId::MsgHostNotInstalled)
            return Expectation{std::nullopt, End::Unchanged, {}};
        // No desktop: the folder is relative to the current folder, which
        // does not exist; or the extract folder's own creation fails; or the
        // test that it stays on the desktop cannot normalize.
        if (s.is(Operation::DesktopFolder) ||
            (s.is(Operation::CreateFolder) && s.argumentIs(0, kExtractFolder)) ||
            (s.is(Operation::FullPath) && s.section == "General")) {
            return Expectation{MessageId::MsgDesktopFolderFailed, End::Unchanged, {}};
        }
        return std::nullopt;
    });
    for (Row& row : copyRows(kExtractFolder, End::NotExtracted)) rows.push_back(row);
    rows.push_back([](const Site&) -> std::optional<Expectation> {
        return Expectation{MessageId::MsgHostNotInstalled, End::Extracted, {}};
    });
    return rows;
}

std::vector<Row> uninstallRows(const std::vector<std::string>& records) {
    std::vector<Row> rows = startRows(kHostDescription, End::Kept);
    rows.push_back([records](const Site& s) -> std::optional<Expectation> {
        // Tavik's entry unreadable: not installed, Yes extracts from the host
        // folder, which does not hold the plug-in's files.
        if (s.is(Operation::ReadRegistryValue) && s.argument(1) == kWorldHostUninstallKey) {
            return Expectation{MessageId::MsgFileMissing, End::Kept, {}};
        }
        if (s.normalizesHostEntry())
            return Expectation{MessageId::MsgUninstallDone, End::Uninstalled, {}};
        // Anything but Yes to the question aborts.
        if (s.box() == MessageId::MsgConfirmUninstall)
            return Expectation{MessageId::MsgAbort, End::Kept, {}};
        if (s.box() == MessageId::MsgUninstallDone) {
            return Expectation{MessageId::MsgConfirmUninstall, End::Uninstalled, {}};
        }
        if (s.is(Operation::DeleteFile))
            return Expectation{MessageId::MsgUninstallFailed, End::Kept, {}};
        // The deletion of the entry goes unnoticed.
        if (s.is(Operation::DeleteRegistryKey)) {
            return Expectation{MessageId::MsgUninstallDone, End::EntryLeft, {}};
        }
        // An unreadable record ends the list; the rest stays.
        if (s.is(Operation::ReadProfileString) && s.argument(0) == "DelFiles") {
            const std::size_t key = std::stoul(s.argument(1));
            std::vector<std::string> left;
            for (std::size_t k = key; k < records.size(); ++k) left.push_back(records[k]);
            return Expectation{MessageId::MsgUninstallDone, End::Uninstalled, left};
        }
        // A recorded file that cannot be found, or a record that cannot be
        // normalized, is passed over.
        if (s.is(Operation::FindFile) || s.is(Operation::FullPath)) {
            return Expectation{MessageId::MsgUninstallDone, End::Uninstalled, {s.argument(0)}};
        }
        // A folder on a record's way below the plug-in folder that cannot be
        // looked at may be a link: the records through it are passed over.
        if (s.is(Operation::Attributes)) {
            std::vector<std::string> left;
            for (const std::string& record : records) {
                if (s.argumentIs(0, folderPart(record, s.machine.memory))) left.push_back(record);
            }
            return Expectation{MessageId::MsgUninstallDone, End::Uninstalled, left};
        }
        return std::nullopt;
    });
    rows.push_back([](const Site&) -> std::optional<Expectation> {
        return Expectation{MessageId::MsgUninstallDone, End::Uninstalled, {}};
    });
    return rows;
}

// ---- checks ----

std::string describe(const PlatformCall& call) {
    std::string text = operationName(call.operation);
    text += "(";
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        if (i > 0) text += ", ";
        for (const char c : call.arguments[i])
            text += c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    return text + ")";
}

const char* changeName(ChangeKind kind) {
    static const char* const names[] = {
        "FileWritten",          "FileDeleted",        "FolderCreated",
        "FolderRemoved",        "AttributesSet",      "RegistryKeyCreated",
        "RegistryValueWritten", "RegistryKeyDeleted", "RegistryValueDeleted"};
    return names[static_cast<std::size_t>(kind)];
}

// Every box answered from the script, none after the process end.
void checkRunHygiene(const Machine& m, unsigned code) {
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(m.memory.hadUnexpectedMessageBox()) << "a box the script has no answer for";
    EXPECT_EQ(m.memory.answersLeft(), 0u) << "an answer was queued for a box that did not come";
    EXPECT_TRUE(m.logged.log().afterEnd().empty()) << "platform calls after the process end";
}

// Writes stay in the plug-in folders, the extract folder, the description
// files and the host-folder copies, registry changes at the uninstall entry;
// deletions stay in the plug-in folders (never a plug-in folder itself) or
// take the description copy, and touch only the records and their folders;
// an install or extraction deletes nothing.
void checkChanges(const Machine& m) {
    const MemoryPlatform& memory = m.memory;
    auto strictlyInside = [&](const std::string& path, const std::string& folder) {
        return memory.isInside(path, folder) && !memory.samePath(path, folder);
    };
    for (const Change& change : m.changes()) {
        SCOPED_TRACE(std::string(changeName(change.kind)) + " " + change.path);
        EXPECT_EQ(deletionOutsidePluginFolders(memory, change), "");
        switch (change.kind) {
            case ChangeKind::FileWritten:
            case ChangeKind::FolderCreated:
            case ChangeKind::AttributesSet:
                EXPECT_TRUE(strictlyInside(change.path, kHostPlugins) ||
                            strictlyInside(change.path, kDataPlugins) ||
                            memory.isInside(change.path, kExtractFolder) ||
                            memory.samePath(change.path, kSourceDescription) ||
                            memory.samePath(change.path, kHostDescription) ||
                            memory.samePath(change.path, kHostSetup))
                    << "written outside the allowed places";
                break;
            case ChangeKind::FileDeleted: {
                bool recorded = memory.samePath(change.path, kHostDescription);
                for (const std::string& record : m.records) {
                    recorded = recorded || memory.samePath(change.path, record);
                }
                EXPECT_TRUE(m.kind == RunKind::Uninstall && recorded) << "deleted without a record";
                break;
            }
            case ChangeKind::FolderRemoved: {
                bool recordFolder = false;
                for (const std::string& record : m.records) {
                    recordFolder =
                        recordFolder || memory.samePath(change.path, folderPart(record, memory));
                }
                EXPECT_TRUE(m.kind == RunKind::Uninstall && recordFolder)
                    << "removed a folder that holds no record";
                break;
            }
            case ChangeKind::RegistryKeyCreated:
            case ChangeKind::RegistryValueWritten:
            case ChangeKind::RegistryValueDeleted:
                EXPECT_TRUE((m.kind == RunKind::Install || m.kind == RunKind::ReadOnlyInstall ||
                             m.kind == RunKind::DoubleClickInstall) &&
                            change.root == RegistryRoot::LocalMachine &&
                            change.path == kWorldEntryKey)
                    << "registry written outside the uninstall entry";
                break;
            case ChangeKind::RegistryKeyDeleted:
                EXPECT_TRUE(m.kind == RunKind::Uninstall &&
                            change.root == RegistryRoot::LocalMachine &&
                            change.path == kWorldEntryKey)
                    << "registry deleted outside the uninstall entry";
                break;
        }
    }
}

void checkEnd(const Machine& m, End end) {
    const MemoryPlatform& memory = m.memory;
    // An entry is the key with its command: the install worlds start with
    // an empty key of the plug-in's name, which is nobody's.
    const bool entry = entryCommand(memory).has_value();
    bool copiesWritten = true;
    for (const std::string& copy : {kHostDescription, kHostSetup}) {
        bool written = false;
        for (const Change& change : m.changes()) {
            written = written || (change.kind == ChangeKind::FileWritten &&
                                  memory.samePath(change.path, copy));
        }
        copiesWritten = copiesWritten && written;
    }
    bool opened = false;
    for (const std::string& path : m.opens())
        opened = opened || memory.samePath(path, kExtractFolder);
    SCOPED_TRACE(std::string("expected end ") + endName(end));
    switch (end) {
        case End::Unchanged:
            EXPECT_TRUE(m.changes().empty()) << m.changes().size() << " changes";
            break;
        case End::Stopped:
            EXPECT_FALSE(memory.fileExists(kHostSetup));
            EXPECT_FALSE(entry);
            break;
        case End::Installed:
        case End::InstalledInData: {
            EXPECT_TRUE(copiesWritten);
            EXPECT_EQ(entryCommand(memory), kEntryCommand);
            const std::string& target = end == End::Installed ? kHostPlugins : kDataPlugins;
            for (const Change& change : m.changes()) {
                const bool placed = memory.isInside(change.path, kHostPlugins) ||
                                    memory.isInside(change.path, kDataPlugins);
                EXPECT_TRUE(!placed || memory.isInside(change.path, target)) << change.path;
            }
            break;
        }
        case End::Unregistered:
            EXPECT_TRUE(copiesWritten);
            EXPECT_FALSE(entry);
            break;
        case End::Extracted:
            EXPECT_TRUE(opened);
            break;
        case End::NotExtracted:
            EXPECT_FALSE(opened);
            break;
        case End::Uninstalled:
            EXPECT_FALSE(memory.fileExists(kHostDescription));
            EXPECT_FALSE(entry);
            break;
        case End::EntryLeft:
            EXPECT_FALSE(memory.fileExists(kHostDescription));
            EXPECT_TRUE(entry);
            break;
        case End::Kept:
            EXPECT_TRUE(memory.fileExists(kHostDescription));
            EXPECT_TRUE(entry);
            break;
    }
}

// After an uninstall run: which recorded files are still there. Records of
// files the plug-in never made (sub\cache.tmp) are never there.
void checkRecordsGone(const Machine& m, const std::vector<std::string>& leftBehind) {
    for (const std::string& record : m.records) {
        bool expectLeft = false;
        for (const std::string& left : leftBehind)
            expectLeft = expectLeft || m.memory.samePath(left, record);
        expectLeft = expectLeft && !m.memory.samePath(record, kDataPlugins + "sub\\cache.tmp");
        EXPECT_EQ(m.memory.fileExists(record), expectLeft) << record;
    }
}

// Runs the uninstall again (or for the first time, after an install) without
// any failure, started as the uninstall entry says: it completes and leaves
// none of the files the records name, nor any file the install placed.
void checkUninstallCompletes(Machine& m) {
    SCOPED_TRACE("then an uninstall without failure");
    std::vector<std::string> placed;
    for (const Change& change : m.changes()) {
        if (change.kind == ChangeKind::FileWritten &&
            (m.memory.isInside(change.path, kHostPlugins) ||
             m.memory.isInside(change.path, kDataPlugins))) {
            placed.push_back(change.path);
        }
    }
    m.logged.log().clearFailures();
    m.memory.setOwnPath(kHostSetup);
    m.memory.setCommandLine(kEntryCommand);
    const RunKind kind = m.kind;
    m.kind = RunKind::Uninstall;
    // An uninstall run again keeps the records the install left.
    if (kind != RunKind::Uninstall) m.records = recordsOf(m.memory, kHostDescription);
    m.markStart();
    checkRunHygiene(m, runSetup(m.logged));
    EXPECT_EQ(m.lastBox(), MessageId::MsgUninstallDone) << boxName(m.lastBox());
    checkEnd(m, End::Uninstalled);
    checkChanges(m);
    checkRecordsGone(m, {});
    for (const std::string& path : placed)
        EXPECT_FALSE(m.memory.fileExists(path)) << "left: " << path;
    m.kind = kind;
}

// Runs the uninstall, without failure, from the host copy that an install
// from read-only media left. The stale records name files outside the plug-in
// folders, which stay whatever happened. When the run's own records settled
// in the copy, the uninstall removes the plug-in completely, unless a copy
// kept its read-only attribute, which then stops it; when they did not, it
// completes, deleting at most what the records before the stale ones name.
void checkUninstallAfterReadOnlyInstall(Machine& m) {
    bool readOnlyLeft = false;
    for (const Change& change : m.changes()) {
        if (change.kind == ChangeKind::FileWritten &&
            (m.memory.isInside(change.path, kHostPlugins) ||
             m.memory.isInside(change.path, kDataPlugins))) {
            readOnlyLeft = readOnlyLeft || (m.memory.attributesOf(change.path).value_or(0) &
                                            kAttributeReadOnly) != 0;
        }
    }
    const std::vector<std::string> records = recordsOf(m.memory, kHostDescription);
    bool settled = true;
    for (const std::string& record : records) {
        for (const std::string& stale : kStaleRecords) settled = settled && record != stale;
    }
    if (settled && !readOnlyLeft) {
        checkUninstallCompletes(m);
    } else {
        SCOPED_TRACE(settled ? "then an uninstall that meets a read-only copy"
                             : "then an uninstall from a copy holding stale records");
        m.logged.log().clearFailures();
        m.memory.setOwnPath(kHostSetup);
        m.memory.setCommandLine(kEntryCommand);
        const RunKind kind = m.kind;
        m.kind = RunKind::Uninstall;
        m.records = records;
        m.markStart();
        checkRunHygiene(m, runSetup(m.logged));
        checkChanges(m);
        const MessageId last =
            settled ? MessageId::MsgUninstallFailed : MessageId::MsgUninstallDone;
        EXPECT_EQ(boxName(m.lastBox()), boxName(last));
        m.kind = kind;
    }
    for (const std::string& target : kStaleTargets) {
        EXPECT_TRUE(m.memory.fileExists(target)) << "a stale record's file went: " << target;
    }
}

// ---- the sweep ----

struct Observed {
    std::vector<std::string> boxes;
    std::vector<std::string> changes;
    bool operator==(const Observed&) const = default;
};

Observed observe(const Machine& m) {
    Observed seen;
    for (const MessageBoxRecord& box : m.boxes()) seen.boxes.push_back(box.text);
    for (const Change& change : m.changes())
        seen.changes.push_back(std::string(changeName(change.kind)) + " " + change.path);
    return seen;
}

std::vector<Row> rowsFor(const Machine& m) {
    switch (m.kind) {
        case RunKind::Install:
        case RunKind::ReadOnlyInstall:
            return installRows();
        case RunKind::DoubleClickInstall:
            return doubleClickRows();
        case RunKind::ExtractOnly:
            return extractRows();
        case RunKind::Uninstall:
            return uninstallRows(m.records);
    }
    return {};
}

Expectation expectationAt(const Machine& clean, const std::vector<PlatformCall>& trace,
                          std::size_t n) {
    std::string section;
    std::optional<MessageId> boxBefore;
    std::size_t repeat = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (trace[i].operation == Operation::ReadProfileString) section = trace[i].arguments[0];
        if (trace[i].operation == Operation::MessageBox) {
            boxBefore = messageOf(trace[i].arguments[0], trace[i].arguments[1]);
        }
        if (describe(trace[i]) == describe(trace[n - 1])) ++repeat;
    }
    const Site site{trace[n - 1], section, clean,
                    boxBefore,    repeat,  n >= 2 ? &trace[n - 2] : nullptr};
    for (const Row& row : rowsFor(clean)) {
        if (std::optional<Expectation> expected = row(site)) return *expected;
    }
    ADD_FAILURE() << "no row";
    return {};
}

// The follow-up an end calls for: an uninstall that stopped with its
// description copy in place is run again, an install that left its copies
// in the host folder is uninstalled; either must then complete.
void followUp(Machine& m) {
    if (m.memory.ended()) {
        // The process is gone; what it left is the machine before the run.
        EXPECT_TRUE(m.changes().empty()) << "the run changed something before its abort";
        return;
    }
    const bool copyInPlace = m.memory.fileExists(kHostDescription);
    const bool copiesInPlace = copyInPlace && m.memory.fileExists(kHostSetup);
    if (m.kind == RunKind::Uninstall && copyInPlace) checkUninstallCompletes(m);
    if ((m.kind == RunKind::Install || m.kind == RunKind::DoubleClickInstall) && copiesInPlace)
        checkUninstallCompletes(m);
    if (m.kind == RunKind::ReadOnlyInstall && copiesInPlace) checkUninstallAfterReadOnlyInstall(m);
}

struct SweepCount {
    std::size_t calls = 0;
    std::size_t points = 0;  // calls whose operation can fail
};

SweepCount sweep(RunKind kind) {
    SCOPED_TRACE(kindName(kind));
    Machine clean(kind);
    checkRunHygiene(clean, runSetup(clean.logged));
    const std::vector<PlatformCall> trace(clean.calls().begin(), clean.calls().end());
    const Observed cleanSeen = observe(clean);
    {
        SCOPED_TRACE("without failure");
        // The last row of every table is the end without failure.
        const Expectation expected = rowsFor(clean).back()(Site{trace.front(), "", clean}).value();
        EXPECT_EQ(clean.lastBox(), expected.lastBox) << boxName(clean.lastBox());
        checkEnd(clean, expected.end);
        checkChanges(clean);
        if (kind == RunKind::Uninstall) checkRecordsGone(clean, {});
        followUp(clean);
    }

    SweepCount count;
    count.calls = trace.size();
    for (std::size_t n = 1; n <= trace.size(); ++n) {
        if (canFail(trace[n - 1].operation)) ++count.points;
        for (const FailMode mode : {FailMode::Once, FailMode::FromThenOn}) {
            SCOPED_TRACE(::testing::Message()
                         << "call " << n << " of " << trace.size() << ": " << describe(trace[n - 1])
                         << (mode == FailMode::Once ? ", failing once" : ", failing from then on"));
            Machine m(kind);
            m.logged.log().failOverallCall(m.callStart + n, mode);
            const unsigned code = runSetup(m.logged);
            if (m.logged.log().budgetSpent()) {
                ADD_FAILURE() << "the run did not end";
                continue;
            }
            checkRunHygiene(m, code);
            checkChanges(m);
            if (mode == FailMode::Once) {
                const bool injected = !m.logged.log().injected().empty();
                EXPECT_EQ(injected, canFail(trace[n - 1].operation));
                // Calls up to the failing one are those of the run without it.
                const bool sameStart =
                    m.calls().size() >= n && describe(m.calls()[n - 1]) == describe(trace[n - 1]);
                EXPECT_TRUE(sameStart) << "the run went another way before the failure";
                if (!injected) {
                    EXPECT_TRUE(observe(m) == cleanSeen)
                        << "a call that cannot fail changed the run";
                } else {
                    const Expectation expected = expectationAt(clean, trace, n);
                    EXPECT_EQ(boxName(m.lastBox()), boxName(expected.lastBox)) << "last box";
                    EXPECT_EQ(m.memory.ended(), expected.lastBox == MessageId::MsgAbort);
                    checkEnd(m, expected.end);
                    if (kind == RunKind::Uninstall && expected.end == End::Uninstalled) {
                        checkRecordsGone(m, expected.leftBehind);
                    }
                }
            }
            followUp(m);
            if (::testing::Test::HasFatalFailure()) return count;
        }
    }
    return count;
}

TEST(FailureSweep, EveryCallOfFiveRuns) {
    for (const RunKind kind : {RunKind::Install, RunKind::ExtractOnly, RunKind::Uninstall,
                               RunKind::ReadOnlyInstall, RunKind::DoubleClickInstall}) {
        const SweepCount count = sweep(kind);
        std::cout << "failure sweep, " << kindName(kind) << ": " << count.calls << " calls, "
                  << count.points << " failure points, each failing once and from then on"
                  << std::endl;
        EXPECT_GT(count.points, 0u);
    }
}

// The uninstall over a description copy held against reading for a moment,
// with each call made to fail once and from then on: the run ends, changes
// only what it may, and what it leaves a later run removes completely.
TEST(FailureSweep, EveryCallOfAnUninstallWhoseCopyIsHeldForAMoment) {
    const auto held = [](Machine& m) {
        ASSERT_TRUE(m.memory.holdAgainstReading(kHostDescription, 3));
    };
    Machine clean(RunKind::Uninstall);
    held(clean);
    checkRunHygiene(clean, runSetup(clean.logged));
    EXPECT_EQ(clean.lastBox(), MessageId::MsgUninstallDone);
    checkChanges(clean);
    checkRecordsGone(clean, {});
    const std::size_t calls = clean.calls().size();
    for (std::size_t n = 1; n <= calls; ++n) {
        for (const FailMode mode : {FailMode::Once, FailMode::FromThenOn}) {
            SCOPED_TRACE(::testing::Message() << "call " << n << " of " << calls
                                              << (mode == FailMode::Once ? ", once" : ", on"));
            Machine m(RunKind::Uninstall);
            held(m);
            m.logged.log().failOverallCall(m.callStart + n, mode);
            const unsigned code = runSetup(m.logged);
            ASSERT_FALSE(m.logged.log().budgetSpent()) << "the run did not end";
            checkRunHygiene(m, code);
            checkChanges(m);
            followUp(m);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Every loop of the logic ends when the system stops answering: each run,
// cut off after its Nth call for every N (every later call without effect and
// every failable one failing, as after the process end), returns after a
// short tail of calls.
TEST(FailureSweep, EveryRunEndsWhenThePlatformStopsAtAnyCall) {
    for (const RunKind kind : {RunKind::Install, RunKind::ExtractOnly, RunKind::Uninstall,
                               RunKind::DoubleClickInstall}) {
        SCOPED_TRACE(kindName(kind));
        Machine clean(kind);
        runSetup(clean.logged);
        const std::size_t calls = clean.calls().size();
        for (std::size_t n = 0; n < calls; ++n) {
            SCOPED_TRACE(::testing::Message() << "cut off after call " << n << " of " << calls);
            Machine m(kind);
            m.logged.log().setBudget(m.callStart + n);
            EXPECT_EQ(runSetup(m.logged), 0u);
            EXPECT_TRUE(m.logged.log().budgetSpent());
            EXPECT_LE(m.logged.log().total() - m.callStart - n, calls)
                << "more calls after the cut than the whole run makes";
        }
    }
}

// ---- unattended runs and a second setup ----

// Nobody answers an unattended run: with any call failing, once or from then
// on, it shows no box and opens nothing, exits with a code of the table's
// unattended endings, and that code tells the end: 0 for an install only
// when it left its copies in Tavik's folder, for an uninstall only when the
// copy and the entry are gone; an uninstall that exits otherwise keeps its entry. Its changes
// keep to the places of an interactive run's.
TEST(FailureSweep, EveryCallOfTheUnattendedRuns) {
    std::set<unsigned> codes;
    for (const RunOutcomeRow& row : kRunOutcomes) {
        if (row.unattended) codes.insert(row.exitCode);
    }
    for (const RunKind kind : {RunKind::Install, RunKind::Uninstall}) {
        SCOPED_TRACE(kindName(kind));
        const auto quiet = [kind](Machine& m) {
            m.memory.setCommandLine(kind == RunKind::Uninstall
                                        ? entryCommand(m.memory).value_or("") + " /quiet"
                                        : "\"" + kSource + "setup.exe\" /quiet myplugin");
        };
        Machine clean(kind);
        quiet(clean);
        EXPECT_EQ(runSetup(clean.logged), 0u);
        const std::size_t calls = clean.calls().size();
        for (std::size_t n = 1; n <= calls; ++n) {
            for (const FailMode mode : {FailMode::Once, FailMode::FromThenOn}) {
                SCOPED_TRACE(::testing::Message()
                             << "call " << n << " of " << calls << ": "
                             << describe(clean.calls()[n - 1])
                             << (mode == FailMode::Once ? ", once" : ", from then on"));
                Machine m(kind);
                quiet(m);
                m.logged.log().failOverallCall(m.callStart + n, mode);
                const unsigned returned = runSetup(m.logged);
                const unsigned code = m.memory.exitCode().value_or(returned);
                EXPECT_TRUE(codes.count(code)) << "exit code " << code;
                EXPECT_TRUE(m.boxes().empty()) << "a box in an unattended run";
                EXPECT_TRUE(m.opens().empty()) << "opened " << m.opens().front();
                EXPECT_TRUE(m.logged.log().afterEnd().empty());
                checkChanges(m);
                const bool entry =
                    m.memory.registryKeyExists(RegistryRoot::LocalMachine, kWorldEntryKey);
                // (Registry writes go unexamined, as in every run.)
                if (kind == RunKind::Install && code == 0) {
                    EXPECT_TRUE(m.memory.fileExists(kHostDescription) &&
                                m.memory.fileExists(kHostSetup));
                }
                if (kind == RunKind::Uninstall && code == 0) {
                    EXPECT_FALSE(m.memory.fileExists(kHostDescription));
                } else if (kind == RunKind::Uninstall) {
                    EXPECT_TRUE(entry);
                }
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// A second setup, with any call failing, changes nothing and shows at most
// the one box that says another setup runs; a lock the system cannot tell
// about (its own call failing) stops nobody.
TEST(FailureSweep, EveryCallOfASecondSetup) {
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "interactive");
        const auto second = [unattended](Machine& m) {
            m.memory.setSetupLockTaken(true);
            if (unattended) m.memory.setCommandLine("\"" + kSource + "setup.exe\" myplugin /S");
        };
        Machine clean(RunKind::Install);
        second(clean);
        EXPECT_EQ(runSetup(clean.logged), unattended ? 1618u : 0u);
        const std::size_t calls = clean.calls().size();
        for (std::size_t n = 0; n <= calls; ++n) {
            for (const FailMode mode : {FailMode::Once, FailMode::FromThenOn}) {
                SCOPED_TRACE(::testing::Message() << "call " << n << " of " << calls);
                Machine m(RunKind::Install);
                second(m);
                if (n > 0) m.logged.log().failOverallCall(m.callStart + n, mode);
                runSetup(m.logged);
                const auto& failed = m.logged.log().injected();
                if (!failed.empty() && failed[0].operation == Operation::ClaimSetupLock) continue;
                EXPECT_TRUE(m.changes().empty()) << m.changes().size() << " changes";
                EXPECT_TRUE(m.opens().empty());
                EXPECT_LE(m.boxes().size(), unattended ? 0u : 1u);
                for (const MessageBoxRecord& box : m.boxes()) {
                    EXPECT_EQ(messageOf(box.text, box.caption), MessageId::MsgSetupRunning);
                }
            }
        }
    }
}

// ---- cases the sweep found, kept as plain runs ----

// The sample plug-in installed into the folder the question picks, then the
// program started as the uninstall entry's command.
class AfterInstall : public ::testing::Test {
protected:
    void install(Button chooseFolder) {
        world.withHost().withDataFolder().withPlugin(kSweepDescription).startedForInstall();
        memory.queueAnswers({Button::Yes, chooseFolder, Button::No});
        runSetup(memory);
        memory.setOwnPath(kHostSetup);
        memory.setCommandLine(entryCommand(memory).value_or(""));
        records = recordsOf(memory, kHostDescription);
        ASSERT_EQ(records.size(), 5u);
    }

    void uninstallCompletes() {
        memory.queueAnswers({Button::Yes, Button::Ok});
        runSetup(memory);
        EXPECT_EQ(memory.messageBoxes().back().text, "Uninstall successfully complete.");
        for (const std::string& record : records) EXPECT_FALSE(memory.fileExists(record)) << record;
        EXPECT_FALSE(memory.fileExists(kHostDescription));
    }

    MemoryPlatform memory;
    PluginWorld world{memory};
    std::vector<std::string> records;
};

// Tavik's own entry gone (Tavik uninstalled, its folder left): the uninstall
// offers extraction, finds no plug-in files beside the host copy of the
// description file, and must leave that copy's records as they are.
TEST_F(AfterInstall, ExtractionInsteadOfUninstallKeepsTheRecords) {
    install(Button::Yes);
    memory.deleteRegistryKey(RegistryRoot::LocalMachine, kWorldHostUninstallKey);
    memory.queueAnswers({Button::Yes, Button::Ok});
    runSetup(memory);
    EXPECT_EQ(memory.messageBoxes().back().text, "File not exists...\rmyplugin.dll");
    EXPECT_EQ(recordsOf(memory, kHostDescription), records);

    // Tavik installed again: the uninstall now removes the plug-in.
    world.withHost();
    uninstallCompletes();
}

// The same with the plug-in's files beside the host copy, so that the
// extraction copies them: it writes no records over the installation's.
TEST_F(AfterInstall, ExtractionInsteadOfUninstallWritesNoRecords) {
    install(Button::No);
    memory.deleteRegistryKey(RegistryRoot::LocalMachine, kWorldHostUninstallKey);
    for (const auto& [name, contents] : PluginWorld::pluginFiles()) {
        memory.addFile(kWorldHostFolder + name, contents);
    }
    memory.queueAnswer(Button::Yes);
    runSetup(memory);
    EXPECT_EQ(memory.messageBoxes().back().text, "Tavik is not installed.\rOnly extract?");
    EXPECT_TRUE(memory.fileExists(kExtractFolder + "sub\\data.bin"));
    EXPECT_EQ(memory.shellOpens().back(), kExtractFolder);
    EXPECT_EQ(recordsOf(memory, kHostDescription), records);

    world.withHost();
    uninstallCompletes();
}

// A description file that ships with stale records holding one key twice:
// the run's end of the list takes both, so the uninstall reads back only the
// run's own records and leaves Tavik's program alone.
TEST(StaleRecords, KeyHeldTwiceBeyondTheRunsRecordsIsNotReadBack) {
    const std::string tavik = std::string(kWorldHostFolder) + "tavik.exe";
    MemoryPlatform memory;
    PluginWorld world(memory);
    world.withHost()
        .withPlugin(
            "[General]\r\nName=P\r\nUninstallKey=MyPluginKey\r\n[Files]\r\n0=myplugin.dll\r\n"
            "[DelFiles]\r\n0=C:\\old\r\n1=" +
            tavik + "\r\n1=" + tavik + "\r\n")
        .startedForInstall();
    memory.queueAnswers({Button::Yes, Button::No});
    runSetup(memory);
    EXPECT_EQ(recordsOf(memory, kHostDescription),
              std::vector<std::string>{kHostPlugins + "myplugin.dll"});

    memory.setOwnPath(kHostSetup);
    memory.setCommandLine(kEntryCommand);
    memory.queueAnswers({Button::Yes, Button::Ok});
    runSetup(memory);
    EXPECT_EQ(memory.messageBoxes().back().text, "Uninstall successfully complete.");
    EXPECT_TRUE(memory.fileExists(tavik));
    EXPECT_FALSE(memory.fileExists(kHostPlugins + "myplugin.dll"));
}

}  // namespace
}  // namespace setup
