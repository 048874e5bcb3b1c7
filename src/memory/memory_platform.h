// MemoryPlatform: the whole PlatformServices in memory, for the unit tests
// and for programs that run the logic without a real system.
//
// It holds drives with files and folders, description files read and written
// by the rules Wine's profile functions follow, a registry with three roots
// (HKEY_USERS\<SID> of the process's account is HKEY_CURRENT_USER; a test
// puts another user's hive there under her SID),
// (64-bit Windows by default: HKEY_LOCAL_MACHINE\Software of the program's
// own view lies in Software\WOW6432Node of the 64-bit view),
// top-level windows with scripted close behaviour, message-box answers from a
// queue or from a function of the box's text, one ordered log of what the user
// and the system would see, and a record of every change to files, folders
// and registry. It uses no exceptions and no <windows.h>, so that it builds wherever the logic
// does. It does not sleep, show anything, start processes or touch the real file system; it knows
// no UNC paths, no short names, no time zones (file times are local times) and no other code pages
// than 932 and 1252.
//
// The pure rules it follows stand apart: profile_format (the profile files),
// ansi_text (lead bytes, lower case) and full_path (GetFullPathNameA); this
// is the machine they act on. It counts and fails no call: LoggedPlatform
// over it does (the call record, failure injection, the call budget and the
// calls after the process end), and tells it of the boxes, opens and close
// requests it failed, which the machine records as failed among its events.
//
// Members named after a PlatformServices operation are the platform; every
// other member is the caller's side (a test's or a checker's).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/logged_platform.h"
#include "memory/profile_format.h"
#include "platform/platform_services.h"

namespace setup {

// Further attribute bits with their Windows values (kAttributeReadOnly and
// kAttributeDirectory stand in platform_services.h).
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;

// The SID of the account the in-memory process runs as, unless a test says otherwise.
inline constexpr char kMemoryAccountSid[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

// A last-write time, already in local time. FileTime{1975} is 1 January 1975.
struct FileTime {
    int year = 2020;
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

// Which Windows the fake system is, for the registry views.
enum class WindowsBits {
    Bits64,  // HKLM\Software of the default view redirected to Software\WOW6432Node
    Bits32,  // one view only: the 64-bit view flag changes nothing
};

// How a window reacts to close requests.
enum class WindowBehaviour {
    ClosesAtOnce,      // gone right after the first delivered close request
    ClosesAfterPolls,  // found by N more findWindow calls after the request, then gone
    NeverCloses,       // stays whatever happens
};

// A piece of a message box's text as handed over, kept.
struct RecordedPiece {
    std::string bytes;
    TextCodePage codePage = TextCodePage::Ansi;
};

// One message box the program showed (or tried to show).
struct MessageBoxRecord {
    std::string caption;
    std::string text;                   // the pieces' bytes joined in order
    std::vector<RecordedPiece> pieces;  // as handed over, with their code pages
    DialogKind kind = DialogKind::ErrorOk;
    Button answer = Button::None;  // what the fake returned
    bool unexpected = false;       // no scripted answer was left
    bool failed = false;           // failed by injection; nothing was shown
};

enum class EventKind { MessageBox, ShellOpen, Pause, EndProcess, CloseRequest };

// One entry of the ordered event log.
// (The small fields stand together: a run keeps one per pause.)
struct Event {
    EventKind kind = EventKind::Pause;
    unsigned number = 0;               // Pause: milliseconds; EndProcess: exit code
    std::size_t boxIndex = 0;          // MessageBox: index into messageBoxes()
    std::string path;                  // ShellOpen: the path as handed over
    WindowHandle window = 0;           // CloseRequest: the handle as handed over
    OpenWay way = OpenWay::NotOpened;  // ShellOpen: which way it went
    bool failed = false;               // ShellOpen, CloseRequest: failed by injection
};

enum class ChangeKind {
    FileWritten,  // created or replaced by copyFile, or written as a profile
    FileDeleted,
    FolderCreated,
    FolderRemoved,
    AttributesSet,       // of a file or folder
    RegistryKeyCreated,  // by writeRegistryTexts, parents included
    RegistryValueWritten,
    RegistryKeyDeleted,
    RegistryValueDeleted,
};

// One change the program made (successful operations only).
// (The kind and the root stand together: a run keeps one per file copied.)
struct Change {
    ChangeKind kind = ChangeKind::FileWritten;
    RegistryRoot root = RegistryRoot::LocalMachine;  // registry changes only
    std::string path;       // files and folders: full path as stored; registry: the key
    std::string valueName;  // RegistryValueWritten and RegistryValueDeleted only
};

// A registry value as stored: its type's Windows value and its bytes exactly.
struct RegistryEntry {
    std::uint32_t type = 1;
    std::string bytes;
};

// A file's bytes as every holder of them shares them: files placed from one
// source on several machines, and copies of a file, keep the bytes once.
// Nothing changes them in place; a change of the file gives it new bytes.
class SharedBytes {
public:
    SharedBytes() = default;
    SharedBytes(std::string bytes)  // NOLINT: bytes are given as text everywhere
        : block_(new Block{1, std::move(bytes)}) {}
    SharedBytes(const char* bytes) : SharedBytes(std::string(bytes)) {}  // NOLINT: as above
    SharedBytes(const SharedBytes& other) noexcept : block_(other.block_) { hold(block_); }
    SharedBytes(SharedBytes&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedBytes& operator=(SharedBytes other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedBytes() { release(block_); }

    const std::string& str() const { return block_ ? block_->bytes : empty_; }
    operator const std::string&() const { return str(); }  // NOLINT: read as text
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    // The bytes as held, for a holder that keeps views into them.
    std::shared_ptr<const std::string> shared() const {
        if (!block_) return std::make_shared<const std::string>();
        hold(block_);
        Block* const block = block_;
        return std::shared_ptr<const std::string>(&block->bytes,
                                                  [block](const std::string*) { release(block); });
    }
    // The same bytes, not only equal ones (for the tests of the sharing).
    bool sharesWith(const SharedBytes& other) const { return block_ && block_ == other.block_; }
    friend bool operator==(const SharedBytes& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedBytes& a, const char* b) { return a.str() == b; }

private:
    // One pointer a holder: every file of a run holds one (most of them
    // none in a checker's run, whose package files are placed without bytes).
    struct Block {
        std::atomic<std::size_t> holders;
        const std::string bytes;
    };
    static void hold(Block* block) noexcept {
        if (block) block->holders.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Block* block) noexcept {
        if (block && block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
    }
    static inline const std::string empty_;
    Block* block_ = nullptr;
};

// The button for a box from its text, caption and kind, or nothing when the
// script has no answer for it (the box is then recorded as unexpected).
using BoxAnswerer = std::function<std::optional<Button>(
    const std::string& text, const std::string& caption, DialogKind kind)>;

class MemoryPlatform final : public PlatformServices, public FailedCallWitness {
public:
    // A system in the code page with drive C:\ (empty), current folder
    // C:\Work\ (not created), Windows folder C:\Windows\ (not created),
    // language "ENU", own path C:\Work\setup.exe, command line
    // "C:\Work\setup.exe" in double quotes, and no desktop folder.
    explicit MemoryPlatform(CodePage codePage = CodePage::Western);

    // ---- The platform ----

    bool isLeadByte(unsigned char byte) const override;

    // Wine's profile rules (see memory_profiles.cpp): sections and keys match
    // without case; blanks around names and values dropped; one pair of
    // matching quotes (' or ") around a value dropped; the first section of a
    // name and the first key of a name win; CR, LF and CRLF end lines. A bare
    // file name means the Windows folder. Read-only, immutable or held-open
    // files, and missing folders, refuse writes.
    std::string readProfileString(const std::string& section, const std::string& key,
                                  std::size_t capacity, const std::string& path) override;
    // A held-open file refuses as in use.
    FileResult writeProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
    FileResult deleteProfileKey(const std::string& section, const std::string& key,
                                const std::string& path) override;

    // Fails on a missing key or value, a value not of a text type, and on
    // values stored in more than capacity bytes (a stored terminating zero
    // counts; 256 bytes without one fit the default). The text ends at the
    // first zero. Values are held as the code page names them (see
    // setRegistryText): it knows no short names.
    std::optional<RegistryText> readRegistryValue(
        RegistryRoot root, const std::string& key, const std::string& valueName, RegistryView view,
        std::size_t capacity = kRegistryTextCapacity) override;
    // Wine's rules: a %NAME% of no variable, and a % without a closing one,
    // stay as they are; names match without case (A-Z). Nothing when the
    // result and its zero need more than 2048 bytes.
    std::optional<std::string> expandEnvironment(const std::string& text) override;
    // Writes and deletions go through the default view.
    // Stores each text with a terminating zero (an empty one as no bytes),
    // each number as REG_DWORD's four bytes, low first, and deletes each
    // removed value (a deletion of a missing one is no change); nothing when
    // the root is not writable.
    void writeRegistryTexts(RegistryRoot root, const std::string& key,
                            std::span<const RegistryData> values) override;
    using PlatformServices::writeRegistryTexts;
    // Only a key without subkeys, and never a root.
    void deleteRegistryKey(RegistryRoot root, const std::string& key) override;
    // In the default view.
    std::optional<bool> probeRegistryKey(RegistryRoot root, const std::string& key) override;
    // In the default view.
    std::optional<RegistryKeyContents> registryKeyContents(RegistryRoot root,
                                                           const std::string& key) override;

    std::optional<std::uint32_t> attributes(const std::string& path) override;
    // Keeps the directory flag of folders; 0 or kAttributeNormal leave no bit.
    bool setAttributes(const std::string& path, std::uint32_t attributes) override;
    // * and ? match within the last part ("." and ".." first outside a root,
    // then name order); a path with a trailing backslash, a root or an empty
    // path finds nothing.
    std::optional<FoundEntry> findFile(const std::string& path) override;
    // The names findFile's rules match, in its order.
    std::vector<std::string> findNames(const std::string& pattern) override;
    // fullPathOf (full_path.h) with the current folder and the code page.
    std::optional<std::string> fullPath(const std::string& path) override;
    // What the path leads to, through links and mapped drives: the drive's
    // serial (the drive a mapping leads to) and the node's own number.
    // Nothing when nothing is there.
    std::optional<FileIdentity> fileIdentity(const std::string& path) override;
    // Fails on a missing file or a folder; in use while the file is held
    // against reading (each such refusal counts).
    FileResult openForReading(const std::string& path) override;
    // Fails on a missing source, a folder at either end, a missing
    // destination folder, the same file, a read-only, immutable or held-open
    // destination, or a hidden or system destination whose bits the source
    // lacks (Windows; Wine checks neither); a held-open destination refuses
    // as in use. The copy gets the source's bytes, attributes, time and mark
    // of the web.
    // A source held against reading refuses as in use (each such refusal
    // counts).
    FileResult copyFile(const std::string& from, const std::string& to) override;
    // Fails on a folder, a missing file, a read-only, immutable or held-open
    // file (in use). "FILE:Zone.Identifier" deletes the file's mark of the
    // web, and fails where the file has none; no other stream exists. The
    // stream is taken off the last part of the normalized path, as Windows
    // does. A stream's deletion is not recorded among the changes.
    FileResult deleteFile(const std::string& path) override;
    // Fails when the parent is missing or the path exists.
    bool createFolder(const std::string& path) override;
    // Removes only an empty, writable folder that is not the current folder
    // and not a drive root.
    void removeFolder(const std::string& path) override;

    std::optional<std::string> desktopFolder() override;
    // The desktop's shell way when the system has a desktop shell (it has
    // unless setDesktopShell says otherwise), else the direct one; the way
    // is logged with the open.
    OpenWay shellOpen(const std::string& path) override;
    // The owner setDesktopOwner gave (by default the process's account,
    // kMemoryAccountSid).
    std::optional<DesktopOwner> desktopOwner() override;
    // The owner's Desktop: none without a desktop, desktopFolder()'s when
    // the process's account owns it, else the one setDesktopOwner gave.
    std::optional<std::string> desktopOwnerFolder() override;

    // The first open window of the class (class names match without case).
    std::optional<WindowHandle> findWindow(const std::string& className) override;
    void askWindowToClose(WindowHandle window) override;

    // Answers from the answerer when one is set, else with the next queued
    // button; with no answer the box is recorded as unexpected and
    // Button::None returned.
    Button messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                      DialogKind kind) override;

    std::string userLanguage() override;
    // True unless another process holds the lock (setSetupLockTaken); the
    // program's own claims, one per run, all hold it.
    std::optional<bool> claimSetupLock() override;
    // ansiLowerCase (ansi_text.h) in the code page.
    std::string lowerCase(const std::string& text) override;
    // The clock's date (setClock).
    LocalDate localDate() override;
    std::string ownPath() override;
    // As set (setCommandLine).
    std::string commandLine() override;
    // Logged, never slept.
    void pause(unsigned milliseconds) override;
    // Logged; exitCode() keeps the first one's code. (What a call after it
    // does is LoggedPlatform's to model: the machine alone carries on.)
    void endProcess(unsigned exitCode) override;

    // ---- Calls failed above it (LoggedPlatform) ----

    // Recorded as failed: a box with no answer (none used), an open that
    // went no way, a close request that reached no window.
    void failedMessageBox(const std::vector<TextPiece>& text, const std::string& caption,
                          DialogKind kind) override;
    void failedShellOpen(const std::string& path) override;
    void failedCloseRequest(WindowHandle window) override;

    // ---- Run context (test side) ----

    void setLanguage(const std::string& abbreviation);
    void setOwnPath(const std::string& path);
    void setCommandLine(const std::string& commandLine);
    // A command line in UTF-16 (as the wide start of a program gives it),
    // held as commandLine() gives it: each character the code page cannot
    // hold as "?", where the ANSI form would best-fit it ("Zólw" for "Żółw").
    void setCommandLine(const std::u16string& commandLine);
    // Another setup process holds the machine-wide setup lock (or not).
    void setSetupLockTaken(bool taken);
    // The folder desktopFolder() reports (as given, not created), or none.
    void setDesktopFolder(std::optional<std::string> folder);
    // Whether a desktop shell runs that opens things as the desktop's user
    // (none on Server Core, in some Wine prefixes).
    void setDesktopShell(bool running);
    // Who owns the desktop, and, for another account, that user's Desktop
    // (as given, not created). A desktop user apart from the process's
    // account: an elevation by another account's password.
    void setDesktopOwner(DesktopOwner owner, std::optional<std::string> folder = std::nullopt);
    // The folder relative paths resolve against; made full by the same rules.
    void setCurrentFolder(const std::string& folder);
    // Where bare profile file names go (GetPrivateProfileString's rule).
    void setWindowsFolder(const std::string& folder);
    // The time given to files the program writes as profiles, and the date
    // localDate() gives.
    void setClock(FileTime now);
    // Sets or (nothing) removes a variable of the environment that
    // expandEnvironment reads. setWindowsBits gives the defaults: SystemDrive
    // C:, SystemRoot C:\Windows and, on 64-bit Windows, ProgramFiles and
    // ProgramFiles(x86) C:\Program Files (x86), ProgramW6432 C:\Program Files
    // (on 32-bit Windows ProgramFiles C:\Program Files).
    void setEnvironmentVariable(const std::string& name, std::optional<std::string> value);

    // ---- Files and folders (test side) ----
    // Paths are made full by fullPath's rules; parts compare by lowerCase's rule.

    // Makes the drive's root exist ("D:", "D:\" or any path on it).
    void addDrive(const std::string& drive);
    // Makes the folder and any missing parents (and the drive).
    void addFolder(const std::string& path);
    // Makes or replaces the file, with missing parent folders; attributes
    // become kAttributeArchive.
    // The bytes are shared with the caller's and any other holder's.
    void addFile(const std::string& path, SharedBytes contents = {}, FileTime time = FileTime{});
    // False when nothing is at the path. Read-only: attributes() reports it,
    // deletions and writes fail.
    bool setReadOnly(const std::string& path, bool readOnly = true);
    // Held against reading, as by a process that opened the file without
    // sharing it: refuses this many opens for reading (a profile read then
    // reads nothing, openForReading and a copy from it are in use), then is
    // let go; kHeldUntilLetGo holds it until called again with 0.
    static constexpr unsigned kHeldUntilLetGo = 0xFFFFFFFFu;
    bool holdAgainstReading(const std::string& path, unsigned refusals = kHeldUntilLetGo);
    // Held open by some process: cannot be deleted or replaced (in use); can be read.
    bool setHeldOpen(const std::string& path, bool heldOpen = true);
    // Held open for a moment: refuses this many writes, replacements or
    // deletions as in use, then is let go.
    bool holdOpenFor(const std::string& path, unsigned refusals);
    // The file's Zone.Identifier stream (the mark of the web of a download),
    // which copies carry; false when no file is at the path.
    bool setZoneIdentifier(const std::string& path, bool marked = true);
    bool hasZoneIdentifier(const std::string& path) const;
    // Like chattr +i: cannot be written, deleted, replaced, nor its attributes set.
    bool setImmutable(const std::string& path, bool immutable = true);
    bool setFileTime(const std::string& path, FileTime time);
    // The size a search reports for a file placed without its bytes (a
    // checker's payload file); false when no file is there.
    bool setFileSize(const std::string& path, std::uint64_t size);
    // Makes the folder a link to the target folder (which must exist), like
    // a junction or a directory symbolic link: every path through it leads
    // into the target, while the link itself, named as the last part of a
    // path, is an empty folder with kAttributeReparsePoint that
    // removeFolder removes without touching the target. False when the
    // place is taken or the target is no folder.
    bool addLink(const std::string& path, const std::string& target);
    // Moves the folder, with all it holds, to target (which must not exist
    // yet; its parent must) and leaves a link to it in its place, as a user
    // who moves a folder elsewhere and links it back. False when either
    // place does not allow it.
    bool moveBehindLink(const std::string& path, const std::string& target);
    // Makes the drive (which must not exist yet) lead to the folder, as a
    // drive letter mapped onto a folder (subst, a network drive onto a
    // share of this machine): every path on it leads into the folder. False
    // when the drive exists or the target is no folder.
    bool mapDrive(const std::string& drive, const std::string& target);

    bool fileExists(const std::string& path) const;    // a file (not a folder) is there
    bool folderExists(const std::string& path) const;  // a folder or drive root is there
    // The file's bytes, or nothing when no file is there.
    std::optional<std::string> fileContents(const std::string& path) const;
    std::optional<std::uint32_t> attributesOf(const std::string& path) const;
    std::optional<FileTime> fileTime(const std::string& path) const;
    // Every file and folder as stored, in name order; folders end with "\".
    std::vector<std::string> entries() const;
    // A profile value read by the same rules as readProfileString without
    // capacity limit; nothing when the file, section or key is missing.
    std::optional<std::string> profileValue(const std::string& path, const std::string& section,
                                            const std::string& key) const;
    // Both paths name the same place (after fullPath, case-insensitively).
    bool samePath(const std::string& a, const std::string& b) const;
    // The path is the folder itself or lies somewhere below it.
    bool isInside(const std::string& path, const std::string& folder) const;

    // ---- Registry (test side) ----
    // Keys are named as a program in the view names them; the default view
    // is the one this 32-bit program sees.

    // Set before any registry content; the default is 64-bit Windows.
    void setWindowsBits(WindowsBits bits);
    // Sets a REG_SZ value, creating the key and parents, stored with or
    // without its terminating zero (which counts toward readRegistryText's limit).
    void setRegistryText(RegistryRoot root, const std::string& key, const std::string& valueName,
                         const std::string& value, bool withTerminatingZero = true,
                         RegistryView view = RegistryView::Default);
    // Stores the bytes exactly, with the type's Windows value (1 REG_SZ,
    // 2 REG_EXPAND_SZ, 3 REG_BINARY, 4 REG_DWORD).
    // A REG_SZ value in UTF-16 (as a program written with the W forms stores
    // it), held as a read names it: each character the code page cannot hold
    // as "?", where the ANSI form would best-fit it ("C:\TavikData" for
    // "C:\TavikDatą"); the in-memory platform knows no short names.
    void setRegistryText(RegistryRoot root, const std::string& key, const std::string& valueName,
                         const std::u16string& value, RegistryView view = RegistryView::Default);
    void setRegistryBytes(RegistryRoot root, const std::string& key, const std::string& valueName,
                          std::uint32_t type, const std::string& bytes,
                          RegistryView view = RegistryView::Default);
    void addRegistryKey(RegistryRoot root, const std::string& key,
                        RegistryView view = RegistryView::Default);
    // The stored bytes without trailing zeros, or nothing.
    std::optional<std::string> registryText(RegistryRoot root, const std::string& key,
                                            const std::string& valueName,
                                            RegistryView view = RegistryView::Default) const;
    // The value's type and stored bytes, or nothing.
    std::optional<RegistryEntry> registryValue(RegistryRoot root, const std::string& key,
                                               const std::string& valueName,
                                               RegistryView view = RegistryView::Default) const;
    bool registryKeyExists(RegistryRoot root, const std::string& key,
                           RegistryView view = RegistryView::Default) const;
    // A root that is not writable refuses creations, writes and deletions
    // (as HKEY_LOCAL_MACHINE does without administrator rights).
    void setRegistryWritable(RegistryRoot root, bool writable);

    // ---- Windows (test side) ----

    // Opens a top-level window; polls is used by ClosesAfterPolls only.
    WindowHandle addWindow(const std::string& className,
                           WindowBehaviour behaviour = WindowBehaviour::ClosesAtOnce,
                           unsigned polls = 0);
    // Closes the window now, whatever its behaviour.
    void closeWindow(WindowHandle window);
    bool windowOpen(WindowHandle window) const;
    // Handles of the delivered close requests, in order.
    std::vector<WindowHandle> closeRequests() const;

    // ---- Message boxes (test side) ----

    void queueAnswer(Button answer);
    void queueAnswers(std::initializer_list<Button> answers);
    std::size_t answersLeft() const;
    // Answers every box that is shown from its text, caption and kind
    // instead of the queue, so that a script stays valid when a failure
    // changes which boxes come. An empty function restores the queue.
    void setAnswerer(BoxAnswerer answerer);
    const std::vector<MessageBoxRecord>& messageBoxes() const;
    // Some box found no scripted answer.
    bool hadUnexpectedMessageBox() const;

    // ---- Observations (test side) ----

    const std::vector<Event>& events() const;
    std::vector<unsigned> pauses() const;         // all pauses in order
    unsigned long long totalPause() const;        // sum of the pauses in milliseconds
    std::vector<std::string> shellOpens() const;  // paths of all shell opens, failed ones too
    bool ended() const;
    std::optional<unsigned> exitCode() const;  // of the first endProcess
    const std::vector<Change>& changes() const;
    // With a function set, each change from now on is handed to it and not
    // kept in changes() (those kept so far stay); an empty function keeps
    // them again, as by default. A run over many thousand files that only
    // counts its changes need not hold them.
    using ChangeSink = std::function<void(const Change&)>;
    void setChangeSink(ChangeSink sink);
    // Whether pauses are logged among the events (they are by default);
    // without, each only adds to totalPause(), and pauses() lists the
    // logged ones alone.
    void setPauseLogging(bool log);

private:
    // A path made full: without its final backslash (a root is "C:"), whether
    // it had one, and the lower-case form that keys the nodes.
    struct Place {
        std::string full;
        std::string key;
        bool trailing = false;
        bool root = false;
    };
    struct NodeState;
    struct Node;
    struct RegistryKey;
    struct Match {
        std::string name;  // as a search names it
        const Node* node;
    };

    // A box, and an open, shown or failed.
    Button recordBox(const std::vector<TextPiece>& text, const std::string& caption,
                     DialogKind kind, bool failed);
    OpenWay recordOpen(const std::string& path, bool failed);
    std::string readProfile(const std::string& section, const std::string& key,
                            std::size_t capacity, const std::string& path) const;
    std::optional<RegistryText> readRegistry(RegistryRoot root, const std::string& key,
                                             const std::string& valueName, RegistryView view,
                                             std::size_t capacity) const;
    bool japanese() const;
    std::optional<std::string> normalize(const std::string& path) const;
    std::optional<Place> place(const std::string& path) const;
    std::optional<Place> profilePlace(const std::string& path) const;
    // The key's folder and last part, as views of it.
    std::string_view parentKey(std::string_view key) const;
    std::string_view lastPart(std::string_view key) const;
    // What a search for the path finds, each with its name, in the order found.
    std::vector<std::pair<std::string, const Node*>> matching(const std::string& path) const;
    Node* node(std::string_view key);
    const Node* node(std::string_view key) const;
    const Node* nodeAt(const Place& where) const;
    // What a path without wildcards names; nothing for an empty path, one
    // with a trailing backslash, or a root.
    const Node* namedEntry(const std::string& path) const;
    std::vector<Match> search(const std::string& path, bool all) const;
    // Inserts a node at the place whose folder holds a node, below it.
    Node& addNode(std::string_view key, std::string_view path, NodeState state);
    bool held(const Node& target) const;
    // Counts a refused open for reading; true when the file refused it.
    bool refusesReading(Node& target);
    bool writable(const Node& target) const;
    // The failure of a write refused over the target: in use when it is held.
    // Counts the refusal of a file held open for a moment.
    FileResult refusal(Node* target);
    void record(ChangeKind kind, std::string_view path);
    // A change of the node, named by its path.
    void record(ChangeKind kind, const Node& target);
    void record(Change change);
    bool openProfileForWrite(const Place& where) const;
    // The profile of the file at the place (a new, empty one when no file is
    // there), to edit; the node's bytes follow it.
    Profile& profileToEdit(const Place& where);
    void storeProfile(const Place& where);
    const std::string& bytesOf(const Node& file) const;
    std::uint64_t sizeOf(const Node& file) const;
    // What a read of the file's section and key finds (Profile::findKey).
    const ProfileKey* profileKey(const Node& file, const std::string& section,
                                 const std::string& key) const;
    // The whole parse of the file's bytes, which edits take.
    Profile parsedProfile(const Node& file) const;
    std::optional<std::vector<std::string>> storedParts(RegistryRoot root, const std::string& key,
                                                        RegistryView view,
                                                        std::size_t* redirectedAt) const;
    RegistryKey* registryKey(RegistryRoot root, const std::string& key, RegistryView view,
                             std::vector<std::string>* created);
    const RegistryKey* registryKey(RegistryRoot root, const std::string& key,
                                   RegistryView view) const;

    CodePage codePage_;
    std::string language_ = "ENU";
    std::string ownPath_;
    std::string commandLine_;
    bool setupLockTaken_ = false;
    std::optional<std::string> desktopFolder_;
    bool desktopShell_ = true;
    DesktopOwner desktopOwner_{DesktopOwnerKind::ProcessAccount, {}, kMemoryAccountSid};
    std::optional<std::string> desktopOwnerFolder_;
    std::string currentFolder_;
    std::string windowsFolder_;
    FileTime clock_{2024, 1, 1, 12, 0, 0};
    std::map<std::string, std::string> environment_;  // by A-Z lower-case name

    // A profile file's parse, made at its first read or edit: its keys view
    // the file's bytes until an edit changes them.
    struct ProfileParse {
        explicit ProfileParse(Profile made) : parse(std::move(made)) {}
        Profile parse;
    };
    // What a file or folder holds besides its names (a file replaced in
    // place keeps its names and takes another's state).
    // Kept small, the flags together: a run over many thousand files keeps
    // one per file on each machine. What few files have (a profile's parse,
    // a moment's hold, a time that does not fit the packed form) stands in
    // a block of its own, made when first needed.
    struct NodeState {
        NodeState() = default;
        NodeState(const NodeState& other);
        NodeState(NodeState&&) noexcept = default;
        NodeState& operator=(const NodeState& other);
        NodeState& operator=(NodeState&&) noexcept = default;
        ~NodeState() = default;

        // A file's bytes; after a profile write only the profile, turned
        // into bytes when they are asked for (a write of many keys would
        // otherwise rewrite the whole file each time). A folder has none:
        // in a link it holds the target folder's full path.
        mutable SharedBytes contents;

    private:
        struct Rare;
        mutable std::unique_ptr<Rare> rare_;

    public:
        std::uint32_t attributes = 0;

    private:
        std::uint32_t declaredSize_ = 0;  // its low 32 bits; the rest, when any, is rare
        // The time, when each part fits (a year of 16 bits, the rest of 8).
        std::int16_t year_ = 2020;
        std::uint8_t month_ = 1;
        std::uint8_t day_ = 1;
        std::uint8_t hour_ = 0;
        std::uint8_t minute_ = 0;
        std::uint8_t second_ = 0;

    public:
        bool sizeDeclared : 1 = false;
        bool isFolder : 1 = false;
        mutable bool contentsCurrent : 1 = true;
        bool heldOpen : 1 = false;
        bool immutable : 1 = false;
        bool zoneIdentifier : 1 = false;

    private:
        bool timeIsRare_ : 1 = false;

    public:
        bool isLink() const { return isFolder && !contents.empty(); }
        const std::string& linkTarget() const { return contents.str(); }  // of a link only

        // setFileSize's, in place of the bytes', when sizeDeclared.
        std::uint64_t declaredSize() const;
        void setDeclaredSize(std::uint64_t size);
        FileTime time() const;
        void setTime(const FileTime& time);
        // Held for a moment: the refusals before it is let go (0: not so held).
        unsigned refusalsLeft() const { return rare_ ? rare_->refusalsLeft : 0; }
        void setRefusalsLeft(unsigned refusals);
        // Held against reading: the opens for reading it still refuses.
        unsigned readRefusalsLeft() const { return rare_ ? rare_->readRefusalsLeft : 0; }
        void setReadRefusalsLeft(unsigned refusals);
        // The parse of the bytes, kept until they change; shared by copies
        // (none until a read or write makes it).
        const std::shared_ptr<ProfileParse>& profile() const;
        // The same, to set (a file's parse is made by a read as well).
        std::shared_ptr<ProfileParse>& profileSlot() const;

    private:
        struct Rare {
            std::shared_ptr<ProfileParse> profile;
            unsigned refusalsLeft = 0;
            unsigned readRefusalsLeft = 0;
            std::uint32_t declaredSizeHigh = 0;
            FileTime time{};  // when timeIsRare_
        };
        Rare& rare() const;
    };
    class NodeTable;
    // A node: its state, its place in the tree of folders, and its names.
    // Only the last part of the key (and of the path, when the case differs)
    // is kept, in the same allocation right after the node; the full forms
    // are the parent's and this part, so that the many files of one folder
    // do not each hold the folder's long path twice. A path first made in
    // another case than its parent's path is kept whole.
    struct Node : NodeState {
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // The lower-case full key, and the full path as first made (without
        // trailing "\"; a drive is "C:").
        std::string key() const;
        std::string path() const;
        // path() into the text, in place of what it held.
        void pathInto(std::string& text) const;
        // The last part of the key and of the path (a node without parent:
        // the whole of them).
        std::string_view lastKey() const { return {names(), lastKeySize}; }
        std::string_view lastPath() const;
        // The key or path is this text, compared part by part up the tree.
        bool keyIs(std::string_view text) const;
        bool pathIs(std::string_view text) const;

        Node* parent = nullptr;  // none for a drive
        // A folder's entries, in no order; none until it has one.
        std::unique_ptr<std::vector<Node*>> children;
        std::uint32_t hash = 0;        // of the full key, as the table keeps it
        std::uint32_t index = 0;       // in the table's list
        std::uint32_t childIndex = 0;  // in the parent's children
        std::uint32_t keySize = 0;     // of the full key (and the full path)
        std::uint32_t lastKeySize = 0;
        // In lastPathSize: the names hold the whole path (else the last part,
        // or with a last path part equal to the key's, nothing).
        static constexpr std::uint32_t kWholePath = 0x80000000u;
        static constexpr std::uint32_t kSamePath = 0x40000000u;
        std::uint32_t lastPathSize = 0;

    private:
        friend class NodeTable;
        std::size_t namesSize() const {
            return lastKeySize + (lastPathSize & ~(kWholePath | kSamePath));
        }
        explicit Node(NodeState state) : NodeState(std::move(state)) {}
        ~Node() = default;
        const char* names() const { return reinterpret_cast<const char*>(this + 1); }
        char* names() { return reinterpret_cast<char*>(this + 1); }
    };
    // The nodes, found by their lower-case full key in an open table of
    // hashes (a miss never looks at a node; the hash is kept, so that growing
    // reads no node either), and linked into the tree of folders for the
    // listings. The nodes stay where they are until erased.
    class NodeTable {
    public:
        NodeTable() = default;
        NodeTable(const NodeTable& other) { copyFrom(other); }
        NodeTable(NodeTable&& other) noexcept;
        NodeTable& operator=(const NodeTable& other);
        NodeTable& operator=(NodeTable&& other) noexcept;
        ~NodeTable() { clear(); }

        Node* find(std::string_view key);
        const Node* find(std::string_view key) const;
        // Stores a node of the state under the key with the path, below the
        // parent (the node at the key's folder; none for a drive), for a key
        // that holds no node yet. The key is the parent's key, a backslash
        // and the last part; the path is as long as the key (its lower case).
        Node& insert(std::string_view key, std::string_view path, NodeState state, Node* parent);
        // Removes a node that holds no other (a file, an empty folder; a
        // folder and all below it go deepest first).
        void erase(Node* node);
        // Every node, in no order.
        template <typename Visit>
        void forEach(Visit visit) const {
            for (const Node* node : list_) {
                if (node) visit(*node);
            }
        }

    private:
        // A key's hash and where its node stands in the list, plus one (0: an
        // empty slot); 8 bytes, a run keeps two or three per file.
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t position = 0;
        };
        static std::uint32_t hashOf(std::string_view key);
        std::size_t slotOf(std::string_view key, std::uint32_t hash) const;
        void grow();
        void clear();
        void copyFrom(const NodeTable& other);
        static void destroy(Node* node);
        std::vector<Slot> slots_;  // a power of two long, at most half full
        std::size_t used_ = 0;
        std::vector<Node*> list_;            // null where a node was erased
        std::vector<std::uint32_t> unused_;  // those places of the list
    };
    NodeTable nodes_;
    // Some link was ever made: without one, no path passes through a link.
    bool anyLink_ = false;
    // Some file was ever held against reading: without one, a profile read
    // looks for no hold.
    bool anyReadHold_ = false;

    static constexpr std::uint32_t kRegistryText = 1;        // REG_SZ
    static constexpr std::uint32_t kRegistryExpandText = 2;  // REG_EXPAND_SZ
    static constexpr std::uint32_t kRegistryNumber = 4;      // REG_DWORD
    struct RegistryValue {
        std::string bytes;  // as stored, terminating zeros included
        std::uint32_t type = kRegistryText;
    };
    struct RegistryKey {
        std::string name;
        std::map<std::string, RegistryKey> subkeys;   // by lower-case name
        std::map<std::string, RegistryValue> values;  // by lower-case name
    };
    RegistryKey registry_[3];  // by RegistryRoot, as the 64-bit view names them
    WindowsBits windowsBits_ = WindowsBits::Bits64;
    bool registryWritable_[3] = {true, true, true};

    struct Window {
        WindowHandle handle = 0;
        std::string className;
        WindowBehaviour behaviour = WindowBehaviour::ClosesAtOnce;
        unsigned pollsLeft = 0;
        bool closeRequested = false;
        bool open = true;
    };
    std::vector<Window> windows_;
    WindowHandle nextWindow_ = 0x1000;

    std::vector<Button> answers_;
    std::size_t nextAnswer_ = 0;
    BoxAnswerer answerer_;
    std::vector<MessageBoxRecord> boxes_;

    std::vector<Event> events_;
    std::optional<unsigned> exitCode_;
    std::vector<Change> changes_;
    ChangeSink changeSink_;
    Change sunk_;  // what the sink is handed for a file or folder, filled in anew each time
    bool pauseLogging_ = true;
    unsigned long long unloggedPause_ = 0;  // the pauses not among the events
};

}  // namespace setup
