// ScriptedPlatform: a MemoryPlatform seen through a recorder that keeps every
// platform call with its arguments and answers each message box from a
// function of its text, caption and style, so that a script stays valid when
// a failure changes which boxes come. Used by the failure sweep and the fuzz
// target; whatever it forwards is counted, logged and failed by the
// MemoryPlatform as usual.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/memory_platform.h"

namespace setup {

// One platform call as the program made it. result holds the text that came
// back where the operation gives one (profile value, registry text, full
// path, desktop folder, attribute bits in decimal), else nothing.
struct PlatformCall {
    Operation operation = Operation::Pause;
    std::vector<std::string> arguments;
    std::optional<std::string> result;
};

// The button for a box, or nothing when the script has no answer for it (the
// box is then recorded as unexpected by the MemoryPlatform).
using BoxAnswerer = std::function<std::optional<Button>(
    const std::string& text, const std::string& caption, unsigned style)>;

// Thrown when a run makes more platform calls than its budget: a run that
// does not end.
class CallBudgetExceeded : public std::runtime_error {
public:
    CallBudgetExceeded() : std::runtime_error("platform call budget exceeded") {}
};

class ScriptedPlatform final : public PlatformServices {
public:
    ScriptedPlatform(MemoryPlatform& memory, BoxAnswerer answerer, std::size_t callBudget = 1000000)
        : memory_(memory), answerer_(std::move(answerer)), budget_(callBudget) {}

    // Fails the nth platform call overall, as MemoryPlatform::failOverallCall
    // does; remembered so that no answer is queued for a box that will fail.
    void failOverallCall(std::size_t nth, FailMode mode) {
        memory_.failOverallCall(nth, mode);
        failure_ = Failure{nth, mode};
    }
    void clearFailures() {
        memory_.clearFailures();
        failure_.reset();
    }

    const std::vector<PlatformCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    MemoryPlatform& memory() { return memory_; }

    bool isLeadByte(unsigned char byte) const override { return memory_.isLeadByte(byte); }

    std::string readProfileString(const std::string& section, const std::string& key,
                                  std::size_t capacity, const std::string& path) override {
        note(Operation::ReadProfileString, {section, key, path});
        return keep(memory_.readProfileString(section, key, capacity, path));
    }
    bool writeProfileString(const std::string& section, const std::string& key,
                            const std::string& value, const std::string& path) override {
        note(Operation::WriteProfileString, {section, key, value, path});
        return memory_.writeProfileString(section, key, value, path);
    }
    bool deleteProfileKey(const std::string& section, const std::string& key,
                          const std::string& path) override {
        note(Operation::DeleteProfileKey, {section, key, path});
        return memory_.deleteProfileKey(section, key, path);
    }
    std::optional<std::string> readRegistryText(RegistryRoot root, const std::string& key,
                                                const std::string& valueName,
                                                RegistryView view) override {
        note(Operation::ReadRegistryText,
             {rootName(root), key, valueName,
              view == RegistryView::Bits64 ? "64-bit view" : "default view"});
        return keep(memory_.readRegistryText(root, key, valueName, view));
    }
    void writeRegistryTexts(
        RegistryRoot root, const std::string& key,
        const std::vector<std::pair<std::string, std::string>>& values) override {
        note(Operation::WriteRegistryTexts, {rootName(root), key});
        memory_.writeRegistryTexts(root, key, values);
    }
    void deleteRegistryKey(RegistryRoot root, const std::string& key) override {
        note(Operation::DeleteRegistryKey, {rootName(root), key});
        memory_.deleteRegistryKey(root, key);
    }
    std::optional<std::uint32_t> attributes(const std::string& path) override {
        note(Operation::Attributes, {path});
        const std::optional<std::uint32_t> bits = memory_.attributes(path);
        if (bits) calls_.back().result = std::to_string(*bits);
        return bits;
    }
    bool setAttributes(const std::string& path, std::uint32_t attributes) override {
        note(Operation::SetAttributes, {path});
        return memory_.setAttributes(path, attributes);
    }
    std::optional<FoundEntry> findFile(const std::string& path) override {
        note(Operation::FindFile, {path});
        return memory_.findFile(path);
    }
    std::optional<std::string> fullPath(const std::string& path) override {
        note(Operation::FullPath, {path});
        return keep(memory_.fullPath(path));
    }
    bool copyFile(const std::string& from, const std::string& to) override {
        note(Operation::CopyFile, {from, to});
        return memory_.copyFile(from, to);
    }
    bool deleteFile(const std::string& path) override {
        note(Operation::DeleteFile, {path});
        return memory_.deleteFile(path);
    }
    bool createFolder(const std::string& path) override {
        note(Operation::CreateFolder, {path});
        return memory_.createFolder(path);
    }
    void removeFolder(const std::string& path) override {
        note(Operation::RemoveFolder, {path});
        memory_.removeFolder(path);
    }
    std::optional<std::string> desktopFolder() override {
        note(Operation::DesktopFolder, {});
        return keep(memory_.desktopFolder());
    }
    void shellOpen(const std::string& path) override {
        note(Operation::ShellOpen, {path});
        memory_.shellOpen(path);
    }
    std::optional<WindowHandle> findWindow(const std::string& className) override {
        note(Operation::FindWindow, {className});
        return memory_.findWindow(className);
    }
    void askWindowToClose(WindowHandle window) override {
        note(Operation::AskWindowToClose, {});
        memory_.askWindowToClose(window);
    }
    Button messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                      unsigned style) override {
        std::string joined;
        for (const TextPiece& piece : text) joined += piece.bytes;
        const bool shown = !memory_.ended() && !failsNext();
        note(Operation::MessageBox, {joined, caption});
        if (shown) {
            if (const std::optional<Button> answer = answerer_(joined, caption, style)) {
                memory_.queueAnswer(*answer);
            }
        }
        return memory_.messageBox(text, caption, style);
    }
    std::string userLanguage() override {
        note(Operation::UserLanguage, {});
        return memory_.userLanguage();
    }
    std::string lowerCase(const std::string& text) override {
        note(Operation::LowerCase, {text});
        return memory_.lowerCase(text);
    }
    std::string ownPath() override {
        note(Operation::OwnPath, {});
        return memory_.ownPath();
    }
    std::string commandLine() override {
        note(Operation::CommandLine, {});
        return memory_.commandLine();
    }
    void pause(unsigned milliseconds) override {
        note(Operation::Pause, {std::to_string(milliseconds)});
        memory_.pause(milliseconds);
    }
    void endProcess(unsigned exitCode) override {
        note(Operation::EndProcess, {std::to_string(exitCode)});
        memory_.endProcess(exitCode);
    }

private:
    struct Failure {
        std::size_t nth;
        FailMode mode;
    };

    static std::string rootName(RegistryRoot root) {
        return root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
    }

    // Whether the call about to be made is the injected failure's.
    bool failsNext() const {
        if (!failure_) return false;
        const std::size_t next = memory_.totalCalls() + 1;
        return failure_->mode == FailMode::Once ? next == failure_->nth : next >= failure_->nth;
    }

    void note(Operation operation, std::vector<std::string> arguments) {
        if (++made_ > budget_) throw CallBudgetExceeded();
        calls_.push_back({operation, std::move(arguments), std::nullopt});
    }
    template <typename Result>
    Result keep(Result result) {
        calls_.back().result = result;
        return result;
    }

    MemoryPlatform& memory_;
    BoxAnswerer answerer_;
    std::size_t budget_;
    std::size_t made_ = 0;
    std::optional<Failure> failure_;
    std::vector<PlatformCall> calls_;
};

}  // namespace setup
