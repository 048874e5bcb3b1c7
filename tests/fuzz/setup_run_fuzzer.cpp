// Fuzz target: a whole install and then the uninstall over MemoryPlatform,
// with the description file and the plug-in's source files taken from the
// input, every question answered Yes and every notice OK.
//
// Input: one byte of machine flags, then the description file's bytes up to
// the first zero byte, then the names of the files to create in the source
// folder, one a line, up to the next zero byte (the first 16; names that lie
// outside the source folder are not made), then up to five control bytes:
// Tavik's UninstallString form, its DataDir form, the number of the platform
// call to fail (two bytes, low byte first; 0 for none) and the failure mode
// (bit 1: from that call on, else that call only; bit 2: an earlier
// installation of the plug-in, its uninstall key as the description file
// names it, whose copy in Tavik's folder records a file of the data plug-in
// folder, of Tavik's own without one, registered as the plug-in's own;
// bit 3: started without the base name, a double-click, when the source
// names may add other description files; bit 4: after the installation the
// user moves the plug-in folder's subfolder "sub" elsewhere and links it
// back, and nothing behind the link may go; bit 5: Tavik's folder is also
// the drive T: and the uninstall is started through it; bit 6: both
// description files are held against reading for as many reads as a sixth
// control byte says, 255 until the end; bit 7: the base name comes through the wide command line
// with a letter the code page cannot hold, whose best fit is the package's own name, and the
// install changes nothing; bit 8: Tavik's UninstallString and DataDir as a program of the W forms
// writes them, with a letter the code page cannot hold, whose best fits name the world's Tavik and
// data folders, and nothing goes into either), and a seventh (bit 1: a key of the description
// file's uninstall key that holds nothing, which the installation may take; bit 2: both runs
// unattended, started with /quiet, the uninstall by the entry's QuietUninstallString; bit 3:
// another setup holds the setup lock, so that neither run may change anything), and
// an eighth (bit 1: the desktop belongs to another account than the process's, an
// elevation by another user's password, with her own DataDir, its plug-in folder and her
// own Desktop, where the runs must take her folders, never the process account's).
// Missing bytes count as 0.
// Flags: 1 Shift_JIS code page, 2 Japanese user, 4 Tavik not installed,
// 8 no host plug-in folder, 16 a data folder with its plug-in folder,
// 32 Tavik's entry in the 64-bit registry view only, 64 read-only media (the
// description file cannot be written, the source files are read-only), 128
// a downloaded package and an expandable entry (every source file carries
// the mark of the web; Tavik's UninstallString is REG_EXPAND_SZ, its
// Program Files written as %ProgramFiles% in the 64-bit view and as
// %ProgramW6432% in the program's own).
// UninstallString forms (modulo 5): 0 the plain path of unins000.exe, 1 that
// path quoted with an argument, 2 the program name alone, 3 no value, 4 the
// path with forward slashes before its last backslash; each in the view flag
// 32 says.
// DataDir forms (modulo 6): 0 as flag 16 says, 1 blank, 2 relative, 3 a bare
// drive, 4 absolute with slashes, 5 rooted without a drive; each but 0 with
// the data folder and its plug-in folder made, and the folders a relative
// form would name made too, so that using them would show.
// The failing call is counted over both runs, so it may hit either.
//
// Beyond the sanitizers it checks that both runs return 0 (unattended: a code
// of the table's unattended endings, and no box at all), make no call after
// the process end and meet only boxes of known shapes; that nothing is
// written outside the plug-in folders, the desktop extract folder, the
// description files and the host-folder copies, nor in the registry outside
// the uninstall entries; that nothing is deleted outside the plug-in folders
// and the host copy of the description file, no plug-in folder itself,
// whatever the records say; that nothing of anyone else's on the machine (a
// file in another product's PlugIns folder and in a drive's, a file another
// installed plug-in records, another product's uninstall entry, Tavik's own
// programs) is changed by the install, nor by an uninstall of a registered
// installation; and that an uninstall that completed without an injected
// failure leaves no recorded file inside a plug-in folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/run_outcome.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "driver/setup_driver.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "registration/registration.h"
#include "support/deletion_invariant.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

enum Flag : unsigned char {
    kJapaneseCodePage = 1,
    kJapaneseUser = 2,
    kNoTavik = 4,
    kNoHostPlugins = 8,
    kDataFolder = 16,
    kHostIn64BitView = 32,
    kReadOnlyMedia = 64,
    kDownloadedAndExpandable = 128,
};

const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";
const std::string kExtractFolder = std::string(kWorldDesktop) + "\\myplugin\\";
// Without a desktop (an injected failure) the extraction goes below the
// current folder, as designed.
const std::string kRelativeExtractFolder = "C:\\Work\\myplugin\\";
const std::string kEntryCommand = "\"" + kHostSetup + "\" \"myplugin\" u";
// The desktop's own user when she is another account than the process's.
const std::string kUserSid = "S-1-5-21-1004336348-1177238915-682003330-1002";
const std::string kUserDataFolder = "C:\\Users\\standard\\TavikData\\";
const std::string kUserDataPlugins = kUserDataFolder + "PlugIns\\";
const std::string kUserDesktop = "C:\\Users\\standard\\Desktop";
const std::string kUserExtractFolder = kUserDesktop + "\\myplugin\\";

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
std::optional<Button> answerYes(const std::string&, const std::string&, DialogKind kind) {
    switch (kind) {
        case DialogKind::ErrorOk:
        case DialogKind::InfoOk:
            return Button::Ok;
        case DialogKind::ErrorYesNo:
        case DialogKind::QuestionYesNo:
        case DialogKind::QuestionYesNoCancel:
        case DialogKind::QuestionYesNoDefaultNo:
            return Button::Yes;
    }
    return std::nullopt;
}

struct Input {
    unsigned char flags = 0;
    std::string description;
    std::vector<std::string> names;
    unsigned char uninstallForm = 0;
    unsigned char dataDirForm = 0;
    std::size_t failingCall = 0;
    bool failFromThenOn = false;
    bool earlierInstallation = false;
    bool noArgument = false;
    bool linkedSubfolder = false;
    bool throughMappedDrive = false;
    bool heldWhileRead = false;
    unsigned char heldReads = 0;
    bool wideBaseName = false;
    bool wideSettings = false;
    bool emptyEntryKey = false;
    bool quiet = false;
    bool lockTaken = false;
    bool otherDesktopUser = false;
};

Input split(const std::uint8_t* data, std::size_t size) {
    Input input;
    if (size == 0) return input;
    input.flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = rest.find('\0');
    input.description = rest.substr(0, end);
    if (end == std::string::npos) return input;
    std::size_t namesEnd = rest.find('\0', end + 1);
    if (namesEnd == std::string::npos) namesEnd = rest.size();
    std::string line;
    for (std::size_t i = end + 1; i <= namesEnd; ++i) {
        if (i == namesEnd || rest[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && input.names.size() < kMaxNames) input.names.push_back(line);
            line.clear();
        } else {
            line += rest[i];
        }
    }
    const auto control = [&](std::size_t i) -> unsigned char {
        const std::size_t at = namesEnd + 1 + i;
        return at < rest.size() ? static_cast<unsigned char>(rest[at]) : 0;
    };
    input.uninstallForm = control(0) % 5;
    input.dataDirForm = control(1) % 6;
    input.failingCall = control(2) | (static_cast<std::size_t>(control(3)) << 8);
    input.failFromThenOn = (control(4) & 1) != 0;
    input.earlierInstallation = (control(4) & 2) != 0;
    input.noArgument = (control(4) & 4) != 0;
    input.linkedSubfolder = (control(4) & 8) != 0;
    input.throughMappedDrive = (control(4) & 16) != 0;
    input.heldWhileRead = (control(4) & 32) != 0;
    input.heldReads = control(5);
    input.wideBaseName = (control(4) & 64) != 0;
    input.wideSettings = (control(4) & 128) != 0;
    input.emptyEntryKey = (control(6) & 1) != 0;
    input.quiet = (control(6) & 2) != 0;
    input.lockTaken = (control(6) & 4) != 0;
    input.otherDesktopUser = (control(7) & 1) != 0;
    return input;
}

// Tavik's registry values as the control bytes ask, and the folders that a
// relative value would lead to, so that a run that used one would write there.
void arrangeRegistry(MemoryPlatform& memory, const Input& input) {
    if (!(input.flags & kNoTavik)) {
        const std::string program = std::string(kWorldHostFolder) + "unins000.exe";
        const std::string key = kWorldHostUninstallKey;
        const RegistryView view =
            (input.flags & kHostIn64BitView) ? RegistryView::Bits64 : RegistryView::Default;
        switch (input.uninstallForm) {
            case 1:
                memory.setRegistryText(RegistryRoot::LocalMachine, key, "UninstallString",
                                       "\"" + program + "\" /x", true, view);
                break;
            case 2:
                memory.setRegistryText(RegistryRoot::LocalMachine, key, "UninstallString",
                                       "unins000.exe", true, view);
                break;
            case 4:
                memory.setRegistryText(RegistryRoot::LocalMachine, key, "UninstallString",
                                       "C:/Program Files/Tavik\\unins000.exe", true, view);
                break;
            default:
                break;
        }
    }
    if (!(input.flags & kNoTavik) && (input.flags & kDownloadedAndExpandable)) {
        const RegistryView view =
            (input.flags & kHostIn64BitView) ? RegistryView::Bits64 : RegistryView::Default;
        auto value = memory.registryText(RegistryRoot::LocalMachine, kWorldHostUninstallKey,
                                         "UninstallString", view);
        const std::string programFiles = "C:\\Program Files";
        if (value && value->find(programFiles) != std::string::npos) {
            value->replace(value->find(programFiles), programFiles.size(),
                           view == RegistryView::Bits64 ? "%ProgramFiles%" : "%ProgramW6432%");
            memory.setRegistryBytes(RegistryRoot::LocalMachine, kWorldHostUninstallKey,
                                    "UninstallString", 2, *value + '\0', view);
        }
    }
    static const char* const kDataDirs[] = {
        "", "", "TavikData", "C:", "C:/Users/me/TavikData", "\\Users\\me\\TavikData"};
    if (input.dataDirForm != 0) {
        memory.addFolder(kWorldDataPlugins);
        memory.setRegistryText(RegistryRoot::CurrentUser, kWorldSettingsKey, "DataDir",
                               kDataDirs[input.dataDirForm]);
    }
    if (input.wideSettings && !(input.flags & kNoTavik)) {
        memory.setRegistryText(
            RegistryRoot::LocalMachine, kWorldHostUninstallKey, "UninstallString",
            u"C:\\Program File\u015B\\Tavik\\unins000.exe",
            (input.flags & kHostIn64BitView) ? RegistryView::Bits64 : RegistryView::Default);
    }
    if (input.wideSettings) {
        memory.addFolder(kWorldDataPlugins);
        memory.setRegistryText(RegistryRoot::CurrentUser, kWorldSettingsKey, "DataDir",
                               u"C:\\Users\\me\\TavikDat\u0105");
    }
    // Below the current folder C:\Work\ and the root of its drive.
    for (const char* folder :
         {"C:\\Work\\PlugIns", "C:\\Work\\TavikData\\PlugIns", "C:\\PlugIns"}) {
        memory.addFolder(folder);
    }
}

// Things of others that no run may take: files in other products' and a
// drive's PlugIns folders, one another installed plug-in records, and
// another product's uninstall entry (a fuzzed UninstallKey may name it).
const std::string kOthersFiles[] = {
    "C:\\Program Files\\OtherApp\\PlugIns\\core.dll", "C:\\PlugIns\\core.dll",
    std::string(kWorldDesktop) + "\\readme.txt", std::string(kWorldHostFolder) + "tavik.exe"};
const std::string kSharedFile = std::string(kWorldHostPlugins) + "shared.dll";
const std::string kOtherEntry = std::string(kUninstallRoot) + "\\OtherProduct";
const std::string kOtherCommand = "\"C:\\Other\\uninst.exe\" /S";

void arrangeOthers(MemoryPlatform& memory) {
    for (const std::string& path : kOthersFiles) memory.addFile(path, "others' bytes");
    if (memory.folderExists(kWorldHostPlugins)) {
        memory.addFile(kSharedFile, "others' bytes");
        memory.addFile(std::string(kWorldHostFolder) + "other.inf",
                       "[General]\r\nName=Other\r\nUninstallKey=OtherPlugIn\r\n[Files]\r\n"
                       "0=shared.dll\r\n[DelFiles]\r\n0=" +
                           kSharedFile + "\r\n");
    }
    memory.setRegistryText(RegistryRoot::LocalMachine, kOtherEntry, "UninstallString",
                           kOtherCommand);
}

// Files of others keep their bytes; the one another plug-in records may be
// replaced by this plug-in's own file of that name, but never deleted.
// An earlier installation of the plug-in: its file in a plug-in folder, its
// records in the copy in Tavik's folder, its entry. Keys the program refuses
// anyway are left out, so that Tavik's own entry stays as it is.
void arrangeEarlierInstallation(MemoryPlatform& memory) {
    const auto key = memory.profileValue(kWorldDescription, "General", "UninstallKey");
    if (!key || trim(*key).empty() || asciiLowerCase(trim(*key)) == "tavik" ||
        trim(*key).find('\\') != std::string::npos || !memory.folderExists(kWorldHostFolder)) {
        return;
    }
    // Another product's entry of that name stays that product's.
    const std::string entry = std::string(kUninstallRoot) + "\\" + trim(*key);
    if (memory.registryKeyExists(RegistryRoot::LocalMachine, entry)) return;
    const std::string folder =
        memory.folderExists(kWorldDataPlugins) ? kWorldDataPlugins : kWorldHostPlugins;
    if (!memory.folderExists(folder)) return;
    const std::string old = folder + "old version.dll";
    memory.addFile(old, "an earlier version");
    memory.addFile(kWorldHostDescription, "[General]\r\nUninstallKey=" + trim(*key) +
                                              "\r\n[DelFiles]\r\n0=" + old + "\r\n");
    memory.setRegistryText(RegistryRoot::LocalMachine, entry, "UninstallString", kEntryCommand);
}

void checkOthersKept(const MemoryPlatform& memory) {
    for (const std::string& path : kOthersFiles) {
        require(memory.fileContents(path) == std::optional<std::string>("others' bytes"),
                "changed a file of another's:", path);
    }
    if (memory.fileExists(std::string(kWorldHostFolder) + "other.inf")) {
        require(memory.fileExists(kSharedFile), "took a file another plug-in records");
    }
    require(memory.registryText(RegistryRoot::LocalMachine, kOtherEntry, "UninstallString") ==
                kOtherCommand,
            "changed another product's entry");
}

// True when the host copy's own uninstall entry runs this copy: the
// installation registered, so its records settled in the copy.
bool registered(const MemoryPlatform& memory) {
    const auto key = memory.profileValue(kWorldHostDescription, "General", "UninstallKey");
    if (!key) return false;
    const std::string entry = std::string(kUninstallRoot) + "\\" + trim(*key);
    return memory.registryText(RegistryRoot::LocalMachine, entry, "UninstallString") ==
           std::optional<std::string>(kEntryCommand);
}

bool strictlyInside(const MemoryPlatform& memory, const std::string& path,
                    const std::string& folder) {
    return memory.isInside(path, folder) && !memory.samePath(path, folder);
}

// Tavik's own plug-in folder and a data plug-in folder: the process
// account's, or the desktop user's when she is another account (whose
// folders a run that cannot tell her apart, by an injected failure, passes
// over for the process account's, as runs always did).
bool inWorldPluginFolder(const MemoryPlatform& memory, const std::string& path,
                         const Input& input) {
    return strictlyInside(memory, path, kWorldHostPlugins) ||
           strictlyInside(memory, path, kWorldDataPlugins) ||
           (input.otherDesktopUser && strictlyInside(memory, path, kUserDataPlugins));
}

// True when the path lies where only a run for the process's account writes
// (its data plug-in folder, its Desktop's extract folder).
bool inProcessAccountsFolders(const MemoryPlatform& memory, const std::string& path) {
    return strictlyInside(memory, path, kWorldDataPlugins) || memory.isInside(path, kExtractFolder);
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

bool isUnattendedCode(unsigned code) {
    for (const RunOutcomeRow& row : kRunOutcomes) {
        if (row.unattended && row.exitCode == code) return true;
    }
    return false;
}

void checkRun(MemoryPlatform& memory, const CallLog& log, unsigned returned,
              std::size_t changesBefore, std::size_t boxesBefore, const Input& input) {
    const unsigned code = memory.exitCode().value_or(returned);
    require(!log.budgetSpent(), "a run that does not end");
    require(input.quiet ? isUnattendedCode(code) : code == 0, "exit code");
    if (input.quiet) require(memory.messageBoxes().size() == boxesBefore, "a box, unattended");
    // A lock the system cannot tell about (its claim failing) stops nobody.
    bool lockUnknown = false;
    for (const InjectedFailure& failure : log.injected()) {
        lockUnknown = lockUnknown || failure.operation == Operation::ClaimSetupLock;
    }
    if (input.lockTaken && !lockUnknown) {
        require(memory.changes().size() == changesBefore, "a change beside another setup");
        require(input.quiet ? code == 1618 : memory.messageBoxes().size() == boxesBefore + 1,
                "not stopped by the setup lock");
    }
    require(log.afterEnd().empty(), "platform call after the process end");
    require(!memory.hadUnexpectedMessageBox(), "a box of unknown shape");
    require(memory.answersLeft() == 0, "an answer left for a box that did not come");
    const std::string entryRoot = std::string(kUninstallRoot) + "\\";
    for (std::size_t i = changesBefore; i < memory.changes().size(); ++i) {
        const Change& change = memory.changes()[i];
        switch (change.kind) {
            case ChangeKind::FileWritten:
            case ChangeKind::FolderCreated:
            case ChangeKind::AttributesSet:
                require(!input.otherDesktopUser || !log.injected().empty() ||
                            !inProcessAccountsFolders(memory, change.path),
                        "written in the process account's folders for another user:", change.path);
                require(inWorldPluginFolder(memory, change.path, input) ||
                            memory.isInside(change.path, kExtractFolder) ||
                            (input.otherDesktopUser &&
                             memory.isInside(change.path, kUserExtractFolder)) ||
                            memory.isInside(change.path, kRelativeExtractFolder) ||
                            memory.samePath(change.path, kWorldDescription) ||
                            memory.samePath(change.path, kWorldHostDescription) ||
                            memory.samePath(change.path, kHostSetup),
                        "written outside the allowed places:", change.path);
                break;
            case ChangeKind::FileDeleted:
            case ChangeKind::FolderRemoved: {
                const std::string broken = deletionOutsidePluginFolders(memory, change);
                require(broken.empty(), broken.c_str());
                break;
            }
            case ChangeKind::RegistryKeyCreated:
            case ChangeKind::RegistryValueWritten:
            case ChangeKind::RegistryValueDeleted:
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
        const RegistryView view =
            (input.flags & kHostIn64BitView) ? RegistryView::Bits64 : RegistryView::Default;
        if (input.uninstallForm == 3) {
            // Tavik's folder and its entry's key, without the value.
            memory.addFile(std::string(kWorldHostFolder) + "tavik.exe", "MZ tavik");
            if (!(input.flags & kNoHostPlugins)) memory.addFolder(kWorldHostPlugins);
            memory.addRegistryKey(RegistryRoot::LocalMachine, kWorldHostUninstallKey, view);
        } else {
            world.withHost(!(input.flags & kNoHostPlugins), view);
        }
    }
    if (input.flags & kDataFolder) world.withDataFolder();
    arrangeRegistry(memory, input);
    if (input.otherDesktopUser) {
        memory.setDesktopOwner({DesktopOwnerKind::OtherAccount, kUserSid, kMemoryAccountSid},
                               kUserDesktop);
        memory.addFolder(kUserDesktop);
        memory.addFolder(kUserDataPlugins);
        memory.setRegistryText(RegistryRoot::Users, kUserSid + "\\" + kWorldSettingsKey, "DataDir",
                               kUserDataFolder);
    }
    arrangeOthers(memory);
    memory.addFile(kWorldDescription, input.description);
    if (input.earlierInstallation) arrangeEarlierInstallation(memory);
    const auto uninstallKey = memory.profileValue(kWorldDescription, "General", "UninstallKey");
    if (input.emptyEntryKey && uninstallKey && !trim(*uninstallKey).empty()) {
        const std::string entry = std::string(kUninstallRoot) + "\\" + trim(*uninstallKey);
        if (!memory.registryKeyExists(RegistryRoot::LocalMachine, entry))
            memory.addRegistryKey(RegistryRoot::LocalMachine, entry);
    }
    for (const std::string& name : input.names) {
        const std::string path = kWorldSource + name;
        if (strictlyInside(memory, path, kWorldSource) &&
            !memory.samePath(path, kWorldDescription)) {
            memory.addFile(path, "contents of " + name);
        }
    }
    if (input.flags & kDownloadedAndExpandable) {
        memory.setZoneIdentifier(kWorldDescription);
        memory.setZoneIdentifier(kWorldSource + std::string("setup.exe"));
        for (const std::string& name : input.names) memory.setZoneIdentifier(kWorldSource + name);
    }
    if (input.flags & kReadOnlyMedia) {
        memory.setImmutable(kWorldDescription);
        for (const std::string& name : input.names) memory.setReadOnly(kWorldSource + name);
    }
    world.startedForInstall();
    if (input.noArgument) world.startedAs(std::string(kWorldSource) + "setup.exe", "");
    if (input.quiet) {
        world.startedAs(std::string(kWorldSource) + "setup.exe",
                        input.noArgument ? "/quiet" : "myplugin /quiet");
    }
    memory.setSetupLockTaken(input.lockTaken);
    // A scanner holding the description files: their reads wait, or fail the run.
    const unsigned heldReads =
        input.heldReads == 255 ? MemoryPlatform::kHeldUntilLetGo : input.heldReads;
    if (input.heldWhileRead) {
        for (const char* path : {kWorldDescription, kWorldHostDescription}) {
            memory.holdAgainstReading(path, heldReads);
        }
    }
    if (input.wideBaseName) {
        memory.setCommandLine(input.quiet ? u"\"D:\\Source\\setup.exe\" myplugi\u0144 /quiet"
                                          : u"\"D:\\Source\\setup.exe\" myplugi\u0144");
    }
    memory.setAnswerer(answerYes);
    LoggedPlatform logged(memory);
    logged.log().setBudget(kCallBudget);
    if (input.failingCall != 0) {
        logged.log().failOverallCall(input.failingCall,
                                     input.failFromThenOn ? FailMode::FromThenOn : FailMode::Once);
    }

    checkRun(memory, logged.log(), runSetup(logged), 0, 0, input);
    checkOthersKept(memory);
    if (input.wideBaseName) require(memory.changes().empty(), "a best-fitted base name was used");
    for (const Change& change : memory.changes()) {
        require(!input.wideSettings || (!memory.isInside(change.path, kWorldHostFolder) &&
                                        !memory.isInside(change.path, kWorldDataFolder)),
                "a best-fitted setting was used:", change.path);
    }
    // Installed copies lose the mark of the web, unless a failure hid it
    // from the deletion; the copies extracted to the desktop keep it.
    if (logged.log().injected().empty() && (input.flags & kDownloadedAndExpandable)) {
        for (const Change& change : memory.changes()) {
            if (change.kind != ChangeKind::FileWritten || !memory.fileExists(change.path) ||
                memory.samePath(change.path, kWorldDescription))
                continue;
            const bool onDesktop = memory.isInside(change.path, kWorldDesktop) ||
                                   memory.isInside(change.path, kUserDesktop);
            require(
                memory.hasZoneIdentifier(change.path) == onDesktop,
                onDesktop ? "an extracted copy lost its mark" : "an installed copy kept its mark");
        }
    }
    if (memory.ended()) return;  // MsgAbort: the process is gone
    // Records that settled nowhere leave the copy with whatever the package
    // shipped, and nothing registered: that copy is no installation's.
    const bool ownInstallation = registered(memory);

    // The user's folder the subfolder now lives in, behind a link.
    const std::string moved = "C:\\Users\\me\\Documents\\moved sub";
    std::vector<std::string> behindLink;
    memory.addFolder("C:\\Users\\me\\Documents");
    if (input.linkedSubfolder &&
        memory.moveBehindLink(std::string(kWorldHostPlugins) + "sub", moved)) {
        for (const std::string& entry : memory.entries()) {
            if (memory.isInside(entry, moved) && memory.fileExists(entry))
                behindLink.push_back(entry);
        }
    }

    // The uninstall, started as the entry's command would start it, or
    // through another drive letter onto Tavik's folder.
    const std::vector<std::string> records = recordsOf(memory, kWorldHostDescription);
    if (input.heldWhileRead) memory.holdAgainstReading(kWorldHostDescription, heldReads);
    // The quiet command as the entry holds it, read with the test's eyes
    // (uncounted); without an entry, the one it would hold.
    std::string quietCommand = kEntryCommand + " /quiet";
    if (const auto key = memory.profileValue(kWorldHostDescription, "General", "UninstallKey")) {
        quietCommand = memory
                           .registryText(RegistryRoot::LocalMachine,
                                         std::string(kUninstallRoot) + "\\" + trim(*key),
                                         "QuietUninstallString")
                           .value_or(quietCommand);
    }
    if (input.throughMappedDrive && memory.mapDrive("T:", kWorldHostFolder)) {
        memory.setOwnPath("T:\\setup.exe");
        memory.setCommandLine(std::string("\"T:\\setup.exe\" \"myplugin\" u") +
                              (input.quiet ? " /quiet" : ""));
    } else {
        memory.setOwnPath(kHostSetup);
        memory.setCommandLine(input.quiet ? quietCommand : kEntryCommand);
    }
    const std::size_t changesBefore = memory.changes().size();
    const std::size_t boxesBefore = memory.messageBoxes().size();
    const std::size_t callsBefore = logged.log().total();
    const unsigned uninstallCode = runSetup(logged);
    checkRun(memory, logged.log(), uninstallCode, changesBefore, boxesBefore, input);
    if (ownInstallation) checkOthersKept(memory);
    for (const std::string& path : behindLink) {
        require(memory.fileExists(path), "deleted through a link:", path);
    }
    // A failure the uninstall met may hide a file from it, as a missing one.
    for (const InjectedFailure& failure : logged.log().injected()) {
        if (failure.overallCall > callsBefore) return;
    }

    bool completed = input.quiet && !input.lockTaken && uninstallCode == 0;
    for (std::size_t i = boxesBefore; i < memory.messageBoxes().size(); ++i) {
        const MessageBoxRecord& box = memory.messageBoxes()[i];
        completed = completed || box.text == buildMessage(MessageId::MsgUninstallDone,
                                                          input.flags & kJapaneseUser, {})
                                                 .text[0]
                                                 .bytes;
    }
    // Records that could never be read are never taken for the list's end.
    if (input.heldWhileRead && input.heldReads == 255) {
        require(!completed, "an uninstall that could not read its records completed");
    }
    if (!completed) return;
    require(!memory.fileExists(kWorldHostDescription), "the description copy left");
    const std::vector<std::string> entries = memory.entries();
    for (const std::string& record : records) {
        // Windows' ANSI functions take no longer path, so no such file exists.
        if (record.size() >= kMaxPath || !memory.fileExists(record)) continue;
        // What a record names outside the plug-in folders stays by design.
        for (const std::string& entry : entries) {
            require(!memory.samePath(entry, record) || !insidePluginFolder(memory, entry),
                    "a recorded file left:", record);
        }
    }
}

}  // namespace
}  // namespace setup

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setup::runOne(setup::split(data, size));
    return 0;
}
