// MemoryPlatform's shell, windows, message boxes, locale and process end.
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
// Shell, windows, message boxes
// ---------------------------------------------------------------------------

std::optional<std::string> MemoryPlatform::desktopFolder() { return desktopFolder_; }

std::optional<DesktopOwner> MemoryPlatform::desktopOwner() { return desktopOwner_; }

std::optional<std::string> MemoryPlatform::desktopOwnerFolder() {
    // The shell's user's own Desktop: the process's, when it is that user.
    if (desktopOwner_.kind == DesktopOwnerKind::NoDesktop) return std::nullopt;
    // The folder given to setDesktopOwner is not looked at in this case; it counts only for the
    // remaining kinds.
    if (desktopOwner_.kind == DesktopOwnerKind::ProcessAccount) return desktopFolder_;
    return desktopOwnerFolder_;
}

// Also moves part of the registry: registryKey treats HKEY_USERS\<accountSid> as
// HKEY_CURRENT_USER, using the owner set here.
void MemoryPlatform::setDesktopOwner(DesktopOwner owner, std::optional<std::string> folder) {
    desktopOwner_ = std::move(owner);
    desktopOwnerFolder_ = std::move(folder);
}

OpenWay MemoryPlatform::shellOpen(const std::string& path) { return recordOpen(path, false); }

void MemoryPlatform::failedShellOpen(const std::string& path) { recordOpen(path, true); }

OpenWay MemoryPlatform::recordOpen(const std::string& path, bool failed) {
    Event event;
    event.kind = EventKind::ShellOpen;
    event.path = path;
    event.failed = failed;
    // A failed open keeps the way an Event starts with. The choice is made at the time of the
    // call, so setDesktopShell affects later opens only.
    if (!event.failed) event.way = desktopShell_ ? OpenWay::DesktopShell : OpenWay::Direct;
    events_.push_back(event);
    return event.way;
}

void MemoryPlatform::setDesktopShell(bool running) { desktopShell_ = running; }

// Looking is what makes time pass for windows that close after some polls. The loop does not stop
// at the first match, so each open window of the class counts down once per call; the result is
// the first one still open, in the order they were added.
std::optional<WindowHandle> MemoryPlatform::findWindow(const std::string& className) {
    std::optional<WindowHandle> found;
    for (Window& window : windows_) {
        if (!window.open || lowerAsciiLetters(window.className) != lowerAsciiLetters(className))
            continue;
        // The countdown starts only after a close request. With pollsLeft 2 the next two calls
        // still find the window and the third closes it.
        if (window.closeRequested && window.behaviour == WindowBehaviour::ClosesAfterPolls) {
            if (window.pollsLeft == 0) {
                window.open = false;
                continue;
            }
            --window.pollsLeft;
        }
        if (!found) found = window.handle;
    }
    return found;
}

// Only logs the attempt: the window is not marked as asked, and closeRequests leaves the event
// out.
void MemoryPlatform::failedCloseRequest(WindowHandle window) {
    Event event;
    event.kind = EventKind::CloseRequest;
    event.window = window;
    event.failed = true;
    events_.push_back(event);
}

void MemoryPlatform::askWindowToClose(WindowHandle window) {
    Event event;
    event.kind = EventKind::CloseRequest;
    event.window = window;
    // Recorded before the windows are searched, so a request to an unknown, closed or already
    // asked window is logged too.
    events_.push_back(event);
    for (Window& target : windows_) {
        if (target.handle != window || !target.open || target.closeRequested) continue;
        target.closeRequested = true;
        // ClosesAfterPolls is left to findWindow; a window of any other behaviour stays open,
        // merely marked as asked.
        if (target.behaviour == WindowBehaviour::ClosesAtOnce) target.open = false;
    }
}

Button MemoryPlatform::messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                                  DialogKind kind) {
    return recordBox(text, caption, kind, false);
}

void MemoryPlatform::failedMessageBox(const std::vector<TextPiece>& text,
                                      const std::string& caption, DialogKind kind) {
    recordBox(text, caption, kind, true);
}

// Shared by shown and failed boxes. The answer comes from the answerer if one is set, else from
// the queue; with neither, the box is marked unexpected.
Button MemoryPlatform::recordBox(const std::vector<TextPiece>& text, const std::string& caption,
                                 DialogKind kind, bool failed) {
    MessageBoxRecord box;
    box.caption = caption;
    for (const TextPiece& piece : text) {
        // The bytes are copied because the record outlives the call. The joined text loses the
        // code page of each piece, so the pieces are kept beside it.
        box.pieces.push_back({std::string(piece.bytes), piece.codePage});
        box.text += piece.bytes;
    }
    box.kind = kind;
    // Tested first so that a failed box neither calls the answerer nor uses up a queued answer.
    if (failed) {
        box.failed = true;
    } else if (answerer_) {
        const std::optional<Button> answer = answerer_(box.text, caption, kind);
        // An answerer that gives nothing does not fall back to the queue: the box gets
        // Button::None and counts as unexpected.
        box.answer = answer.value_or(Button::None);
        box.unexpected = !answer;
    } else if (nextAnswer_ < answers_.size()) {
        // Answers are not removed, only passed over by the index; answersLeft relies on that.
        box.answer = answers_[nextAnswer_++];
    } else {
        box.unexpected = true;
    }
    boxes_.push_back(box);
    Event event;
    event.kind = EventKind::MessageBox;
    // The box must already be in boxes_ for this index to be its own.
    event.boxIndex = boxes_.size() - 1;
    event.failed = box.failed;
    events_.push_back(event);
    return box.answer;
}

WindowHandle MemoryPlatform::addWindow(const std::string& className, WindowBehaviour behaviour,
                                       unsigned polls) {
    Window window;
    window.handle = nextWindow_;
    // The step keeps handles distinct, which the searches by handle depend on.
    nextWindow_ += 0x10;
    window.className = className;
    window.behaviour = behaviour;
    window.pollsLeft = polls;
    windows_.push_back(window);
    return window.handle;
}

// Closes the window as if it went by itself: no event, no close request.
void MemoryPlatform::closeWindow(WindowHandle window) {
    for (Window& target : windows_) {
        if (target.handle == window) target.open = false;
    }
}

// Does not count as a poll: a window waiting to close stays open here until findWindow closes it.
// An unknown handle reads as closed.
bool MemoryPlatform::windowOpen(WindowHandle window) const {
    for (const Window& target : windows_) {
        if (target.handle == window) return target.open;
    }
    return false;
}

// In the order made, with repeated requests to one window listed each time.
std::vector<WindowHandle> MemoryPlatform::closeRequests() const {
    std::vector<WindowHandle> out;
    for (const Event& event : events_) {
        if (event.kind == EventKind::CloseRequest && !event.failed) out.push_back(event.window);
    }
    return out;
}

void MemoryPlatform::queueAnswer(Button answer) { answers_.push_back(answer); }
void MemoryPlatform::queueAnswers(std::initializer_list<Button> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}
std::size_t MemoryPlatform::answersLeft() const { return answers_.size() - nextAnswer_; }
// While an answerer is set the queue stands still; setting an empty one resumes it where it
// stopped.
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

std::string MemoryPlatform::userLanguage() { return language_; }

// Claiming takes nothing: the flag is only read, so a second claim gets the same answer.
std::optional<bool> MemoryPlatform::claimSetupLock() { return !setupLockTaken_; }

std::string MemoryPlatform::lowerCase(const std::string& text) {
    return ansiLowerCase(text, codePage_);
}

// The same clock that stamps written profile files.
LocalDate MemoryPlatform::localDate() {
    return LocalDate{static_cast<unsigned>(clock_.year), clock_.month, clock_.day};
}

std::string MemoryPlatform::ownPath() { return ownPath_; }

std::string MemoryPlatform::commandLine() { return commandLine_; }

// Does not wait, nor move clock_. With logging off the time is added to a running sum instead of
// becoming an event.
void MemoryPlatform::pause(unsigned milliseconds) {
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
    // Once exitCode_ is set, a later call does not replace it, though every call is logged. Unlike
    // the real ExitProcess this returns, so the caller's next statements still run.
    if (!exitCode_) exitCode_ = exitCode;
    Event event;
    event.kind = EventKind::EndProcess;
    event.number = exitCode;
    events_.push_back(event);
}

}  // namespace setup
