// The node table of MemoryPlatform: the files, folders and links by key.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "memory/full_path.h"
#include "memory/memory_platform.h"
#include "memory/memory_platform_internal.h"
#include "platform/code_page_conversion.h"

namespace setup {

using namespace memory_internal;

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

// The copy is built in full before anything here changes, so a failed allocation leaves this state
// as it was. The temporary then goes to the move assignment, not back into this function.
MemoryPlatform::NodeState& MemoryPlatform::NodeState::operator=(const NodeState& other) {
    if (this != &other) *this = NodeState(other);
    return *this;
}

// Makes the block on first use. rare_ is mutable, so that const callers such as profileSlot() can
// make it too.
MemoryPlatform::NodeState::Rare& MemoryPlatform::NodeState::rare() const {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

FileTime MemoryPlatform::NodeState::time() const {
    // setTime makes the block whenever it sets this flag, and copying a state takes both, so rare_
    // is not tested here.
    if (timeIsRare_) return rare_->time;
    return FileTime{year_, month_, day_, hour_, minute_, second_};
}

void MemoryPlatform::NodeState::setTime(const FileTime& time) {
    const auto fits = [](unsigned part) { return part <= 0xFF; };
    // One part out of range sends the whole time to the block: year 40000 does, being above 32767.
    // The flag is worked out anew on each call, so a later time that fits returns to the packed
    // fields.
    timeIsRare_ = time.year < INT16_MIN || time.year > INT16_MAX || !fits(time.month) ||
                  !fits(time.day) || !fits(time.hour) || !fits(time.minute) || !fits(time.second);
    if (timeIsRare_) {
        rare().time = time;
        return;
    }
    year_ = static_cast<std::int16_t>(time.year);
    month_ = static_cast<std::uint8_t>(time.month);
    day_ = static_cast<std::uint8_t>(time.day);
    hour_ = static_cast<std::uint8_t>(time.hour);
    minute_ = static_cast<std::uint8_t>(time.minute);
    second_ = static_cast<std::uint8_t>(time.second);
}

std::uint64_t MemoryPlatform::NodeState::declaredSize() const {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 0x100000005.
    return (rare_ ? std::uint64_t{rare_->declaredSizeHigh} << 32 : 0) | declaredSize_;
}

void MemoryPlatform::NodeState::setDeclaredSize(std::uint64_t size) {
    declaredSize_ = static_cast<std::uint32_t>(size);
    // An existing block gets its high half written even when that is zero. Otherwise 5 GiB
    // followed by a size of 10 would read back as 4 GiB and 10 bytes.
    if ((size >> 32) != 0 || rare_)
        rare().declaredSizeHigh = static_cast<std::uint32_t>(size >> 32);
}

void MemoryPlatform::NodeState::setRefusalsLeft(unsigned refusals) {
    // Without a block the count already reads as 0, so setting 0 must not make one; a block that
    // exists has to be reset.
    if (refusals != 0 || rare_) rare().refusalsLeft = refusals;
}

void MemoryPlatform::NodeState::setReadRefusalsLeft(unsigned refusals) {
    if (refusals != 0 || rare_) rare().readRefusalsLeft = refusals;
}

const std::shared_ptr<MemoryPlatform::ProfileParse>& MemoryPlatform::NodeState::profile() const {
    // A reference is returned, so the empty answer needs an object that outlives the call.
    static const std::shared_ptr<ProfileParse> none;
    return rare_ ? rare_->profile : none;
}

std::shared_ptr<MemoryPlatform::ProfileParse>& MemoryPlatform::NodeState::profileSlot() const {
    // This makes the block even when nothing is then stored in it; a caller that only looks uses
    // profile().
    return rare().profile;
}

std::string_view MemoryPlatform::Node::lastPath() const {
    if (lastPathSize & kSamePath) return lastKey();
    if (lastPathSize & kWholePath) {
        // kSamePath is known to be clear here, so taking off kWholePath leaves the plain length.
        const std::string_view whole(names() + lastKeySize, lastPathSize & ~kWholePath);
        // Path and key have equal length, so the parent's keySize also measures this prefix. Below
        // "C:\Work" (7), the whole path "C:\WORK\A.txt" is cut at 8 and gives "A.txt".
        return parent ? whole.substr(parent->keySize + 1) : whole;
    }
    return {names() + lastKeySize, lastPathSize};
}

std::string MemoryPlatform::Node::key() const {
    std::string text(keySize, '\0');
    // Filled from the end: each node's keySize is where its last part stops. For "c:\work\a.txt"
    // (13), "a.txt" goes to 8, the backslash to 7, "work" to 3, the backslash to 2 and "c:" to 0.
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

void MemoryPlatform::Node::pathInto(std::string& text) const {
    // What the text held before does not matter, as the walk overwrites each position; its buffer
    // is reused when large enough.
    text.resize(keySize);
    for (const Node* at = this; at; at = at->parent) {
        if (at->lastPathSize & kWholePath) {
            // A whole path covers this node and all its ancestors, so the walk ends here. The
            // ancestors' own spelling must not be used, because it differs from this one.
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
    // Equal length also keeps each position computed below inside the text.
    if (text.size() != keySize) return false;
    for (const Node* at = this; at; at = at->parent) {
        const std::string_view last = at->lastKey();
        if (text.substr(at->keySize - last.size(), last.size()) != last) return false;
        // The parts leave out the separators, so without this test "c:xwork" would pass for
        // "c:\work".
        if (at->parent && text[at->parent->keySize] != '\\') return false;
    }
    return true;
}

bool MemoryPlatform::Node::pathIs(std::string_view text) const {
    if (text.size() != keySize) return false;
    for (const Node* at = this; at; at = at->parent) {
        if (at->lastPathSize & kWholePath) {
            // The text behind this prefix was already compared at the deeper nodes.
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
    // Both halves of a 64-bit hash are folded together, so that the upper bits still count in the
    // 32 bits a slot keeps.
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

MemoryPlatform::NodeTable::NodeTable(NodeTable&& other) noexcept { *this = std::move(other); }

MemoryPlatform::NodeTable& MemoryPlatform::NodeTable::operator=(const NodeTable& other) {
    if (this != &other) {
        // The old nodes go first, since copyFrom overwrites list_, which owns them.
        clear();
        copyFrom(other);
    }
    return *this;
}

MemoryPlatform::NodeTable& MemoryPlatform::NodeTable::operator=(NodeTable&& other) noexcept {
    // Moving a table onto itself would otherwise destroy the very nodes it is to keep.
    if (this != &other) {
        clear();
        // Only the vectors change hands. The nodes keep their addresses, so their parent and child
        // pointers stay valid.
        slots_ = std::move(other.slots_);
        used_ = std::exchange(other.used_, 0);
        list_ = std::move(other.list_);
        unused_ = std::move(other.unused_);
        // A moved-from vector is not relied on to be empty: a pointer left in other.list_ would be
        // destroyed twice.
        other.slots_.clear();
        other.list_.clear();
        other.unused_.clear();
    }
    return *this;
}

void MemoryPlatform::NodeTable::destroy(Node* node) {
    // The node was placed in a raw block with its names behind it, so its destructor and the
    // freeing of the block are separate steps. Its children are bare pointers and are not
    // destroyed with it.
    node->~Node();
    ::operator delete(static_cast<void*>(node));
}

void MemoryPlatform::NodeTable::clear() {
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
    // The list gets its full length at once, gaps included, so that index, slot positions and
    // unused_ mean the same in both tables.
    list_.assign(other.list_.size(), nullptr);
    for (std::size_t i = 0; i < other.list_.size(); ++i) {
        const Node* from = other.list_[i];
        if (!from) continue;
        const std::size_t names = from->namesSize();
        void* raw = ::operator new(sizeof(Node) + names);
        // Only the state goes through the constructor; the names, sizes and tree links are set by
        // hand afterwards.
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
    // The links need a second pass: a node may take the place of an erased one and so stand before
    // its parent in the list.
    for (std::size_t i = 0; i < other.list_.size(); ++i) {
        const Node* from = other.list_[i];
        if (!from) continue;
        Node* copy = list_[i];
        if (from->parent) copy->parent = list_[from->parent->index];
        if (from->children) {
            copy->children = std::make_unique<std::vector<Node*>>();
            // The children are added in the same order, which keeps the childIndex values copied
            // above correct.
            copy->children->reserve(from->children->size());
            for (const Node* child : *from->children)
                copy->children->push_back(list_[child->index]);
        }
    }
    // Slots hold positions and not pointers, so they can be copied as they are.
    slots_ = other.slots_;
    used_ = other.used_;
    unused_ = other.unused_;
}

// The slot of the key's node, or the empty slot where it would go.
std::size_t MemoryPlatform::NodeTable::slotOf(std::string_view key, std::uint32_t hash) const {
    // The length must be a power of two and not zero. With 16 slots the mask is 15, and hash 0x35
    // starts at slot 5.
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    // The search ends because at least half the slots are empty. The hashes are compared first, so
    // the walk up the tree in keyIs happens only when they agree.
    while (slots_[at].position != 0 &&
           (slots_[at].hash != hash || !list_[slots_[at].position - 1]->keyIs(key))) {
        at = (at + 1) & mask;
    }
    return at;
}

void MemoryPlatform::NodeTable::grow() {
    // The first call makes 16 slots, later ones double them. The mask changes with the length, so
    // each entry needs a new place.
    const std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, slots_.size() * 2)));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == 0) continue;
        // The keys are all different, so the first empty slot will do and no key is compared.
        std::size_t at = slot.hash & mask;
        while (slots_[at].position != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

MemoryPlatform::Node* MemoryPlatform::NodeTable::find(std::string_view key) {
    // slotOf cannot work on an empty table: its mask would wrap round and the index would point at
    // nothing.
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[slotOf(key, hashOf(key))];
    return slot.position ? list_[slot.position - 1] : nullptr;
}

const MemoryPlatform::Node* MemoryPlatform::NodeTable::find(std::string_view key) const {
    return const_cast<NodeTable*>(this)->find(key);
}

MemoryPlatform::Node& MemoryPlatform::NodeTable::insert(std::string_view key, std::string_view path,
                                                        NodeState state, Node* parent) {
    // The parent's length plus the backslash: 8 below "c:\work". The same offset cuts the path,
    // which is why key and path must be equally long.
    const std::size_t folder = parent ? parent->keySize + 1 : 0;
    const std::string_view lastKey = key.substr(folder);
    const std::string_view lastPath = path.substr(folder);
    // The path as the parent's path and its own last part, when it is that.
    const bool whole = parent && !parent->pathIs(path.substr(0, folder - 1));
    // A path kept whole never counts as the same, even when the last parts agree, so at most one
    // of the two flags is set.
    const bool same = !whole && lastPath == lastKey;
    // For key part "a.txt" below "C:\Work", the path "C:\Work\A.txt" adds 5 bytes, "C:\WORK\A.txt"
    // adds all 13, and "C:\Work\a.txt" adds none.
    const std::string_view pathNames = whole ? path : same ? std::string_view() : lastPath;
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
    // The two top bits hold the flags, so the length stored with them must stay below 0x40000000.
    node->lastPathSize = static_cast<std::uint32_t>(pathNames.size()) |
                         (whole ? Node::kWholePath : 0) | (same ? Node::kSamePath : 0);
    if (unused_.empty()) {
        node->index = static_cast<std::uint32_t>(list_.size());
        list_.push_back(node);
    } else {
        // The place of an erased node is taken again, which keeps the list from growing with each
        // removal and insertion.
        node->index = unused_.back();
        unused_.pop_back();
        list_[node->index] = node;
    }
    if (parent) {
        if (!parent->children) parent->children = std::make_unique<std::vector<Node*>>();
        node->childIndex = static_cast<std::uint32_t>(parent->children->size());
        parent->children->push_back(node);
    }
    // The table grows before the slot is sought, as growing moves the slots. With 16 slots, the
    // ninth node gives 18 > 16 and doubles them.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    // The position is the index plus one, because 0 marks an empty slot.
    slots_[slotOf(key, node->hash)] = Slot{node->hash, node->index + 1};
    ++used_;
    return *node;
}

// Linear probing's removal: the entries after the freed slot that would no
// longer be found from their home slot move back into it.
void MemoryPlatform::NodeTable::erase(Node* node) {
    const std::size_t mask = slots_.size() - 1;
    // The slot is found by position and not by key. The node must be in this table, or the search
    // has nothing to stop at.
    std::size_t hole = node->hash & mask;
    while (slots_[hole].position != node->index + 1) hole = (hole + 1) & mask;
    slots_[hole] = Slot{};
    --used_;
    // A lookup stops at the first empty slot, so a hole inside a run would hide the entries behind
    // it. The run ends at the next empty slot.
    for (std::size_t next = (hole + 1) & mask; slots_[next].position; next = (next + 1) & mask) {
        // With 16 slots, hole 14 and next 1, an entry with home 15, 0 or 1 stays, while one with
        // home 13 or 14 moves into the hole.
        const std::size_t home = slots_[next].hash & mask;
        // The entry may stay when its home lies cyclically in (hole, next].
        const bool stays =
            hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        slots_[hole] = slots_[next];
        slots_[next] = Slot{};
        // The moved entry leaves a hole of its own, which the rest of the run is then checked
        // against.
        hole = next;
    }
    // Out of the parent's children: the last one takes its place.
    if (Node* parent = node->parent) {
        std::vector<Node*>& siblings = *parent->children;
        // This may be the node itself; the two assignments then change nothing and pop_back
        // removes it.
        Node* moved = siblings.back();
        siblings[node->childIndex] = moved;
        moved->childIndex = node->childIndex;
        siblings.pop_back();
    }
    // The place is emptied and not cut out, because other nodes' index values and slots count on
    // the positions.
    list_[node->index] = nullptr;
    unused_.push_back(node->index);
    // Destroyed last, as the steps above still read the node's hash, index and links.
    destroy(node);
}

// A node at the place as a file operation sees it: a trailing backslash
// finds folders only.
const MemoryPlatform::Node* MemoryPlatform::nodeAt(const Place& where) const {
    const Node* found = node(where.key);
    if (found && where.trailing && !found->isFolder) return nullptr;
    return found;
}

MemoryPlatform::Node& MemoryPlatform::addNode(std::string_view key, std::string_view path,
                                              NodeState state) {
    // The folder must already have its node. With none found, insert takes the node for one
    // without parent and the whole key for its last part, as is right for a drive such as "c:".
    return nodes_.insert(key, path, std::move(state), node(parentKey(key)));
}

bool MemoryPlatform::held(const Node& target) const { return target.heldOpen; }

bool MemoryPlatform::refusesReading(Node& target) {
    const unsigned left = target.readRefusalsLeft();
    if (left == 0) return false;
    // A count of 2 refuses two opens and lets the third through; kHeldUntilLetGo is never counted
    // down.
    if (left != kHeldUntilLetGo) target.setReadRefusalsLeft(left - 1);
    return true;
}

bool MemoryPlatform::writable(const Node& target) const {
    // Only asks and counts nothing; the refusals of a file held for a moment are counted in
    // refusal().
    return !held(target) && !target.immutable && !(target.attributes & kAttributeReadOnly);
}

FileResult MemoryPlatform::refusal(Node* target) {
    // A missing, read-only or immutable target that is not held fails without being reported as in
    // use.
    if (target == nullptr || !held(*target)) return FileResult{false, false};
    // A count of 0 on a held file means it is held with no limit, so heldOpen stays set.
    if (target->refusalsLeft() != 0) {
        target->setRefusalsLeft(target->refusalsLeft() - 1);
        // The last refusal lets the file go but is itself still answered as in use: after a count
        // of 2, the third attempt no longer finds it held.
        if (target->refusalsLeft() == 0) target->heldOpen = false;
    }
    return FileResult{false, true};
}

void MemoryPlatform::record(ChangeKind kind, std::string_view path) {
    if (changeSink_) {
        // One change handed on again and again: a sink keeps what it wants
        // of it, and a run over many files makes no text per change.
        sunk_.kind = kind;
        // Only kind and path are filled in; root and valueName keep their defaults, as these
        // changes do not use them.
        sunk_.path.assign(path);
        changeSink_(sunk_);
        return;
    }
    changes_.push_back(Change{kind, RegistryRoot::LocalMachine, std::string(path), ""});
}

void MemoryPlatform::record(ChangeKind kind, const Node& target) {
    if (changeSink_) {
        sunk_.kind = kind;
        // The path is put together from the node and its parents, so the node must still be in the
        // tree when its change is recorded.
        target.pathInto(sunk_.path);
        changeSink_(sunk_);
        return;
    }
    changes_.push_back(Change{kind, RegistryRoot::LocalMachine, target.path(), ""});
}

void MemoryPlatform::record(Change change) {
    if (changeSink_) {
        // Handed on as it came, with its own root and value name, without passing through sunk_.
        changeSink_(change);
        return;
    }
    changes_.push_back(std::move(change));
}

}  // namespace setup
