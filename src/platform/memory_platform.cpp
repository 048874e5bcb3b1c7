// MemoryPlatform: the in-memory PlatformServices, the machine (files,
// folders, links, registry, windows, boxes) over the rules of ansi_text,
// full_path, profile_format and call_log.
//
// The rules follow what the real functions were measured to do under Wine 8
// (code pages 1252 and 932) where Windows and Wine agree, and Windows where
// Wine differs only because the tests run as root (read-only files refuse
// writes here). Notes on the quirks stand next to the code that copies them.
#include "platform/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/code_page_conversion.h"
#include "platform/full_path.h"

namespace setup {

// ---------------------------------------------------------------------------
// Search and registry helpers
// ---------------------------------------------------------------------------
namespace {

// place() refuses a path for which this is true, and search() and findFile() use it to choose
// between looking up one entry and matching a folder's entries.
bool hasWildcard(const std::string& text) {
    // '*' and '?' are below 0x40 and so never trail bytes. Two scans of the
    // text: find_first_of would search the set once per byte.
    return text.find('*') != std::string::npos || text.find('?') != std::string::npos;
}

// FindFirstFile's matching of one name part: * any run, ? one character,
// "*.*" everything. Both sides are already lower case.
bool wildcardMatch(const std::vector<std::string>& pattern, std::size_t p,
                   const std::vector<std::string>& name, std::size_t n) {
    // Greedy with one step back to the last star: linear in the pattern and
    // name for each star, however many stars the pattern holds.
    std::size_t star = std::string::npos;
    // The place in the name up to which the last star reaches so far. Each failed try after the
    // star moves it on by one character, so the star swallows one more and the rest is tried again
    // from there.
    std::size_t resume = 0;
    // For the pattern "*ab" and the name "aab", the star first takes nothing, "a" matches, then
    // "b" fails against the second "a". The search goes back to just after the star with n = 1,
    // where "a" and "b" match up to the end.
    while (n < name.size()) {
        // Tested before the one-character case, so that a star in the pattern is never compared
        // with the name as an ordinary character. It takes nothing at first: p moves past it and n
        // stays.
        if (p < pattern.size() && pattern[p] == "*") {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // Going back to the latest star is enough. Whatever a longer run for an earlier star
            // could reach, the later star can reach too by taking more itself.
            p = star + 1;
            n = ++resume;
        } else {
            // With no star behind it there is nothing to widen, so the first mismatch decides.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == "*") ++p;
    // The name is used up here. What remains of the pattern after trailing stars needs characters
    // that are not there: "a?" against "a" leaves the "?" and fails, while "a*" passes.
    return p == pattern.size();
}

// The year has seven bits counted from 1980, so only 1980 to 2107 can be packed; foundEntryOf
// checks that range before it calls this. 15 March 2024 gives (44 << 9) | (3 << 5) | 15 = 0x586F.
std::uint16_t dosDateOf(const FileTime& t) {
    return static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}
// The seconds are kept in steps of two, so an odd second is lost. 13:45:31 gives (13 << 11) | (45
// << 5) | 15 = 0x6DAF, which reads back as 13:45:30.
std::uint16_t dosTimeOf(const FileTime& t) {
    return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

// A registry key path as its parts; nothing for a path with a leading
// backslash (ERROR_BAD_PATHNAME). Empty parts (doubled or trailing
// backslashes) are skipped, as Wine does.
std::optional<std::vector<std::string>> registryParts(const std::string& key, CodePage codePage) {
    if (!key.empty() && key[0] == '\\') return std::nullopt;
    std::vector<std::string> parts;
    // The split needs the code page because in Japanese text the byte of a backslash may be the
    // second half of a character. "Software\\Acme\" gives the parts "Software" and "Acme". An
    // empty key gives an empty list, which registryKey() takes as the root itself.
    for (std::string& part : splitAtBackslashes(key, codePage)) {
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

// Strips all zeros at the end, not just one, and leaves zeros inside the bytes alone. The
// parameter is a copy, so the stored value of the caller is not touched.
std::string withoutTrailingZeros(std::string bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
}

// The enumerator's number indexes registry_, registryWritable_ and the names in rootName, so the
// order of RegistryRoot and of those tables must change together.
std::size_t rootIndex(RegistryRoot root) { return static_cast<std::size_t>(root); }

std::string rootName(RegistryRoot root) {
    // In the order of the RegistryRoot enumerators. These texts go into the call records as the
    // first argument of the registry operations.
    static const char* const names[] = {"HKLM", "HKCU", "HKU"};
    return names[rootIndex(root)];
}

}  // namespace

// ---------------------------------------------------------------------------
// Operations: counting, recording, injection and the budget
// ---------------------------------------------------------------------------

MemoryPlatform::Outcome MemoryPlatform::begin(Operation operation,
                                              std::initializer_list<std::string_view> arguments) {
    // The platform operations come through here before they do anything. A set exit code is what
    // marks the process as ended, so the log can tell a call made after the end from one that may
    // run or is to fail.
    return log_.begin(operation, arguments, exitCode_.has_value());
}

template <typename Result>
Result MemoryPlatform::keep(Result result) {
    // A call that was not recorded has no record of its own to hold the result, so the log is
    // asked first. The result goes back unchanged either way, which lets callers write "return
    // keep(...)" on their success and failure paths alike.
    if (log_.lastRecorded()) log_.keepResult(result);
    return result;
}

// ---------------------------------------------------------------------------
// Construction and the run context
// ---------------------------------------------------------------------------

MemoryPlatform::MemoryPlatform(CodePage codePage) : codePage_(codePage) {
    // Only the root of the drive gets a node. The folders named below are mere texts until a test
    // adds them, with addFolder() or as the parents of a file given to addFile().
    addDrive("C:");
    // Set through the function and not by the member, since that also fills the environment
    // variables.
    setWindowsBits(WindowsBits::Bits64);
    // Kept as a full path that ends in a backslash. removeFolder() cuts that last byte off without
    // looking, and profilePlace() appends a file name straight to windowsFolder_, which follows
    // the same rule.
    currentFolder_ = "C:\\Work\\";
    windowsFolder_ = "C:\\Windows\\";
    ownPath_ = "C:\\Work\\setup.exe";
    commandLine_ = "\"C:\\Work\\setup.exe\"";
}

// Selects the code page number for the conversions from UTF-16; anything that is not Japanese is
// converted as Western.
bool MemoryPlatform::japanese() const { return codePage_ == CodePage::Japanese; }

void MemoryPlatform::setLanguage(const std::string& abbreviation) { language_ = abbreviation; }
void MemoryPlatform::setOwnPath(const std::string& path) { ownPath_ = path; }
void MemoryPlatform::setCommandLine(const std::string& commandLine) { commandLine_ = commandLine; }
void MemoryPlatform::setSetupLockTaken(bool taken) { setupLockTaken_ = taken; }
// The text is turned into the machine's code page when it is set, because commandLine() hands out
// bytes. A test therefore chooses the code page first, in the constructor.
void MemoryPlatform::setCommandLine(const std::u16string& commandLine) {
    commandLine_ = wideToCodePageWithoutBestFit(commandLine,
                                                japanese() ? kCodePageJapanese : kCodePageWestern);
}
// Passing no folder makes desktopFolder() report none, and desktopOwnerFolder() too when the
// desktop belongs to the process's own account.
void MemoryPlatform::setDesktopFolder(std::optional<std::string> folder) {
    desktopFolder_ = std::move(folder);
}
// A relative folder is resolved against the current folder still in force. A text that cannot be
// made full leaves the old folder in place, and whether the folder exists is not checked.
void MemoryPlatform::setCurrentFolder(const std::string& folder) {
    std::optional<std::string> full = normalize(folder);
    if (!full) return;
    // The test goes by characters of the code page: a last byte that looks like a backslash may be
    // the second half of a Japanese character, and then the backslash is still missing.
    if (!endsWithBackslash(*full, codePage_)) *full += "\\";
    currentFolder_ = *full;
}
// A relative name is resolved against the current folder, not the old Windows folder. The
// SystemRoot variable is not changed along with it; a test that needs both to agree sets it with
// setEnvironmentVariable().
void MemoryPlatform::setWindowsFolder(const std::string& folder) {
    std::optional<std::string> full = normalize(folder);
    if (!full) return;
    if (!endsWithBackslash(*full, codePage_)) *full += "\\";
    windowsFolder_ = *full;
}
// Affects what is stamped from now on, such as new folders and edited profile files, and what
// localDate() gives. Nodes already made keep their time, the root of C: included.
void MemoryPlatform::setClock(FileTime now) { clock_ = now; }

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

std::optional<std::string> MemoryPlatform::normalize(const std::string& path) const {
    return normalizedPath(path, PathStyle{currentFolder_, codePage_});
}

// Turns a path as the program wrote it into the form under which nodes are filed: full keeps the
// letter case given, key is its lower case. "C:\Work\" gives the full text "C:\Work" with trailing
// set. A place does not say that something exists there; callers look up the key and judge
// trailing and root themselves.
std::optional<MemoryPlatform::Place> MemoryPlatform::place(const std::string& path) const {
    if (hasWildcard(path)) return std::nullopt;
    std::optional<std::string> full = normalize(path);
    if (!full) return std::nullopt;
    Place result;
    result.trailing = endsWithBackslash(*full, codePage_);
    result.full = std::move(*full);
    if (result.trailing) result.full.pop_back();
    // Decided after the backslash is cut off: a drive's root is then two bytes such as "C:", the
    // same form in which addDrive() files it.
    result.root = result.full.size() == 2 && result.full[1] == ':';
    result.key = ansiLowerCase(result.full, codePage_);
    // A path that passes through a link goes on in the link's target; the
    // last part is followed only when a trailing backslash makes it a part
    // passed through (GetFileAttributesA of "link\\" gives the target's
    // attributes under Wine), so that the link itself can be looked at and
    // removed. Too many links in a row name nothing, as on Windows.
    if (!anyLink_) return result;
    // With C:\L linked to C:\T, the path C:\L\a.txt has the parts "c:", "l" and "a.txt", and the
    // first two are passed through. "c:\l" is a link, so the full text becomes C:\T\a.txt. The
    // walk then starts again at the front, because the target may itself lead through links.
    for (int links = 0;; ++links) {
        const std::vector<std::string> parts = splitAtBackslashes(result.key, codePage_);
        const std::size_t followed = result.trailing ? parts.size() : parts.size() - 1;
        std::string passed;
        const Node* link = nullptr;
        for (std::size_t i = 0; i < followed && !link; ++i) {
            passed += (i == 0 ? "" : "\\") + parts[i];
            const Node* through = node(passed);
            if (through && through->isLink()) link = through;
        }
        if (!link) return result;
        // The counter tells how many links were already followed, so meeting one more after 31
        // gives up. This also ends a ring of links, which would otherwise go round for good.
        if (links == 31) return std::nullopt;
        // The cut in the full text is measured on the lower-case one, so lower-casing must keep
        // each byte at its place. The trailing and root marks keep what the given path said and
        // are not worked out again for the target.
        result.full = link->linkTarget() + result.full.substr(passed.size());
        result.key = ansiLowerCase(result.full, codePage_);
    }
}

// "c:\work\a.txt" gives "c:\work", and a bare "c:" gives an empty view, for which the table has no
// node. The result points into the caller's text and must not outlive it.
std::string_view MemoryPlatform::parentKey(std::string_view key) const {
    const std::size_t last = lastBackslashOf(key, codePage_);
    return last == std::string::npos ? std::string_view() : key.substr(0, last);
}

// Without a backslash the whole text is the last part. Like parentKey() it returns a view into the
// text it was given.
std::string_view MemoryPlatform::lastPart(std::string_view key) const {
    const std::size_t last = lastBackslashOf(key, codePage_);
    return last == std::string::npos ? key : key.substr(last + 1);
}

MemoryPlatform::Node* MemoryPlatform::node(std::string_view key) { return nodes_.find(key); }

const MemoryPlatform::Node* MemoryPlatform::node(std::string_view key) const {
    return nodes_.find(key);
}

// ---------------------------------------------------------------------------
// The node table
// ---------------------------------------------------------------------------

MemoryPlatform::NodeState::NodeState(const NodeState& other)
    : contents(other.contents),
      rare_(other.rare_ ? std::make_unique<Rare>(*other.rare_) : nullptr),
      attributes(other.attributes),
      declaredSize_(other.declaredSize_),
      year_(other.year_),
      month_(other.month_),
      day_(other.day_),
      hour_(other.hour_),
      minute_(other.minute_),
      second_(other.second_),
      sizeDeclared(other.sizeDeclared),
      isFolder(other.isFolder),
      contentsCurrent(other.contentsCurrent),
      heldOpen(other.heldOpen),
      immutable(other.immutable),
      zoneIdentifier(other.zoneIdentifier),
      timeIsRare_(other.timeIsRare_) {}

// Copies into a temporary first and then moves that in, so the target is left as it was if the
// copy runs out of memory. The inner assignment has to choose the move operator; without one this
// would call itself for ever.
MemoryPlatform::NodeState& MemoryPlatform::NodeState::operator=(const NodeState& other) {
    if (this != &other) *this = NodeState(other);
    return *this;
}

// Makes the block of seldom used fields on first use, even for a constant node. Code that only
// wants to read tests rare_ beforehand, otherwise a mere question would give the node a block it
// does not need.
MemoryPlatform::NodeState::Rare& MemoryPlatform::NodeState::rare() const {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

// The mark is set in setTime() just before the block is made and filled, so the block exists
// whenever the mark is on.
FileTime MemoryPlatform::NodeState::time() const {
    if (timeIsRare_) return rare_->time;
    return FileTime{year_, month_, day_, hour_, minute_, second_};
}

void MemoryPlatform::NodeState::setTime(const FileTime& time) {
    const auto fits = [](unsigned part) { return part <= 0xFF; };
    // One part that does not fit its small field sends the whole time to the rare block. A month
    // of 300 would otherwise come back as 44.
    timeIsRare_ = time.year < INT16_MIN || time.year > INT16_MAX || !fits(time.month) ||
                  !fits(time.day) || !fits(time.hour) || !fits(time.minute) || !fits(time.second);
    if (timeIsRare_) {
        rare().time = time;
        return;
    }
    // Each part is known to fit here, so the casts lose nothing. A time left in the rare block
    // from before is no longer read, since the mark is now off.
    year_ = static_cast<std::int16_t>(time.year);
    month_ = static_cast<std::uint8_t>(time.month);
    day_ = static_cast<std::uint8_t>(time.day);
    hour_ = static_cast<std::uint8_t>(time.hour);
    minute_ = static_cast<std::uint8_t>(time.minute);
    second_ = static_cast<std::uint8_t>(time.second);
}

// The size is kept in two halves, and only sizes of 4 GiB and more need the rare block. 5 GiB is
// 0x140000000: the low half is 0x40000000 and the high half 1.
std::uint64_t MemoryPlatform::NodeState::declaredSize() const {
    return (rare_ ? std::uint64_t{rare_->declaredSizeHigh} << 32 : 0) | declaredSize_;
}

void MemoryPlatform::NodeState::setDeclaredSize(std::uint64_t size) {
    declaredSize_ = static_cast<std::uint32_t>(size);
    // An existing block gets the high half even when that is zero. Otherwise a file declared as 5
    // GiB and later as 10 bytes would read back as 4 GiB and 10 bytes.
    if ((size >> 32) != 0 || rare_)
        rare().declaredSizeHigh = static_cast<std::uint32_t>(size >> 32);
}

// A count of zero does not make the block, but it is written into one that exists, so that an
// older count is cleared.
void MemoryPlatform::NodeState::setRefusalsLeft(unsigned refusals) {
    if (refusals != 0 || rare_) rare().refusalsLeft = refusals;
}

void MemoryPlatform::NodeState::setReadRefusalsLeft(unsigned refusals) {
    if (refusals != 0 || rare_) rare().readRefusalsLeft = refusals;
}

// For looking only: it returns a reference, so a node without the rare block needs an empty
// pointer that lives on to refer to. Code that wants to store a parse uses profileSlot().
const std::shared_ptr<MemoryPlatform::ProfileParse>& MemoryPlatform::NodeState::profile() const {
    static const std::shared_ptr<ProfileParse> none;
    return rare_ ? rare_->profile : none;
}

// Makes the rare block if there is none, so the caller has a place to assign the parse to. Asking
// through this one instead of profile() would cost each node that block.
std::shared_ptr<MemoryPlatform::ProfileParse>& MemoryPlatform::NodeState::profileSlot() const {
    return rare().profile;
}

std::string_view MemoryPlatform::Node::lastPath() const {
    // The stored spelling equals the lower-case key, so no text was kept for it and the key's
    // bytes serve as both.
    if (lastPathSize & kSamePath) return lastKey();
    // The node keeps its whole path because its parent is spelled differently. A path has as many
    // bytes as its key, so the parent's key length plus the backslash tells where the last part
    // starts.
    if (lastPathSize & kWholePath) {
        const std::string_view whole(names() + lastKeySize, lastPathSize & ~kWholePath);
        return parent ? whole.substr(parent->keySize + 1) : whole;
    }
    return {names() + lastKeySize, lastPathSize};
}

// Each node holds just its last part, so the text is filled from the end towards the drive, with
// keySize telling where a node's part ends. For "c:\work\a.txt" the sizes are 13, 7 and 2: "a.txt"
// goes to position 8, a backslash to 7, "work" to 3, a backslash to 2 and "c:" to 0.
std::string MemoryPlatform::Node::key() const {
    std::string text(keySize, '\0');
    for (const Node* at = this; at; at = at->parent) {
        const std::string_view last = at->lastKey();
        last.copy(text.data() + at->keySize - last.size(), last.size());
        if (at->parent) text[at->parent->keySize] = '\\';
    }
    return text;
}

std::string MemoryPlatform::Node::path() const {
    std::string text;
    pathInto(text);
    return text;
}

// Works like key() but with the spelling as stored, and into the caller's string, so that record()
// can use the same buffer for one change after another. All bytes of the text are written over,
// whatever it held before.
void MemoryPlatform::Node::pathInto(std::string& text) const {
    text.resize(keySize);
    for (const Node* at = this; at; at = at->parent) {
        // This node knows the text from the drive down to itself, which may differ from the
        // spelling of its parents. It fills all that is still open, so the walk ends here.
        if (at->lastPathSize & kWholePath) {
            std::memcpy(text.data(), at->names() + at->lastKeySize, at->keySize);
            break;
        }
        const std::string_view last = at->lastPath();
        last.copy(text.data() + at->keySize - last.size(), last.size());
        if (at->parent) text[at->parent->keySize] = '\\';
    }
}

// From the last part up: a miss is mostly told by the file's own name,
// before any folder's.
bool MemoryPlatform::Node::keyIs(std::string_view text) const {
    // Besides being quick, the equal length keeps the positions taken from the nodes inside the
    // text below.
    if (text.size() != keySize) return false;
    for (const Node* at = this; at; at = at->parent) {
        const std::string_view last = at->lastKey();
        if (text.substr(at->keySize - last.size(), last.size()) != last) return false;
        if (at->parent && text[at->parent->keySize] != '\\') return false;
    }
    return true;
}

// Compares the spelling as stored, letter case included, without building the path. insert() asks
// this to find out whether a new node can lean on its parent's path or must keep a whole one.
bool MemoryPlatform::Node::pathIs(std::string_view text) const {
    if (text.size() != keySize) return false;
    for (const Node* at = this; at; at = at->parent) {
        if (at->lastPathSize & kWholePath) {
            return text.substr(0, at->keySize) ==
                   std::string_view(at->names() + at->lastKeySize, at->keySize);
        }
        const std::string_view last = at->lastPath();
        if (text.substr(at->keySize - last.size(), last.size()) != last) return false;
        if (at->parent && text[at->parent->keySize] != '\\') return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The node table
// ---------------------------------------------------------------------------

std::uint32_t MemoryPlatform::NodeTable::hashOf(std::string_view key) {
    // Slots and nodes keep 32 bits of the hash, so the upper half is mixed into the lower one
    // instead of being dropped.
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The members start out empty, so the assignment finds nothing to clear and takes over the other
// table's content.
MemoryPlatform::NodeTable::NodeTable(NodeTable&& other) noexcept { *this = std::move(other); }

MemoryPlatform::NodeTable& MemoryPlatform::NodeTable::operator=(const NodeTable& other) {
    // Assigning a table to itself must stop here, because clear() would destroy the very nodes
    // that are to be copied.
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

MemoryPlatform::NodeTable& MemoryPlatform::NodeTable::operator=(NodeTable&& other) noexcept {
    if (this != &other) {
        clear();
        // The lists hold pointers, so the nodes stay where they are in memory and their parent and
        // child pointers remain right. The other table is left empty but usable: find() copes with
        // having no slots and insert() makes new ones.
        slots_ = std::move(other.slots_);
        used_ = std::exchange(other.used_, 0);
        list_ = std::move(other.list_);
        unused_ = std::move(other.unused_);
        other.slots_.clear();
        other.list_.clear();
        other.unused_.clear();
    }
    return *this;
}

// A node and the names behind it lie in one raw block from operator new. It must therefore be
// destructed and released in two steps; a plain delete does not match how it was made.
void MemoryPlatform::NodeTable::destroy(Node* node) {
    node->~Node();
    ::operator delete(static_cast<void*>(node));
}

void MemoryPlatform::NodeTable::clear() {
    // Empty entries are places that erase() has freed. The order does not matter, since destroying
    // a node does not follow its pointers to parent or children.
    for (Node* node : list_) {
        if (node) destroy(node);
    }
    list_.clear();
    unused_.clear();
    slots_.clear();
    used_ = 0;
}

// A copy makes every node anew, each at the same place of the list, so
// that the links of the tree follow by position.
void MemoryPlatform::NodeTable::copyFrom(const NodeTable& other) {
    // Same length as the other list, gaps included, so that a node's index means the same in both
    // tables.
    list_.assign(other.list_.size(), nullptr);
    for (std::size_t i = 0; i < other.list_.size(); ++i) {
        const Node* from = other.list_[i];
        if (!from) continue;
        const std::size_t names = from->namesSize();
        void* raw = ::operator new(sizeof(Node) + names);
        // Copies the state alone, with a rare block of its own. The pointers to parent and
        // children would still lead into the other table, so they are left for the second pass.
        Node* copy = new (raw) Node(static_cast<const NodeState&>(*from));
        std::memcpy(copy->names(), from->names(), names);
        copy->hash = from->hash;
        copy->index = from->index;
        copy->childIndex = from->childIndex;
        copy->keySize = from->keySize;
        copy->lastKeySize = from->lastKeySize;
        copy->lastPathSize = from->lastPathSize;
        list_[i] = copy;
    }
    // A second pass is needed because a node may stand before its parent in the list: a freed
    // place is given to whichever node comes next. All copies have to exist before they can be
    // linked.
    for (std::size_t i = 0; i < other.list_.size(); ++i) {
        const Node* from = other.list_[i];
        if (!from) continue;
        Node* copy = list_[i];
        if (from->parent) copy->parent = list_[from->parent->index];
        if (from->children) {
            copy->children = std::make_unique<std::vector<Node*>>();
            copy->children->reserve(from->children->size());
            for (const Node* child : *from->children)
                copy->children->push_back(list_[child->index]);
        }
    }
    // Slots hold positions in the list and not pointers, so they are right for the copy as they
    // stand.
    slots_ = other.slots_;
    used_ = other.used_;
    unused_ = other.unused_;
}

// The slot of the key's node, or the empty slot where it would go.
std::size_t MemoryPlatform::NodeTable::slotOf(std::string_view key, std::uint32_t hash) const {
    // The number of slots is a power of two, 16 and then doubled, so the mask keeps the low bits
    // of the hash as the home slot. There must be at least one slot; find() and insert() see to
    // that.
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    // Position 0 marks an empty slot, which is why a slot holds the list index plus one. The
    // stored hash is compared first, so the walk over the key's parts is made just for likely
    // hits. The loop ends because insert() keeps half of the slots free.
    while (slots_[at].position != 0 &&
           (slots_[at].hash != hash || !list_[slots_[at].position - 1]->keyIs(key))) {
        at = (at + 1) & mask;
    }
    return at;
}

void MemoryPlatform::NodeTable::grow() {
    const std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, slots_.size() * 2)));
    const std::size_t mask = slots_.size() - 1;
    // The entries go back by their stored hash without comparing keys: they are known to differ,
    // and so the first free slot is right.
    for (const Slot& slot : old) {
        if (slot.position == 0) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].position != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

MemoryPlatform::Node* MemoryPlatform::NodeTable::find(std::string_view key) {
    // With no slots the mask in slotOf() would wrap round to all ones and the first access would
    // miss the table.
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[slotOf(key, hashOf(key))];
    return slot.position ? list_[slot.position - 1] : nullptr;
}

const MemoryPlatform::Node* MemoryPlatform::NodeTable::find(std::string_view key) const {
    return const_cast<NodeTable*>(this)->find(key);
}

// The key must not be in the table yet, and with a parent it must be the parent's key, a backslash
// and the last part. Callers look the key up first. A null parent is for the root of a drive. The
// reference stays good until the node is erased, since nodes do not move when the table grows.
MemoryPlatform::Node& MemoryPlatform::NodeTable::insert(std::string_view key, std::string_view path,
                                                        NodeState state, Node* parent) {
    // Where the last part begins: the parent's length and one for the backslash. Under "c:\work"
    // that is 8, and "c:\work\a.txt" leaves "a.txt".
    const std::size_t folder = parent ? parent->keySize + 1 : 0;
    const std::string_view lastKey = key.substr(folder);
    const std::string_view lastPath = path.substr(folder);
    // The path as the parent's path and its own last part, when it is that.
    const bool whole = parent && !parent->pathIs(path.substr(0, folder - 1));
    // Excluded when the whole path is stored, because lastPath() would then never reach the
    // differing spelling of the parent folders.
    const bool same = !whole && lastPath == lastKey;
    const std::string_view pathNames = whole ? path : same ? std::string_view() : lastPath;
    // One block holds the node, then its last key part, then whatever path text is needed. Its
    // size is fixed here, so a node cannot be renamed in place.
    void* raw = ::operator new(sizeof(Node) + lastKey.size() + pathNames.size());
    // A run keeps one node per file on each machine: what it holds stays small.
    static_assert(sizeof(NodeState) <= sizeof(SharedBytes) + sizeof(void*) + 16);
    Node* node = new (raw) Node(std::move(state));
    lastKey.copy(node->names(), lastKey.size());
    pathNames.copy(node->names() + lastKey.size(), pathNames.size());
    node->parent = parent;
    node->hash = hashOf(key);
    node->keySize = static_cast<std::uint32_t>(key.size());
    node->lastKeySize = static_cast<std::uint32_t>(lastKey.size());
    // The two marks share the field with the length of the path text. lastPath() has to test them
    // before it uses the rest as a length.
    node->lastPathSize = static_cast<std::uint32_t>(pathNames.size()) |
                         (whole ? Node::kWholePath : 0) | (same ? Node::kSamePath : 0);
    // A place freed by erase() is used again, so the list does not grow in a run that makes and
    // deletes many files. fileIdentity() builds on this index, so an identity holds just as long
    // as its file exists.
    if (unused_.empty()) {
        node->index = static_cast<std::uint32_t>(list_.size());
        list_.push_back(node);
    } else {
        node->index = unused_.back();
        unused_.pop_back();
        list_[node->index] = node;
    }
    if (parent) {
        if (!parent->children) parent->children = std::make_unique<std::vector<Node*>>();
        // Remembering its place among the siblings lets erase() take the node out without
        // searching the list.
        node->childIndex = static_cast<std::uint32_t>(parent->children->size());
        parent->children->push_back(node);
    }
    // Keeps the table at most half full: with 16 slots the ninth node makes it 32, and the first
    // node of an empty table makes it 16. This must come before slotOf(), as growing moves the
    // slots.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    slots_[slotOf(key, node->hash)] = Slot{node->hash, node->index + 1};
    ++used_;
    return *node;
}

// Linear probing's removal: the entries after the freed slot that would no
// longer be found from their home slot move back into it.
void MemoryPlatform::NodeTable::erase(Node* node) {
    // The node must be in the table and must have no children, which would keep a pointer to freed
    // memory. deleteFile() passes files, removeFolder() checks for an empty folder, and
    // moveBehindLink() goes from the bottom up.
    const std::size_t mask = slots_.size() - 1;
    // Looks for the node's own position, not its key, so no text is compared.
    std::size_t hole = node->hash & mask;
    while (slots_[hole].position != node->index + 1) hole = (hole + 1) & mask;
    slots_[hole] = Slot{};
    --used_;
    for (std::size_t next = (hole + 1) & mask; slots_[next].position; next = (next + 1) & mask) {
        // With the hole at 3 and next at 5, an entry whose home is 4 or 5 stays and one whose home
        // is 2 or 3 moves. Across the end of the table, with the hole at 15 and next at 1, the
        // homes 0 and 1 stay and 15 moves.
        const std::size_t home = slots_[next].hash & mask;
        // The entry may stay when its home lies cyclically in (hole, next].
        const bool stays =
            hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        slots_[hole] = slots_[next];
        slots_[next] = Slot{};
        // The moved entry leaves a hole of its own, so the same question is asked again for the
        // entries behind it, up to the first empty slot.
        hole = next;
    }
    // Out of the parent's children: the last one takes its place.
    if (Node* parent = node->parent) {
        // This mixes up the order of the children, which search() and entries() allow for by
        // sorting. When the node is itself the last child it is put in its own place and then
        // dropped.
        std::vector<Node*>& siblings = *parent->children;
        Node* moved = siblings.back();
        siblings[node->childIndex] = moved;
        moved->childIndex = node->childIndex;
        siblings.pop_back();
    }
    list_[node->index] = nullptr;
    // The index is free for the next insert() from here on, and the pointer in the list is already
    // cleared.
    unused_.push_back(node->index);
    destroy(node);
}

// A node at the place as a file operation sees it: a trailing backslash
// finds folders only.
const MemoryPlatform::Node* MemoryPlatform::nodeAt(const Place& where) const {
    const Node* found = node(where.key);
    if (found && where.trailing && !found->isFolder) return nullptr;
    return found;
}

// Finds the parent by its key, so the parent has to be in the table beforehand. Callers that
// already hold the parent use insert() directly and save the lookup.
MemoryPlatform::Node& MemoryPlatform::addNode(std::string_view key, std::string_view path,
                                              NodeState state) {
    return nodes_.insert(key, path, std::move(state), node(parentKey(key)));
}

bool MemoryPlatform::held(const Node& target) const { return target.heldOpen; }

// More than a question: it uses up one refusal, so it must be asked once per attempted read. With
// a count of 2 the first two reads are refused and the third goes through. The special count
// kHeldUntilLetGo does not run down.
bool MemoryPlatform::refusesReading(Node& target) {
    const unsigned left = target.readRefusalsLeft();
    if (left == 0) return false;
    if (left != kHeldUntilLetGo) target.setReadRefusalsLeft(left - 1);
    return true;
}

// Three separate bars: a hold, the immutable mark and the read-only bit. The program can take away
// the last one with setAttributes(), and refusal() tells the caller whether it was a hold.
bool MemoryPlatform::writable(const Node& target) const {
    return !held(target) && !target.immutable && !(target.attributes & kAttributeReadOnly);
}

// Call it once for each refused write, since it counts down a limited hold. With a count of 2 two
// writes are refused, the second one ends the hold and a third can succeed. A held file with a
// count of zero stays held. The second field is true for a hold and false for other reasons, a
// missing node included.
FileResult MemoryPlatform::refusal(Node* target) {
    if (target == nullptr || !held(*target)) return FileResult{false, false};
    if (target->refusalsLeft() != 0) {
        target->setRefusalsLeft(target->refusalsLeft() - 1);
        if (target->refusalsLeft() == 0) target->heldOpen = false;
    }
    return FileResult{false, true};
}

void MemoryPlatform::record(ChangeKind kind, std::string_view path) {
    // While a sink is set nothing is added to changes_. The sink is handed a buffer that the next
    // change writes over, so it must copy what it wants to keep.
    if (changeSink_) {
        // One change handed on again and again: a sink keeps what it wants
        // of it, and a run over many files makes no text per change.
        sunk_.kind = kind;
        sunk_.path.assign(path);
        changeSink_(sunk_);
        return;
    }
    changes_.push_back(Change{kind, RegistryRoot::LocalMachine, std::string(path), ""});
}

// The path is put together from the node and its parents, so the node must still exist. Deletions
// therefore save the path first and use the overload that takes a text.
void MemoryPlatform::record(ChangeKind kind, const Node& target) {
    if (changeSink_) {
        sunk_.kind = kind;
        target.pathInto(sunk_.path);
        changeSink_(sunk_);
        return;
    }
    changes_.push_back(Change{kind, RegistryRoot::LocalMachine, target.path(), ""});
}

// Used for registry changes, which carry a root and a value name. The sink or the list receives
// them in the same order as the file changes.
void MemoryPlatform::record(Change change) {
    if (changeSink_) {
        changeSink_(change);
        return;
    }
    changes_.push_back(std::move(change));
}

// ---------------------------------------------------------------------------
// Files and folders, the platform side
// ---------------------------------------------------------------------------

std::optional<std::uint32_t> MemoryPlatform::attributes(const std::string& path) {
    if (begin(Operation::Attributes, {path}) != Outcome::Run) return std::nullopt;
    const std::optional<std::uint32_t> bits = attributesOf(path);
    // The number is turned into text only when the call has a record to put it in, which spares
    // that work in runs without recording.
    if (bits && log_.lastRecorded()) keep(std::optional<std::string>(std::to_string(*bits)));
    return bits;
}

bool MemoryPlatform::setAttributes(const std::string& path, std::uint32_t attributes) {
    if (begin(Operation::SetAttributes, {path}) != Outcome::Run) return false;
    std::optional<Place> where = place(path);
    if (!where || where->root) return false;
    Node* target = node(where->key);
    // The read-only bit and a hold do not stop this, so a program can clear the bit and then
    // write. The immutable mark does stop it, and a trailing backslash must name a folder.
    if (!target || (where->trailing && !target->isFolder) || target->immutable) return false;
    // The bits SetFileAttributes accepts; directory and normal are no stored bits.
    target->attributes = attributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                       kAttributeArchive | 0x100u | 0x1000u | 0x2000u);
    // Reported even when the new bits equal the old ones.
    record(ChangeKind::AttributesSet, *target);
    return true;
}

// A declared size stands in for the bytes, so a test can have a file of many gigabytes without
// holding them. Otherwise the size comes from bytesOf(), which may first have to build the text of
// an edited profile.
std::uint64_t MemoryPlatform::sizeOf(const Node& file) const {
    return file.sizeDeclared ? file.declaredSize() : bytesOf(file).size();
}

namespace {

FoundEntry foundEntryOf(bool isFolder, const FileTime& time, std::uint64_t size) {
    FoundEntry entry;
    entry.isDirectory = isFolder;
    entry.size = size;
    // The seven year bits of the packed date end at 1980 + 127 = 2107. Outside that range the date
    // and time are left unset and the flag tells the caller so.
    entry.hasDosTime = time.year >= 1980 && time.year <= 2107;
    if (entry.hasDosTime) {
        entry.dosDate = dosDateOf(time);
        entry.dosTime = dosTimeOf(time);
    }
    return entry;
}

}  // namespace

// The entries a search for the path finds, with the names it gives them, in
// the order FindFirstFileA and FindNextFileA give them; the first one only
// unless all are asked for.
const MemoryPlatform::Node* MemoryPlatform::namedEntry(const std::string& path) const {
    // A search names an entry within a folder, so a path ending in a backslash and the root of a
    // drive find nothing, though both may exist. A link is found as itself, since place() does not
    // follow the last part.
    if (path.empty() || endsWithBackslash(path, codePage_)) return nullptr;
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root) return nullptr;
    return node(where->key);
}

std::vector<MemoryPlatform::Match> MemoryPlatform::search(const std::string& path, bool all) const {
    std::vector<Match> found;
    if (!hasWildcard(path)) {
        if (const Node* entry = namedEntry(path))
            found.push_back({std::string(entry->lastPath()), entry});
        return found;
    }
    if (endsWithBackslash(path, codePage_)) return found;
    // Wildcards only in the last part: match the folder's entries.
    std::vector<std::string> pieces = splitAtBackslashes(path, codePage_);
    std::string pattern = pieces.back();
    // "C:\Work\*.txt" is cut into the folder text "C:\Work\" and the pattern "*.txt". The folder
    // text keeps its backslash, so place() follows the folder if it is a link.
    std::string folderText = path.substr(0, path.size() - pattern.size());
    if (folderText.empty() && pattern.size() >= 2 && isDriveLetter(pattern[0]) &&
        pattern[1] == ':') {
        folderText = pattern.substr(0, 2);  // "C:*.txt": the drive's current folder
        pattern = pattern.substr(2);
    }
    if (hasWildcard(folderText)) return found;
    // A bare pattern such as "*.txt" searches the current folder, which "." stands for.
    if (folderText.empty()) folderText = ".";
    std::optional<Place> folder = place(folderText);
    if (!folder) return found;
    const Node* folderNode = node(folder->key);
    if (!folderNode || !folderNode->isFolder) return found;
    // The pattern is compared with the nodes' keys, which are lower case.
    pattern = ansiLowerCase(pattern, codePage_);
    // As a plain pattern "*.*" would ask for a dot and miss names such as "readme".
    if (pattern == "*.*") pattern = "*";
    // Cut into characters and not bytes, so that "?" takes a whole double-byte character.
    std::vector<std::string> patternChars = charactersOf(pattern, codePage_);
    // Wine lists "." and ".." first in every folder but a root.
    if (!folder->root) {
        for (const char* dots : {".", ".."}) {
            if (wildcardMatch(patternChars, 0, charactersOf(dots, CodePage::Western), 0)) {
                // "*" gives both of these, while "*.txt" gives neither. ".." stands for the
                // parent's node, with the folder itself as a fallback, so an entry always has a
                // node behind it.
                const Node* dotsNode =
                    std::string(dots) == "." ? folderNode : node(parentKey(folder->key));
                found.push_back({dots, dotsNode ? dotsNode : folderNode});
                if (!all) return found;
            }
        }
    }
    // The children in key order, as a search gives them.
    std::vector<const Node*> children;
    if (folderNode->children) {
        for (const Node* child : *folderNode->children) {
            if (wildcardMatch(patternChars, 0,
                              charactersOf(std::string(child->lastKey()), codePage_), 0))
                children.push_back(child);
        }
    }
    // Comparing the last parts is enough, since all children share the part before it. The order
    // is that of the lower-case bytes, not of the names as spelled.
    const auto byKey = [](const Node* a, const Node* b) { return a->lastKey() < b->lastKey(); };
    if (!all) {
        if (!children.empty()) {
            // One entry is wanted, so the smallest is picked without sorting the rest.
            const Node* first = *std::min_element(children.begin(), children.end(), byKey);
            found.push_back({std::string(first->lastPath()), first});
        }
        return found;
    }
    std::sort(children.begin(), children.end(), byKey);
    for (const Node* child : children) found.push_back({std::string(child->lastPath()), child});
    return found;
}

std::optional<FoundEntry> MemoryPlatform::findFile(const std::string& path) {
    if (begin(Operation::FindFile, {path}) != Outcome::Run) return std::nullopt;
    // A path without wildcards names one entry: search's first rule, without
    // the list and the name it would make.
    const Node* first = nullptr;
    if (!hasWildcard(path)) {
        first = namedEntry(path);
    } else {
        const std::vector<Match> found = search(path, false);
        if (!found.empty()) first = found.front().node;
    }
    if (!first) return std::nullopt;
    const Node& entry = *first;
    // A folder's size is given as zero. For a link the entry describes the link itself, not the
    // folder behind it.
    return foundEntryOf(entry.isFolder, entry.time(), entry.isFolder ? 0 : sizeOf(entry));
}

std::vector<std::string> MemoryPlatform::findNames(const std::string& pattern) {
    std::vector<std::string> names;
    if (begin(Operation::FindNames, {pattern}) != Outcome::Run) return names;
    // A failed call and a search without a match both give an empty list; the caller cannot tell
    // them apart.
    for (const Match& match : search(pattern, true)) names.push_back(match.name);
    return names;
}

std::optional<std::string> MemoryPlatform::fullPath(const std::string& path) {
    if (begin(Operation::FullPath, {path}) != Outcome::Run)
        return keep(std::optional<std::string>());
    // Works on the text, the current folder and the code page. No node is looked up, so the path
    // need not exist.
    return keep(fullPathOf(path, PathStyle{currentFolder_, codePage_}));
}

std::optional<FileIdentity> MemoryPlatform::fileIdentity(const std::string& path) {
    if (begin(Operation::FileIdentity, {path}) != Outcome::Run) return std::nullopt;
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    // Opened by its name, a link leads on to its target.
    if (found && found->isLink()) {
        where = place(path + "\\");
        found = where ? nodeAt(*where) : nullptr;
    }
    if (!found) return std::nullopt;
    // Built from the drive letter of the resolved key. A file reached through a mapped drive or a
    // link therefore gets the volume of the drive it really lies on; for C: that is 0x5EED0063.
    // Together with the node's index, all ways to one file give the same identity.
    const auto volume =
        static_cast<std::uint32_t>(0x5EED0000u + static_cast<unsigned char>(where->key[0]));
    // The one is added so that the first node does not get the identity zero.
    return FileIdentity{volume, std::uint64_t{found->index} + 1};
}

FileResult MemoryPlatform::openForReading(const std::string& path) {
    if (begin(Operation::OpenForReading, {path}) != Outcome::Run) return {};
    std::optional<Place> where = place(path);
    Node* file = where && !where->trailing ? node(where->key) : nullptr;
    if (!file || file->isFolder) return {};
    // The second field tells the caller that the file is held and not missing. Only a hold against
    // reading counts here: a file held by setHeldOpen() can still be read.
    if (refusesReading(*file)) return {false, true};
    return {true, false};
}

FileResult MemoryPlatform::copyFile(const std::string& from, const std::string& to) {
    if (begin(Operation::CopyFile, {from, to}) != Outcome::Run) return {};
    std::optional<Place> source = place(from);
    std::optional<Place> destination = place(to);
    if (!source || !destination || source->trailing || destination->trailing) return {};
    Node* sourceNode = node(source->key);
    if (!sourceNode || sourceNode->isFolder) return {};
    // Asked before the destination is judged, so a copy that would fail anyway still uses up one
    // refusal of the source.
    if (refusesReading(*sourceNode)) return {false, true};
    // The keys are compared after links are followed, so a copy onto the same file by another
    // spelling or through a link is refused as well.
    if (source->key == destination->key || destination->root) return {};
    // The folder must be there already; a copy makes no folders.
    const Node* parent = node(parentKey(destination->key));
    if (!parent || !parent->isFolder) return {};
    Node* existing = node(destination->key);
    // A folder in the way, a read-only or immutable file and a held file all stop the copy here.
    // refusal() sorts out which of them was a hold and counts it down.
    if (existing && (existing->isFolder || !writable(*existing))) return refusal(existing);
    // CopyFileA opens the destination with CREATE_ALWAYS and the source's
    // attributes, which Windows refuses over a hidden or system file unless
    // they hold the same bits.
    const std::uint32_t guarded =
        existing ? existing->attributes & (kAttributeHidden | kAttributeSystem) : 0;
    // The destination's hidden and system bits must all be present in the source. A plain file
    // does not go over a hidden one, but a hidden and system file does.
    if ((sourceNode->attributes & guarded) != guarded) return {};

    // Takes over the time, a declared size and the zone mark along with the contents. Bytes and a
    // ready parse are shared with the source; profileToEdit() separates the parse when one of the
    // two files is edited.
    NodeState copy = *sourceNode;
    copy.attributes = sourceNode->attributes | kAttributeArchive;
    // Holds and the immutable mark belong to the source file itself and not to what is in it, so
    // the copy starts without them.
    copy.heldOpen = false;
    copy.setRefusalsLeft(0);
    copy.setReadRefusalsLeft(0);
    copy.immutable = false;
    if (existing) {
        // Replaced in place, the file keeps its stored name.
        record(ChangeKind::FileWritten, *existing);
        // Replaces the state alone. The node's names, index and place in the tree are kept, so its
        // identity stays the same too.
        static_cast<NodeState&>(*existing) = std::move(copy);
    } else {
        record(ChangeKind::FileWritten, destination->full);
        nodes_.insert(destination->key, destination->full, std::move(copy),
                      const_cast<Node*>(parent));
    }
    return {true, false};
}

FileResult MemoryPlatform::deleteFile(const std::string& path) {
    if (begin(Operation::DeleteFile, {path}) != Outcome::Run) return {};
    // "FILE:STREAM" names a stream of the file; only Zone.Identifier is
    // modelled. Windows normalizes the whole path first and takes the stream
    // off its last part: the colon of "x\:..y\..\a.dll" stands in a part
    // that ".." removes.
    const std::optional<std::string> full = normalize(path);
    const std::size_t last = full ? lastBackslashOf(*full, codePage_) : std::string::npos;
    // The search starts after the last backslash, or after the drive's two characters when there
    // is none, so the colon of "C:" is not taken for a stream. "C:\Work\a.dll:Zone.Identifier" is
    // cut into the file and the stream name.
    const std::size_t colon =
        full ? full->find(':', last == std::string::npos ? 2 : last + 1) : std::string::npos;
    if (colon != std::string::npos) {
        std::optional<Place> file = place(full->substr(0, colon));
        Node* target = file && !file->trailing && !file->root ? node(file->key) : nullptr;
        // A file without the mark, or any other stream name, fails as missing. The stream name is
        // compared without regard to letter case.
        if (!target || target->isFolder || !target->zoneIdentifier ||
            ansiLowerCase(full->substr(colon + 1), codePage_) != "zone.identifier")
            return {};
        // Taking the mark off counts as writing to the file, so a read-only, immutable or held
        // file refuses it.
        if (!writable(*target)) return refusal(target);
        target->zoneIdentifier = false;
        return {true, false};
    }
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root) return {};
    Node* target = node(where->key);
    if (!target || target->isFolder) return {};
    if (!writable(*target)) return refusal(target);
    // The text must be taken before the node goes: erase() frees the node together with its names.
    std::string stored = target->path();
    nodes_.erase(target);
    record(ChangeKind::FileDeleted, stored);
    return {true, false};
}

bool MemoryPlatform::createFolder(const std::string& path) {
    if (begin(Operation::CreateFolder, {path}) != Outcome::Run) return false;
    std::optional<Place> where = place(path);
    // Anything already there makes this fail, a file as well as a folder. The caller gets the same
    // false as for a missing parent.
    if (!where || where->root || node(where->key)) return false;
    // Makes one level only; the folder above must exist. addFolder() is the one that makes a whole
    // chain, for tests.
    const Node* parent = node(parentKey(where->key));
    if (!parent || !parent->isFolder) return false;
    NodeState folder;
    folder.isFolder = true;
    folder.setTime(clock_);
    record(ChangeKind::FolderCreated,
           nodes_.insert(where->key, where->full, std::move(folder), const_cast<Node*>(parent))
               .path());
    return true;
}

void MemoryPlatform::removeFolder(const std::string& path) {
    if (begin(Operation::RemoveFolder, {path}) != Outcome::Run) return;
    std::optional<Place> where = place(path);
    if (!where || where->root) return;
    Node* target = node(where->key);
    // Entries keep a folder from being removed. A link has no children of its own, as paths
    // through it go to the target, so removing it takes away the link and leaves the target's
    // files alone.
    if (!target || !target->isFolder || !writable(*target) ||
        (target->children && !target->children->empty()))
        return;
    // Windows refuses to remove the process's current folder.
    std::string current = ansiLowerCase(currentFolder_, codePage_);
    // Drops the closing backslash that currentFolder_ carries, so that the text can be compared
    // with a key.
    current.pop_back();
    if (current == where->key) return;
    std::string stored = target->path();
    nodes_.erase(target);
    record(ChangeKind::FolderRemoved, stored);
}

// ---------------------------------------------------------------------------
// Files and folders, the test side
// ---------------------------------------------------------------------------

void MemoryPlatform::addDrive(const std::string& drive) {
    // Looks at the first two characters and ignores the rest, so addFolder() can pass a whole
    // path.
    if (drive.size() < 2 || !isDriveLetter(drive[0]) || drive[1] != ':') return;
    std::string key = lowerAsciiLetters(drive.substr(0, 2));
    // A drive that is already there keeps its node, its time and what lies below it.
    if (nodes_.find(key)) return;
    NodeState root;
    root.isFolder = true;
    root.setTime(clock_);
    nodes_.insert(key, drive.substr(0, 2), std::move(root), nullptr);
}

void MemoryPlatform::addFolder(const std::string& path) {
    std::optional<Place> where = place(path);
    if (!where || where->full.size() < 2 || where->full[1] != ':') return;
    addDrive(where->full);
    std::vector<std::string> parts = splitAtBackslashes(where->full, codePage_);
    // The path grows by one part per round: "C:\A\B" is looked up as "C:", "C:\A" and "C:\A\B",
    // and what is missing is made under the part before. Folders that exist keep their stored
    // spelling.
    std::string full = parts[0];
    Node* parent = node(lowerAsciiLetters(full));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        full += "\\" + parts[i];
        std::string key = ansiLowerCase(full, codePage_);
        Node* existing = node(key);
        if (existing) {
            if (!existing->isFolder) return;  // a file stands in the way
            parent = existing;
            continue;
        }
        NodeState folder;
        folder.isFolder = true;
        folder.setTime(clock_);
        parent = &nodes_.insert(key, full, std::move(folder), parent);
    }
}

// Sets up the machine without the rules a program meets: it writes over read-only and held files,
// is not counted as a call and reports no change. The attributes, holds and marks of a file that
// was there are reset.
void MemoryPlatform::addFile(const std::string& path, SharedBytes contents, FileTime time) {
    std::optional<Place> where = place(path);
    if (!where || where->trailing || where->root || where->full.size() < 2 ||
        where->full[1] != ':') {
        return;
    }
    const std::string_view parentOfFile = parentKey(where->key);
    const Node* parentNode = node(parentOfFile);
    if (!parentNode) {
        // Cutting the last part off "C:\Work\a.txt" leaves "C:\Work\". The parent is then looked
        // up again, as addFolder() gives up when a file stands in the way.
        addFolder(where->full.substr(0, where->full.size() - lastPart(where->full).size()));
        parentNode = node(parentOfFile);
    }
    if (!parentNode || !parentNode->isFolder) return;
    Node* existing = node(where->key);
    if (existing && existing->isFolder) return;
    NodeState file;
    file.contents = std::move(contents);
    file.attributes = kAttributeArchive;
    file.setTime(time);
    if (existing) {
        static_cast<NodeState&>(*existing) = std::move(file);  // keeps its stored name
    } else {
        nodes_.insert(where->key, where->full, std::move(file), const_cast<Node*>(parentNode));
    }
}

// Takes effect on folders too, and unlike the program's setAttributes() it leaves the other bits
// alone and is neither counted nor reported.
bool MemoryPlatform::setReadOnly(const std::string& path, bool readOnly) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    if (readOnly) {
        target->attributes |= kAttributeReadOnly;
    } else {
        target->attributes &= ~kAttributeReadOnly;
    }
    return true;
}

bool MemoryPlatform::setHeldOpen(const std::string& path, bool heldOpen) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->heldOpen = heldOpen;
    // A count of zero makes the hold last until it is let go. holdOpenFor() relies on this order
    // and sets its count afterwards.
    target->setRefusalsLeft(0);
    return true;
}

bool MemoryPlatform::holdOpenFor(const std::string& path, unsigned refusals) {
    if (refusals == 0) return setHeldOpen(path, false);
    if (!setHeldOpen(path)) return false;
    // The place is used without a check because setHeldOpen() has just found a node by the same
    // path.
    node(place(path)->key)->setRefusalsLeft(refusals);
    return true;
}

// Separate from setHeldOpen(), which bars writing. The count is the number of reads that fail
// before one goes through, and zero lets the file go.
bool MemoryPlatform::holdAgainstReading(const std::string& path, unsigned refusals) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target || target->isFolder) return false;
    target->setReadRefusalsLeft(refusals);
    // Switches on the extra lookup in readProfileString(). It is not switched off when the hold
    // ends, which costs a lookup and changes no result.
    anyReadHold_ |= refusals != 0;
    return true;
}

bool MemoryPlatform::setZoneIdentifier(const std::string& path, bool marked) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target || target->isFolder) return false;
    target->zoneIdentifier = marked;
    return true;
}

bool MemoryPlatform::hasZoneIdentifier(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* target = where ? node(where->key) : nullptr;
    return target && target->zoneIdentifier;
}

// Unlike the read-only bit this cannot be undone by the program, since setAttributes() fails on
// such a node. It models a file that refuses writing whatever the program tries.
bool MemoryPlatform::setImmutable(const std::string& path, bool immutable) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->immutable = immutable;
    return true;
}

// Changes the size that a search reports and nothing else; the bytes that are read or copied stay
// what they were.
bool MemoryPlatform::setFileSize(const std::string& path, std::uint64_t size) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target || target->isFolder) return false;
    target->setDeclaredSize(size);
    target->sizeDeclared = true;
    return true;
}

bool MemoryPlatform::setFileTime(const std::string& path, FileTime time) {
    std::optional<Place> where = place(path);
    Node* target = where ? node(where->key) : nullptr;
    if (!target) return false;
    target->setTime(time);
    return true;
}

// Both ends are checked first: nothing may stand at the path, and the target must be an existing
// folder. The target is resolved now, so a link to a link usually stores the path of the inner
// link as a folder of its own.
bool MemoryPlatform::addLink(const std::string& path, const std::string& target) {
    std::optional<Place> where = place(path);
    std::optional<Place> to = place(target);
    if (!where || !to || where->root || node(where->key)) return false;
    const Node* targetNode = node(to->key);
    const Node* parent = node(parentKey(where->key));
    if (!targetNode || !targetNode->isFolder || !parent || !parent->isFolder) return false;
    // A link is a folder node whose contents hold the target's path, and place() puts that path in
    // front of whatever follows the link.
    NodeState link;
    link.isFolder = true;
    link.setTime(clock_);
    link.contents = targetNode->path();  // the link's target
    nodes_.insert(where->key, where->full, std::move(link), const_cast<Node*>(parent));
    // Without this place() returns before it looks for links, and the new one would act like an
    // empty folder.
    anyLink_ = true;
    return true;
}

// With D: mapped to C:\Share, place() turns D:\a.txt into C:\Share\a.txt. The drive letter must be
// free and the target an existing folder.
bool MemoryPlatform::mapDrive(const std::string& drive, const std::string& target) {
    if (drive.size() < 2 || !isDriveLetter(drive[0]) || drive[1] != ':') return false;
    const std::string key = lowerAsciiLetters(drive.substr(0, 2));
    std::optional<Place> to = place(target);
    const Node* targetNode = to ? node(to->key) : nullptr;
    if (nodes_.find(key) || !targetNode || !targetNode->isFolder) return false;
    NodeState mapping;
    mapping.isFolder = true;
    mapping.setTime(clock_);
    mapping.contents = targetNode->path();  // a link at the root of the drive
    nodes_.insert(key, drive.substr(0, 2), std::move(mapping), nullptr);
    anyLink_ = true;
    return true;
}

// Rebuilds a folder elsewhere and leaves a link in its old place, so that paths written before go
// on working. The new place must be free and have a parent, and the folder must not itself be a
// link.
bool MemoryPlatform::moveBehindLink(const std::string& path, const std::string& target) {
    std::optional<Place> from = place(path);
    std::optional<Place> to = place(target);
    if (!from || !to || from->root || to->root || node(to->key)) return false;
    const Node* folder = node(from->key);
    const Node* parent = node(parentKey(to->key));
    if (!folder || !folder->isFolder || folder->isLink() || !parent || !parent->isFolder) {
        return false;
    }
    // The folder and all below it, by their keys there: a parent comes
    // before its children, and goes after them.
    std::map<std::string, std::pair<std::string, NodeState>> moved;  // by key: path and state
    std::vector<Node*> below{const_cast<Node*>(folder)};
    // The list grows while it is walked, hence the index and the fresh size in each round. Parents
    // enter the list before their children.
    for (std::size_t i = 0; i < below.size(); ++i) {
        const Node& entry = *below[i];
        // The part of key and path below the folder is put behind the new one: moving C:\A to D:\B
        // turns C:\A\x into D:\B\x. The state is copied here because the old nodes are destroyed
        // next.
        moved[to->key + entry.key().substr(from->key.size())] = {
            to->full + entry.path().substr(from->full.size()), entry};
        if (entry.children)
            below.insert(below.end(), entry.children->begin(), entry.children->end());
    }
    // From the back, so children go before their parent; erase() still needs the parent to take a
    // child out of its list.
    for (auto it = below.rbegin(); it != below.rend(); ++it) nodes_.erase(*it);
    // A folder's key is the beginning of the keys below it and so sorts before them, which lets
    // addNode() find each parent already in place.
    for (auto& [key, entry] : moved) {
        if (!nodes_.find(key)) addNode(key, entry.first, std::move(entry.second));
    }
    // Possible now because the old folder's node is gone and the path is free again.
    return addLink(path, target);
}

// This and the questions after it are for tests: they do not go through begin(), so they are not
// counted, cannot be made to fail and still work after the process has ended.
bool MemoryPlatform::fileExists(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    return found && !found->isFolder;
}

bool MemoryPlatform::folderExists(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    return found && found->isFolder;
}

std::optional<std::string> MemoryPlatform::fileContents(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found || found->isFolder) return std::nullopt;
    return bytesOf(*found);
}

std::optional<std::uint32_t> MemoryPlatform::attributesOf(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found) return std::nullopt;
    // The directory and link bits are worked out here and not stored, since setAttributes() drops
    // them from what it is given.
    if (found->isFolder) {
        const std::uint32_t link = found->isLink() ? kAttributeReparsePoint : 0;
        return found->attributes | kAttributeDirectory | link;
    }
    // The normal bit stands for a file without any other bit, so it is given alone and not stored.
    return found->attributes == 0 ? kAttributeNormal : found->attributes;
}

std::optional<FileTime> MemoryPlatform::fileTime(const std::string& path) const {
    std::optional<Place> where = place(path);
    const Node* found = where ? nodeAt(*where) : nullptr;
    if (!found) return std::nullopt;
    return found->time();
}

// Folders are marked by a closing backslash. The list is ordered by lower-case key while the paths
// show the stored spelling; keys are unique, so the node pointers do not influence the order.
std::vector<std::string> MemoryPlatform::entries() const {
    std::vector<std::pair<std::string, const Node*>> byKey;
    nodes_.forEach([&](const Node& entry) { byKey.emplace_back(entry.key(), &entry); });
    std::sort(byKey.begin(), byKey.end());
    std::vector<std::string> out;
    out.reserve(byKey.size());
    for (const auto& [key, entry] : byKey) {
        out.push_back(entry->isFolder ? entry->path() + "\\" : entry->path());
    }
    return out;
}

// Letter case, "." and ".." parts and links on the way make no difference. Neither path needs to
// exist, but both must be such that place() accepts them.
bool MemoryPlatform::samePath(const std::string& a, const std::string& b) const {
    std::optional<Place> first = place(a);
    std::optional<Place> second = place(b);
    return first && second && first->key == second->key;
}

bool MemoryPlatform::isInside(const std::string& path, const std::string& folder) const {
    std::optional<Place> inner = place(path);
    std::optional<Place> outer = place(folder);
    if (!inner || !outer) return false;
    // Goes up one whole part at a time, so C:\Work2 is not taken to be inside C:\Work. A folder
    // counts as inside itself, and the walk ends at the empty key above the drive.
    for (std::string_view key = inner->key; !key.empty(); key = parentKey(key)) {
        if (key == outer->key) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Profile files
// ---------------------------------------------------------------------------

// GetPrivateProfileString's rule: a relative name without any separator lies
// in the Windows folder; everything else is made full.
std::optional<MemoryPlatform::Place> MemoryPlatform::profilePlace(const std::string& path) const {
    // "setup.ini" lies in the Windows folder, ".\setup.ini" in the current one. "C:setup.ini" has
    // no separator but names a drive, so it must not get the Windows folder put in front.
    bool driveRelative = path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
    if (!driveRelative && path.find('\\') == std::string::npos &&
        path.find('/') == std::string::npos) {
        return place(windowsFolder_ + path);
    }
    return place(path);
}

std::string MemoryPlatform::readProfileString(const std::string& section, const std::string& key,
                                              std::size_t capacity, const std::string& path) {
    if (begin(Operation::ReadProfileString, {section, key, path}) != Outcome::Run)
        return keep(std::string());
    // A file held against reading reads as empty, as a missing one does.
    std::optional<Place> where = anyReadHold_ ? profilePlace(path) : std::nullopt;
    Node* file = where ? node(where->key) : nullptr;
    if (file && refusesReading(*file)) return keep(std::string());
    // A missing file, section or key, a failed call and a held file all come back as an empty
    // text. profileValue() lets a test tell a missing key apart.
    return keep(readProfile(section, key, capacity, path));
}

std::string MemoryPlatform::readProfile(const std::string& section, const std::string& key,
                                        std::size_t capacity, const std::string& path) const {
    std::optional<Place> where = profilePlace(path);
    const Node* file = where ? nodeAt(*where) : nullptr;
    if (!file || file->isFolder) return "";
    const ProfileKey* found = profileKey(*file, section, key);
    // A key may be present without a value; the program reads that as empty, like a missing one.
    if (!found || !found->value()) return "";
    return profileReadResult(*found->value(), capacity, codePage_);
}

// For tests: no value means there is no such file or key, while a key without a value gives an
// empty text. No capacity applies, so nothing is cut off for want of room.
std::optional<std::string> MemoryPlatform::profileValue(const std::string& path,
                                                        const std::string& section,
                                                        const std::string& key) const {
    std::optional<Place> where = profilePlace(path);
    const Node* file = where ? nodeAt(*where) : nullptr;
    if (!file || file->isFolder) return std::nullopt;
    const ProfileKey* found = profileKey(*file, section, key);
    if (!found) return std::nullopt;
    return profileReadResult(found->value().value_or(""), std::nullopt, codePage_);
}

const std::string& MemoryPlatform::bytesOf(const Node& file) const {
    // storeProfile() drops the bytes after an edit, and they are built from the parse when
    // somebody asks. The mark is off only for a node that has a parse, so the pointer can be
    // followed without a check.
    if (!file.contentsCurrent) {
        file.contents = file.profile()->parse.bytes();
        file.contentsCurrent = true;
    }
    return file.contents.str();
}

// The profile functions read a UTF-16 file in the ANSI code page. Any
// other parse views the file's bytes as held, without a copy.
Profile MemoryPlatform::parsedProfile(const Node& file) const {
    const std::optional<std::u16string> wide = utf16ProfileText(bytesOf(file));
    if (!wide) return Profile(file.contents.shared(), codePage_);
    return Profile(wideToCodePage(*wide, japanese() ? kCodePageJapanese : kCodePageWestern),
                   codePage_);
}

// Parsed once per content: every read after it looks up the parse's index
// instead of the bytes. Until the file is edited the parse holds no copy of
// its names and values (a description file may be as large as memory allows).
const ProfileKey* MemoryPlatform::profileKey(const Node& file, const std::string& section,
                                             const std::string& key) const {
    // The parse stays with the node until its state is replaced: addFile() and copyFile() assign a
    // whole new state, and the old parse goes with the old bytes.
    if (!file.profile()) file.profileSlot() = std::make_shared<ProfileParse>(parsedProfile(file));
    return file.profile()->parse.findKey(section, key);
}

// Whether WritePrivateProfileString may write there: an existing file must
// be writable; a missing one needs an existing folder.
bool MemoryPlatform::openProfileForWrite(const Place& where) const {
    // A profile path must name a file, so a closing backslash or a drive's root is refused before
    // any lookup.
    if (where.trailing || where.root) return false;
    if (const Node* file = node(where.key)) return !file->isFolder && writable(*file);
    const Node* parent = node(parentKey(where.key));
    return parent && parent->isFolder;
}

// Makes the file if it is missing, so openProfileForWrite() must have agreed beforehand. The
// caller then reports whether something changed by calling storeProfile(); until that happens the
// node's bytes and time are the old ones.
Profile& MemoryPlatform::profileToEdit(const Place& where) {
    Node* existing = node(where.key);
    if (!existing) {
        NodeState file;
        file.attributes = kAttributeArchive;
        file.profileSlot() = std::make_shared<ProfileParse>(Profile(codePage_));
        existing = &addNode(where.key, where.full, std::move(file));
    }
    if (!existing->profile()) {
        existing->profileSlot() = std::make_shared<ProfileParse>(parsedProfile(*existing));
    } else if (existing->profile().use_count() > 1) {
        // A copy of the file shares the parse until one of them changes.
        existing->profileSlot() = std::make_shared<ProfileParse>(*existing->profile());
    }
    return existing->profile()->parse;
}

void MemoryPlatform::storeProfile(const Place& where) {
    Node& file = *node(where.key);
    // The text is not built here. A program that writes many keys in a row would otherwise have
    // the whole file put together once per key.
    file.contents = SharedBytes();
    file.contentsCurrent = false;
    file.setTime(clock_);
    record(ChangeKind::FileWritten, file);
}

FileResult MemoryPlatform::writeProfileString(const std::string& section, const std::string& key,
                                              const std::string& value, const std::string& path) {
    if (begin(Operation::WriteProfileString, {section, key, value, path}) != Outcome::Run)
        return {};
    std::optional<Place> where = profilePlace(path);
    if (!where) return {};
    if (!openProfileForWrite(*where)) return refusal(node(where->key));
    // Must be asked before profileToEdit(), which makes the node and would turn the answer into
    // yes each time.
    const bool existed = node(where->key) != nullptr;
    // Writing a value that changes nothing leaves an existing file's time alone and reports no
    // change. A file that was just made is stored in any case, so that its creation is reported.
    if (profileToEdit(*where).write(section, key, value) || !existed) storeProfile(*where);
    return {true, false};
}

FileResult MemoryPlatform::deleteProfileKey(const std::string& section, const std::string& key,
                                            const std::string& path) {
    if (begin(Operation::DeleteProfileKey, {section, key, path}) != Outcome::Run) return {};
    std::optional<Place> where = profilePlace(path);
    if (!where) return {};
    if (!openProfileForWrite(*where)) return refusal(node(where->key));
    if (!node(where->key)) return {true, false};  // nothing to delete, no file made
    // Removing a key that is not there does not touch the file, and the call still succeeds.
    if (profileToEdit(*where).remove(section, key)) storeProfile(*where);
    return {true, false};
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

void MemoryPlatform::setWindowsBits(WindowsBits bits) {
    // The choice also decides whether storedParts() redirects HKLM\Software. All environment
    // variables are reset below, so a test sets its own after this call.
    windowsBits_ = bits;
    // What a 32-bit program finds in its environment on each Windows.
    environment_.clear();
    setEnvironmentVariable("SystemDrive", "C:");
    setEnvironmentVariable("SystemRoot", "C:\\Windows");
    if (bits == WindowsBits::Bits64) {
        setEnvironmentVariable("ProgramFiles", "C:\\Program Files (x86)");
        setEnvironmentVariable("ProgramFiles(x86)", "C:\\Program Files (x86)");
        setEnvironmentVariable("ProgramW6432", "C:\\Program Files");
    } else {
        setEnvironmentVariable("ProgramFiles", "C:\\Program Files");
    }
}

void MemoryPlatform::setEnvironmentVariable(const std::string& name,
                                            std::optional<std::string> value) {
    // Names are kept in lower case and expandEnvironment() looks them up the same way, so
    // %PROGRAMFILES% and %ProgramFiles% are one variable.
    const std::string key = lowerAsciiLetters(name);
    if (value) {
        environment_[key] = *value;
    } else {
        environment_.erase(key);
    }
}

// The key's parts as stored (the 64-bit view's names). In the default view of
// 64-bit Windows, HKLM\Software\X is Software\WOW6432Node\X; redirectedAt
// then tells the index of the inserted part (else npos). A path naming
// WOW6432Node itself is taken as it is, as Windows does.
std::optional<std::vector<std::string>> MemoryPlatform::storedParts(
    RegistryRoot root, const std::string& key, RegistryView view, std::size_t* redirectedAt) const {
    *redirectedAt = std::string::npos;
    // A path with a leading backslash has no parts at all, while an empty list means the root;
    // callers treat the two differently.
    std::optional<std::vector<std::string>> parts = registryParts(key, codePage_);
    if (!parts || parts->empty()) return parts;
    // On 64-bit Windows "Software\Acme" becomes Software, WOW6432Node, Acme in the default view
    // and stays as it is in the 64-bit view. "Software" alone is redirected too, to
    // Software\WOW6432Node.
    const bool redirected =
        windowsBits_ == WindowsBits::Bits64 && view == RegistryView::Default &&
        root == RegistryRoot::LocalMachine && ansiLowerCase((*parts)[0], codePage_) == "software" &&
        (parts->size() < 2 || ansiLowerCase((*parts)[1], codePage_) != "wow6432node");
    if (redirected) {
        parts->insert(parts->begin() + 1, "WOW6432Node");
        *redirectedAt = 1;
    }
    return parts;
}

// Serves for looking and for making. With created null a missing part ends the search; otherwise
// missing parts are made and their paths put into the list, from the top down.
MemoryPlatform::RegistryKey* MemoryPlatform::registryKey(RegistryRoot root, const std::string& key,
                                                         RegistryView view,
                                                         std::vector<std::string>* created) {
    std::size_t redirectedAt = 0;
    std::optional<std::vector<std::string>> parts = storedParts(root, key, view, &redirectedAt);
    if (!parts) return nullptr;
    // HKEY_USERS\<the process's SID> is the hive HKEY_CURRENT_USER names.
    if (root == RegistryRoot::Users && !parts->empty() &&
        ansiLowerCase(parts->front(), codePage_) ==
            ansiLowerCase(desktopOwner_.accountSid, codePage_)) {
        // The first part named the user and must go, because the tree of the current user starts
        // below it.
        root = RegistryRoot::CurrentUser;
        parts->erase(parts->begin());
    }
    RegistryKey* current = &registry_[rootIndex(root)];
    // Created keys are reported as the program named them; the system's own
    // WOW6432Node is made silently.
    std::string path;
    for (std::size_t index = 0; index < parts->size(); ++index) {
        const std::string& part = (*parts)[index];
        const bool systemPart = index == redirectedAt;
        // If only "Software" exists, making "Software\Acme\App" lists "Software\Acme" and
        // "Software\Acme\App", even when the keys really go below WOW6432Node.
        if (!systemPart) path += (path.empty() ? "" : "\\") + part;
        std::string lowered = ansiLowerCase(part, codePage_);
        auto it = current->subkeys.find(lowered);
        if (it == current->subkeys.end()) {
            if (!created) return nullptr;
            // Filed under the lower-case name, with the first spelling kept beside it.
            it = current->subkeys.emplace(lowered, RegistryKey{part, {}, {}}).first;
            if (!systemPart) created->push_back(path);
        }
        current = &it->second;
    }
    return current;
}

const MemoryPlatform::RegistryKey* MemoryPlatform::registryKey(RegistryRoot root,
                                                               const std::string& key,
                                                               RegistryView view) const {
    // With no list to fill, the other overload makes no keys, so the constant machine is not
    // changed by the cast.
    return const_cast<MemoryPlatform*>(this)->registryKey(root, key, view, nullptr);
}

std::optional<RegistryText> MemoryPlatform::readRegistryValue(RegistryRoot root,
                                                              const std::string& key,
                                                              const std::string& valueName,
                                                              RegistryView view,
                                                              std::size_t capacity) {
    // The view is part of the recorded arguments, so that reads of one value in both views can be
    // told apart in the log.
    if (begin(Operation::ReadRegistryValue,
              {rootName(root), key, valueName,
               view == RegistryView::Bits64 ? "64-bit view" : "default view"}) != Outcome::Run) {
        keep(std::optional<std::string>());
        return std::nullopt;
    }
    std::optional<RegistryText> value = readRegistry(root, key, valueName, view, capacity);
    keep(value ? std::optional<std::string>(value->text) : std::nullopt);
    return value;
}

// ExpandEnvironmentStringsA as Wine does it: a %NAME% of no defined variable,
// and a % without a closing one, stay as they are.
std::optional<std::string> MemoryPlatform::expandEnvironment(const std::string& text) {
    if (begin(Operation::ExpandEnvironment, {text}) != Outcome::Run)
        return keep(std::optional<std::string>());
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // Looks for a closing sign only when the current byte is an opening one. Without a pair
        // the byte is copied and the scan moves on by one.
        const std::size_t close = text[at] == '%' ? text.find('%', at + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += text[at++];
            continue;
        }
        auto found = environment_.find(lowerAsciiLetters(text.substr(at + 1, close - at - 1)));
        out += found != environment_.end() ? found->second : text.substr(at, close - at + 1);
        // Goes on after the closing sign even for an unknown name, so that sign does not open the
        // next one. With no variable A, "%A%SystemDrive%" stays as it is: "%A%" is copied whole
        // and the last sign has no partner.
        at = close + 1;
    }
    // The result and its zero fill 2048 bytes at most.
    if (out.size() >= 2048) return keep(std::optional<std::string>());
    return keep(std::optional<std::string>(out));
}

std::optional<RegistryText> MemoryPlatform::readRegistry(RegistryRoot root, const std::string& key,
                                                         const std::string& valueName,
                                                         RegistryView view,
                                                         std::size_t capacity) const {
    const RegistryKey* opened = registryKey(root, key, view);
    if (!opened) return std::nullopt;
    auto value = opened->values.find(ansiLowerCase(valueName, codePage_));
    if (value == opened->values.end()) return std::nullopt;
    // The stored bytes, zeros included, as many as the capacity (256 fill
    // the default buffer, unterminated when no zero was stored); the text
    // ends at the first zero.
    const RegistryValue& stored = value->second;
    if (stored.type != kRegistryText && stored.type != kRegistryExpandText) return std::nullopt;
    // A value that is too long fails as a whole and is not cut. The stored bytes count, closing
    // zero included: at a capacity of 256, 256 bytes pass and 257 do not.
    if (stored.bytes.size() > capacity) return std::nullopt;
    return RegistryText{stored.bytes.substr(0, stored.bytes.find('\0')),
                        stored.type == kRegistryExpandText};
}

void MemoryPlatform::writeRegistryTexts(RegistryRoot root, const std::string& key,
                                        std::span<const RegistryData> values) {
    if (begin(Operation::WriteRegistryTexts, {rootName(root), key}) != Outcome::Run) return;
    // The call is counted and recorded but has no effect and reports no change. The program gets
    // no answer from it either way.
    if (!registryWritable_[rootIndex(root)]) return;
    std::vector<std::string> created;
    // Makes the key and all missing keys above it, even when the list of values is empty or holds
    // only removals.
    RegistryKey* target = registryKey(root, key, RegistryView::Default, &created);
    if (!target) return;
    for (const std::string& path : created) {
        record({ChangeKind::RegistryKeyCreated, root, path, ""});
    }
    for (const RegistryData& value : values) {
        const std::string name = ansiLowerCase(value.name, codePage_);
        if (value.removed) {
            // Removing a value that does not exist is not reported as a change.
            if (target->values.erase(name) != 0)
                record({ChangeKind::RegistryValueDeleted, root, key, std::string(value.name)});
            continue;
        }
        RegistryValue& stored = target->values[name];
        if (value.number) {
            stored.type = kRegistryNumber;
            stored.bytes.clear();
            // Four bytes with the lowest first: 1 is stored as 01 00 00 00 and 0x12345678 as 78 56
            // 34 12. The old bytes are cleared before, since the value may have been there
            // already.
            for (unsigned shift = 0; shift < 32; shift += 8)
                stored.bytes += static_cast<char>((*value.number >> shift) & 0xFF);
        } else {
            // RegSetValueExA stores the zero after the text though the length
            // leaves it out (on NT as under Wine), but an empty text as no
            // bytes at all (Wine).
            stored = RegistryValue{
                value.text.empty() ? std::string() : std::string(value.text) + '\0', kRegistryText};
        }
        record({ChangeKind::RegistryValueWritten, root, key, std::string(value.name)});
    }
}

void MemoryPlatform::deleteRegistryKey(RegistryRoot root, const std::string& key) {
    if (begin(Operation::DeleteRegistryKey, {rootName(root), key}) != Outcome::Run) return;
    if (!registryWritable_[rootIndex(root)]) return;
    std::size_t redirectedAt = 0;
    std::optional<std::vector<std::string>> parts =
        storedParts(root, key, RegistryView::Default, &redirectedAt);
    // An empty list would mean the root itself, which cannot be deleted and has no last part to
    // take.
    if (!parts || parts->empty()) return;
    std::vector<std::string> parentParts(parts->begin(), parts->end() - 1);
    RegistryKey* parent = &registry_[rootIndex(root)];
    // Walks to the parent without making anything; a missing part means there is nothing to
    // delete.
    for (const std::string& part : parentParts) {
        auto it = parent->subkeys.find(ansiLowerCase(part, codePage_));
        if (it == parent->subkeys.end()) return;
        parent = &it->second;
    }
    auto target = parent->subkeys.find(ansiLowerCase(parts->back(), codePage_));
    // A key with subkeys is left alone. Values do not stand in the way and go with the key,
    // without a change reported for each.
    if (target == parent->subkeys.end() || !target->second.subkeys.empty()) return;
    parent->subkeys.erase(target);
    record({ChangeKind::RegistryKeyDeleted, root, key, ""});
}

std::optional<bool> MemoryPlatform::probeRegistryKey(RegistryRoot root, const std::string& key) {
    if (begin(Operation::ProbeRegistryKey, {rootName(root), key}) != Outcome::Run)
        return std::nullopt;
    // Three answers are possible: present, missing, and no value when the call failed and nothing
    // is known.
    const bool present = registryKey(root, key, RegistryView::Default) != nullptr;
    keep(std::optional<std::string>(present ? "present" : "missing"));
    return present;
}

std::optional<RegistryKeyContents> MemoryPlatform::registryKeyContents(RegistryRoot root,
                                                                       const std::string& key) {
    const RegistryKey* opened = nullptr;
    // The key is looked up only if the call may run. A failed call and a missing key then share
    // the way out below, with an empty result in the record.
    if (begin(Operation::RegistryKeyContents, {rootName(root), key}) == Outcome::Run)
        opened = registryKey(root, key, RegistryView::Default);
    if (!opened) {
        keep(std::optional<std::string>());
        return std::nullopt;
    }
    const RegistryKeyContents contents{static_cast<std::uint32_t>(opened->subkeys.size()),
                                       static_cast<std::uint32_t>(opened->values.size())};
    keep(std::optional<std::string>(std::to_string(contents.subkeys) + " subkeys, " +
                                    std::to_string(contents.values) + " values"));
    return contents;
}

void MemoryPlatform::setRegistryText(RegistryRoot root, const std::string& key,
                                     const std::string& valueName, const std::u16string& value,
                                     RegistryView view) {
    // Converted to the machine's code page and stored with a closing zero, as a program reading
    // through the ANSI functions would find it.
    setRegistryText(
        root, key, valueName,
        wideToCodePageWithoutBestFit(value, japanese() ? kCodePageJapanese : kCodePageWestern),
        true, view);
}

void MemoryPlatform::setRegistryText(RegistryRoot root, const std::string& key,
                                     const std::string& valueName, const std::string& value,
                                     bool withTerminatingZero, RegistryView view) {
    // Leaving the zero out lets a test store a text without an end, which readRegistry() must then
    // return up to its last byte.
    setRegistryBytes(root, key, valueName, kRegistryText,
                     withTerminatingZero ? value + '\0' : value, view);
}

void MemoryPlatform::setRegistryBytes(RegistryRoot root, const std::string& key,
                                      const std::string& valueName, std::uint32_t type,
                                      const std::string& bytes, RegistryView view) {
    // The list of made keys is thrown away: what a test sets up is not reported as a change.
    // Whether the root is writable for the program does not matter here either.
    std::vector<std::string> created;
    RegistryKey* target = registryKey(root, key, view, &created);
    if (!target) return;
    target->values[ansiLowerCase(valueName, codePage_)] = RegistryValue{bytes, type};
}

void MemoryPlatform::addRegistryKey(RegistryRoot root, const std::string& key, RegistryView view) {
    std::vector<std::string> created;
    registryKey(root, key, view, &created);
}

std::optional<std::string> MemoryPlatform::registryText(RegistryRoot root, const std::string& key,
                                                        const std::string& valueName,
                                                        RegistryView view) const {
    const auto value = registryValue(root, key, valueName, view);
    if (!value) return std::nullopt;
    // Gives the bytes of a value of any type, not just of texts. registryValue() is the one that
    // shows the type and the zeros.
    return withoutTrailingZeros(value->bytes);
}

std::optional<RegistryEntry> MemoryPlatform::registryValue(RegistryRoot root,
                                                           const std::string& key,
                                                           const std::string& valueName,
                                                           RegistryView view) const {
    const RegistryKey* found = registryKey(root, key, view);
    if (!found) return std::nullopt;
    auto value = found->values.find(ansiLowerCase(valueName, codePage_));
    if (value == found->values.end()) return std::nullopt;
    return RegistryEntry{value->second.type, value->second.bytes};
}

bool MemoryPlatform::registryKeyExists(RegistryRoot root, const std::string& key,
                                       RegistryView view) const {
    return registryKey(root, key, view) != nullptr;
}

// Affects the program's writes and deletions under this root. Reading, and the test's own
// setRegistry functions, go on working.
void MemoryPlatform::setRegistryWritable(RegistryRoot root, bool writable) {
    registryWritable_[rootIndex(root)] = writable;
}

// ---------------------------------------------------------------------------
// Shell, windows, message boxes
// ---------------------------------------------------------------------------

std::optional<std::string> MemoryPlatform::desktopFolder() {
    if (begin(Operation::DesktopFolder, {}) != Outcome::Run)
        return keep(std::optional<std::string>());
    return keep(desktopFolder_);
}

std::optional<DesktopOwner> MemoryPlatform::desktopOwner() {
    if (begin(Operation::DesktopOwner, {}) != Outcome::Run) {
        keep(std::optional<std::string>());
        return std::nullopt;
    }
    // The record keeps one identifier as text: that of the other user when the desktop belongs to
    // one, and otherwise the process's own.
    keep(std::optional<std::string>(desktopOwner_.kind == DesktopOwnerKind::OtherAccount
                                        ? desktopOwner_.sid
                                        : desktopOwner_.accountSid));
    return desktopOwner_;
}

std::optional<std::string> MemoryPlatform::desktopOwnerFolder() {
    if (begin(Operation::DesktopOwnerFolder, {}) != Outcome::Run)
        return keep(std::optional<std::string>());
    // The shell's user's own Desktop: the process's, when it is that user.
    if (desktopOwner_.kind == DesktopOwnerKind::NoDesktop)
        return keep(std::optional<std::string>());
    // The folder given to setDesktopOwner() is used only for another account; here the process's
    // own Desktop is the right one, so the two cannot disagree.
    if (desktopOwner_.kind == DesktopOwnerKind::ProcessAccount) return keep(desktopFolder_);
    return keep(desktopOwnerFolder_);
}

void MemoryPlatform::setDesktopOwner(DesktopOwner owner, std::optional<std::string> folder) {
    desktopOwner_ = std::move(owner);
    desktopOwnerFolder_ = std::move(folder);
}

OpenWay MemoryPlatform::shellOpen(const std::string& path) {
    Outcome outcome = begin(Operation::ShellOpen, {path});
    // A call after the end leaves no event, while a call made to fail leaves one marked as failed.
    // Tests can thus see that the program tried.
    if (outcome == Outcome::AfterEnd) return OpenWay::NotOpened;
    Event event;
    event.kind = EventKind::ShellOpen;
    event.path = path;
    event.failed = outcome == Outcome::Fail;
    if (!event.failed) event.way = desktopShell_ ? OpenWay::DesktopShell : OpenWay::Direct;
    events_.push_back(event);
    return event.way;
}

void MemoryPlatform::setDesktopShell(bool running) { desktopShell_ = running; }

std::optional<WindowHandle> MemoryPlatform::findWindow(const std::string& className) {
    if (begin(Operation::FindWindow, {className}) != Outcome::Run) return std::nullopt;
    std::optional<WindowHandle> found;
    for (Window& window : windows_) {
        if (!window.open || lowerAsciiLetters(window.className) != lowerAsciiLetters(className))
            continue;
        // Each search for the class counts as one poll once closing was asked for. With 2 polls
        // the window is found twice more and is gone at the third search.
        if (window.closeRequested && window.behaviour == WindowBehaviour::ClosesAfterPolls) {
            if (window.pollsLeft == 0) {
                window.open = false;
                continue;
            }
            --window.pollsLeft;
        }
        // The first match is the answer, but the loop goes on so that the other windows of the
        // class count this poll too.
        if (!found) found = window.handle;
    }
    return found;
}

void MemoryPlatform::askWindowToClose(WindowHandle window) {
    // The window is not among the recorded arguments; it is kept in the event, where
    // closeRequests() finds it.
    Outcome outcome = begin(Operation::AskWindowToClose, {});
    if (outcome == Outcome::AfterEnd) return;
    Event event;
    event.kind = EventKind::CloseRequest;
    event.window = window;
    event.failed = outcome == Outcome::Fail;
    events_.push_back(event);
    if (event.failed) return;
    for (Window& target : windows_) {
        // A second request to the same window is logged as an event but does not start anything
        // anew. Windows that neither close at once nor after polls just stay open.
        if (target.handle != window || !target.open || target.closeRequested) continue;
        target.closeRequested = true;
        if (target.behaviour == WindowBehaviour::ClosesAtOnce) target.open = false;
    }
}

Button MemoryPlatform::messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                                  DialogKind kind) {
    std::string joined;
    // The pieces may be in different code pages. They are joined byte by byte for the log and for
    // matching, and the record also keeps each piece with its code page.
    for (const TextPiece& piece : text) joined += piece.bytes;
    Outcome outcome = begin(Operation::MessageBox, {joined, caption});
    if (outcome == Outcome::AfterEnd) return Button::None;
    MessageBoxRecord box;
    box.caption = caption;
    for (const TextPiece& piece : text)
        box.pieces.push_back({std::string(piece.bytes), piece.codePage});
    box.text = joined;
    box.kind = kind;
    // An injected failure comes first, then the answering function, then the queued answers. A box
    // for which none of these has an answer is marked as unexpected.
    if (outcome == Outcome::Fail) {
        box.failed = true;
    } else if (answerer_) {
        const std::optional<Button> answer = answerer_(box.text, caption, kind);
        box.answer = answer.value_or(Button::None);
        // An answering function that returns nothing did not know the box, so it is marked in the
        // same way as a box without a queued answer.
        box.unexpected = !answer;
    } else if (nextAnswer_ < answers_.size()) {
        box.answer = answers_[nextAnswer_++];
    } else {
        box.unexpected = true;
    }
    boxes_.push_back(box);
    Event event;
    event.kind = EventKind::MessageBox;
    // The event refers to the box by its place in the list, so the box has to be added first.
    event.boxIndex = boxes_.size() - 1;
    event.failed = box.failed;
    events_.push_back(event);
    return box.answer;
}

WindowHandle MemoryPlatform::addWindow(const std::string& className, WindowBehaviour behaviour,
                                       unsigned polls) {
    Window window;
    window.handle = nextWindow_;
    // Handles are not given out twice, so an event can be matched to its window even after that
    // has closed.
    nextWindow_ += 0x10;
    window.className = className;
    window.behaviour = behaviour;
    window.pollsLeft = polls;
    windows_.push_back(window);
    return window.handle;
}

// Closes the window from the test's side, as if the user had done it: without a call, an event or
// a close request.
void MemoryPlatform::closeWindow(WindowHandle window) {
    for (Window& target : windows_) {
        if (target.handle == window) target.open = false;
    }
}

bool MemoryPlatform::windowOpen(WindowHandle window) const {
    for (const Window& target : windows_) {
        if (target.handle == window) return target.open;
    }
    return false;
}

std::vector<WindowHandle> MemoryPlatform::closeRequests() const {
    std::vector<WindowHandle> out;
    for (const Event& event : events_) {
        // Requests that were made to fail did not reach a window and are left out.
        if (event.kind == EventKind::CloseRequest && !event.failed) out.push_back(event.window);
    }
    return out;
}

void MemoryPlatform::queueAnswer(Button answer) { answers_.push_back(answer); }
void MemoryPlatform::queueAnswers(std::initializer_list<Button> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}
// Used answers stay in the list and an index moves over them, so this is how many are still to
// come. A test can check for zero at its end to see that all expected boxes appeared.
std::size_t MemoryPlatform::answersLeft() const { return answers_.size() - nextAnswer_; }
// While a function is set the queued answers are not used; an empty function brings them back.
void MemoryPlatform::setAnswerer(BoxAnswerer answerer) { answerer_ = std::move(answerer); }
const std::vector<MessageBoxRecord>& MemoryPlatform::messageBoxes() const { return boxes_; }
bool MemoryPlatform::hadUnexpectedMessageBox() const {
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [](const MessageBoxRecord& b) { return b.unexpected; });
}

// ---------------------------------------------------------------------------
// Locale, process
// ---------------------------------------------------------------------------

bool MemoryPlatform::isLeadByte(unsigned char byte) const { return isLeadByteIn(codePage_, byte); }

std::string MemoryPlatform::userLanguage() {
    if (begin(Operation::UserLanguage, {}) != Outcome::Run) return "";
    return language_;
}

std::optional<bool> MemoryPlatform::claimSetupLock() {
    if (begin(Operation::ClaimSetupLock, {kSetupLockName}) != Outcome::Run) return std::nullopt;
    // No value means that the attempt failed, false that another run holds the lock. Claiming does
    // not mark the lock as taken, so a repeated call gives the same answer.
    return !setupLockTaken_;
}

std::string MemoryPlatform::lowerCase(const std::string& text) {
    // The outcome is not looked at, here and in the next three operations, because they have no
    // failure value. The call is still counted and recorded.
    begin(Operation::LowerCase, {text});
    return ansiLowerCase(text, codePage_);
}

LocalDate MemoryPlatform::localDate() {
    begin(Operation::LocalDate, {});
    return LocalDate{static_cast<unsigned>(clock_.year), clock_.month, clock_.day};
}

std::string MemoryPlatform::ownPath() {
    begin(Operation::OwnPath, {});
    return ownPath_;
}

std::string MemoryPlatform::commandLine() {
    begin(Operation::CommandLine, {});
    return commandLine_;
}

void MemoryPlatform::pause(unsigned milliseconds) {
    // A pause made to fail is still noted below, since it has no failure to report. No real time
    // passes and the clock stays where it is.
    if (begin(Operation::Pause, {std::to_string(milliseconds)}) == Outcome::AfterEnd) return;
    // A long wait in a loop would fill the event list, so with logging off just the sum is kept.
    // totalPause() adds both parts, while pauses() lists the logged ones.
    if (!pauseLogging_) {
        unloggedPause_ += milliseconds;
        return;
    }
    Event event;
    event.kind = EventKind::Pause;
    event.number = milliseconds;
    events_.push_back(event);
}

void MemoryPlatform::endProcess(unsigned exitCode) {
    if (begin(Operation::EndProcess, {std::to_string(exitCode)}) == Outcome::AfterEnd) return;
    // Set after begin(), so that the call which ends the process is itself judged as coming before
    // the end. Later calls see the code and count as after the end. The function does return,
    // unlike the real one.
    exitCode_ = exitCode;
    Event event;
    event.kind = EventKind::EndProcess;
    event.number = exitCode;
    events_.push_back(event);
}

// ---------------------------------------------------------------------------
// Observations and injection, the test side
// ---------------------------------------------------------------------------

const std::vector<Event>& MemoryPlatform::events() const { return events_; }

std::vector<unsigned> MemoryPlatform::pauses() const {
    std::vector<unsigned> out;
    for (const Event& event : events_) {
        if (event.kind == EventKind::Pause) out.push_back(event.number);
    }
    return out;
}

unsigned long long MemoryPlatform::totalPause() const {
    // Starts from the pauses that left no event, so the sum is right even if logging was switched
    // in between.
    unsigned long long sum = unloggedPause_;
    for (const Event& event : events_) {
        if (event.kind == EventKind::Pause) sum += event.number;
    }
    return sum;
}

std::vector<std::string> MemoryPlatform::shellOpens() const {
    std::vector<std::string> out;
    for (const Event& event : events_) {
        if (event.kind == EventKind::ShellOpen) out.push_back(event.path);
    }
    return out;
}

bool MemoryPlatform::ended() const { return exitCode_.has_value(); }
std::optional<unsigned> MemoryPlatform::exitCode() const { return exitCode_; }
const std::vector<Operation>& MemoryPlatform::callsAfterEnd() const { return log_.afterEnd(); }
const std::vector<Change>& MemoryPlatform::changes() const { return changes_; }
const std::vector<PlatformCall>& MemoryPlatform::calls() const { return log_.calls(); }
void MemoryPlatform::clearCalls() { log_.clear(); }
void MemoryPlatform::setCallRecording(bool record) { log_.setRecording(record); }
// From here on changes go to the sink and changes() stands still. An empty function switches back
// to the list, which keeps what it held before.
void MemoryPlatform::setChangeSink(ChangeSink sink) { changeSink_ = std::move(sink); }
void MemoryPlatform::setPauseLogging(bool log) { pauseLogging_ = log; }

std::size_t MemoryPlatform::callCount(Operation operation) const { return log_.count(operation); }
std::size_t MemoryPlatform::totalCalls() const { return log_.total(); }

void MemoryPlatform::failCall(Operation operation, std::size_t nth, FailMode mode) {
    log_.failCall(operation, nth, mode);
}
void MemoryPlatform::failOverallCall(std::size_t nth, FailMode mode) {
    log_.failOverallCall(nth, mode);
}
void MemoryPlatform::clearFailures() { log_.clearFailures(); }
const std::vector<InjectedFailure>& MemoryPlatform::injectedFailures() const {
    return log_.injected();
}

void MemoryPlatform::setCallBudget(std::size_t calls) { log_.setBudget(calls); }
bool MemoryPlatform::callBudgetSpent() const { return log_.budgetSpent(); }

}  // namespace setup
