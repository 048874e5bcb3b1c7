// MemoryPlatform: the in-memory PlatformServices, the machine (files,
// folders, links, registry, windows, boxes) over the rules of ansi_text,
// full_path and profile_format.
//
// The rules follow what the real functions were measured to do under Wine 8
// (code pages 1252 and 932) where Windows and Wine agree, and Windows where
// Wine differs only because the tests run as root (read-only files refuse
// writes here). Notes on the quirks stand next to the code that copies them.
//
// This part: construction, the run context, paths and the observations; the
// others hold the node table (memory_nodes), files and folders
// (memory_files), profile files (memory_profiles), the registry
// (memory_registry) and the shell, windows, boxes, locale and process end
// (memory_shell).
#include "memory/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "memory/full_path.h"
#include "memory/memory_platform_internal.h"
#include "platform/code_page_conversion.h"

namespace setup {

using namespace memory_internal;

// ---------------------------------------------------------------------------
// Construction and the run context
// ---------------------------------------------------------------------------

MemoryPlatform::MemoryPlatform(CodePage codePage) : codePage_(codePage) {
    addDrive("C:");
    setWindowsBits(WindowsBits::Bits64);
    currentFolder_ = "C:\\Work\\";
    windowsFolder_ = "C:\\Windows\\";
    ownPath_ = "C:\\Work\\setup.exe";
    commandLine_ = "\"C:\\Work\\setup.exe\"";
}

bool MemoryPlatform::japanese() const { return codePage_ == CodePage::Japanese; }

void MemoryPlatform::setLanguage(const std::string& abbreviation) { language_ = abbreviation; }
void MemoryPlatform::setOwnPath(const std::string& path) { ownPath_ = path; }
void MemoryPlatform::setCommandLine(const std::string& commandLine) { commandLine_ = commandLine; }
void MemoryPlatform::setSetupLockTaken(bool taken) { setupLockTaken_ = taken; }
void MemoryPlatform::setCommandLine(const std::u16string& commandLine) {
    commandLine_ = wideToCodePageWithoutBestFit(commandLine,
                                                japanese() ? kCodePageJapanese : kCodePageWestern);
}
void MemoryPlatform::setDesktopFolder(std::optional<std::string> folder) {
    desktopFolder_ = std::move(folder);
}
void MemoryPlatform::setCurrentFolder(const std::string& folder) {
    std::optional<std::string> full = normalize(folder);
    if (!full) return;
    if (!endsWithBackslash(*full, codePage_)) *full += "\\";
    currentFolder_ = *full;
}
void MemoryPlatform::setWindowsFolder(const std::string& folder) {
    std::optional<std::string> full = normalize(folder);
    if (!full) return;
    if (!endsWithBackslash(*full, codePage_)) *full += "\\";
    windowsFolder_ = *full;
}
void MemoryPlatform::setClock(FileTime now) { clock_ = now; }

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

std::optional<std::string> MemoryPlatform::normalize(const std::string& path) const {
    return normalizedPath(path, PathStyle{currentFolder_, codePage_});
}

std::optional<MemoryPlatform::Place> MemoryPlatform::place(const std::string& path) const {
    if (hasWildcard(path)) return std::nullopt;
    std::optional<std::string> full = normalize(path);
    if (!full) return std::nullopt;
    Place result;
    result.trailing = endsWithBackslash(*full, codePage_);
    result.full = std::move(*full);
    if (result.trailing) result.full.pop_back();
    result.root = result.full.size() == 2 && result.full[1] == ':';
    result.key = ansiLowerCase(result.full, codePage_);
    // A path that passes through a link goes on in the link's target; the
    // last part is followed only when a trailing backslash makes it a part
    // passed through (GetFileAttributesA of "link\\" gives the target's
    // attributes under Wine), so that the link itself can be looked at and
    // removed. Too many links in a row name nothing, as on Windows.
    if (!anyLink_) return result;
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
        if (links == 31) return std::nullopt;
        result.full = link->linkTarget() + result.full.substr(passed.size());
        result.key = ansiLowerCase(result.full, codePage_);
    }
}

std::string_view MemoryPlatform::parentKey(std::string_view key) const {
    const std::size_t last = lastBackslashOf(key, codePage_);
    return last == std::string::npos ? std::string_view() : key.substr(0, last);
}

std::string_view MemoryPlatform::lastPart(std::string_view key) const {
    const std::size_t last = lastBackslashOf(key, codePage_);
    return last == std::string::npos ? key : key.substr(last + 1);
}

MemoryPlatform::Node* MemoryPlatform::node(std::string_view key) { return nodes_.find(key); }

const MemoryPlatform::Node* MemoryPlatform::node(std::string_view key) const {
    return nodes_.find(key);
}

// ---------------------------------------------------------------------------
// Observations, the test side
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
const std::vector<Change>& MemoryPlatform::changes() const { return changes_; }
void MemoryPlatform::setChangeSink(ChangeSink sink) { changeSink_ = std::move(sink); }
void MemoryPlatform::setPauseLogging(bool log) { pauseLogging_ = log; }

}  // namespace setup
