// The log of a run started with /log FILE: one UTF-8 line per event appended
// to the file, in the words setup-check's dry run uses for the same events
// (common/event_words.h): the start, every box shown or answered unattended,
// every change, and the end with its exit code.
//
// A line that cannot be written is lost and changes nothing else; without a
// file nothing is written. It decides nothing about the run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform_services.h"

namespace setup {

class RunLog {
public:
    // A log into the file, or none.
    RunLog(PlatformServices& platform, std::optional<std::string> path)
        : platform_(platform), path_(std::move(path)) {}

    bool on() const { return path_.has_value(); }
    // One line of the pieces joined (a box's line breaks as blanks).
    void line(std::span<const TextPiece> pieces) const {
        if (path_) platform_.appendLogLine(*path_, pieces);
    }
    // One line of ANSI text.
    void line(const std::string& text) const;

private:
    PlatformServices& platform_;
    std::optional<std::string> path_;
};

// The platform of a logged run: every call is the inner platform's, and each
// change it makes is logged as it is made. Registry changes are looked at
// (probeRegistryKey) before and after, and a removed folder afterwards
// (attributes), so that the log names what happened, as the dry run does.
class LoggedPlatform final : public PlatformServices {
public:
    LoggedPlatform(PlatformServices& inner, const RunLog& log) : inner_(inner), log_(log) {}

    bool isLeadByte(unsigned char byte) const override { return inner_.isLeadByte(byte); }
    std::string readProfileString(const std::string& section, const std::string& key,
                                  std::size_t capacity, const std::string& path) override {
        return inner_.readProfileString(section, key, capacity, path);
    }
    FileResult writeProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
    FileResult deleteProfileKey(const std::string& section, const std::string& key,
                                const std::string& path) override;
    std::optional<RegistryText> readRegistryValue(RegistryRoot root, const std::string& key,
                                                  const std::string& valueName,
                                                  RegistryView view) override {
        return inner_.readRegistryValue(root, key, valueName, view);
    }
    std::optional<std::string> expandEnvironment(const std::string& text) override {
        return inner_.expandEnvironment(text);
    }
    void writeRegistryTexts(RegistryRoot root, const std::string& key,
                            std::span<const RegistryData> values) override;
    void deleteRegistryKey(RegistryRoot root, const std::string& key) override;
    std::optional<bool> probeRegistryKey(RegistryRoot root, const std::string& key) override {
        return inner_.probeRegistryKey(root, key);
    }
    std::optional<std::uint32_t> attributes(const std::string& path) override {
        return inner_.attributes(path);
    }
    bool setAttributes(const std::string& path, std::uint32_t attributes) override;
    std::optional<FoundEntry> findFile(const std::string& path) override {
        return inner_.findFile(path);
    }
    std::vector<std::string> findNames(const std::string& pattern) override {
        return inner_.findNames(pattern);
    }
    std::optional<std::string> fullPath(const std::string& path) override {
        return inner_.fullPath(path);
    }
    FileResult copyFile(const std::string& from, const std::string& to) override;
    FileResult deleteFile(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    void removeFolder(const std::string& path) override;
    std::optional<std::string> desktopFolder() override { return inner_.desktopFolder(); }
    std::optional<DesktopOwner> desktopOwner() override { return inner_.desktopOwner(); }
    std::optional<std::string> desktopOwnerFolder() override { return inner_.desktopOwnerFolder(); }
    OpenWay shellOpen(const std::string& path) override;
    std::optional<WindowHandle> findWindow(const std::string& className) override {
        return inner_.findWindow(className);
    }
    void askWindowToClose(WindowHandle window) override { inner_.askWindowToClose(window); }
    Button messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                      DialogKind kind) override {
        return inner_.messageBox(text, caption, kind);
    }
    std::string userLanguage() override { return inner_.userLanguage(); }
    std::optional<bool> claimSetupLock() override { return inner_.claimSetupLock(); }
    bool appendLogLine(const std::string& path, std::span<const TextPiece> text) override {
        return inner_.appendLogLine(path, text);
    }
    std::string lowerCase(const std::string& text) override { return inner_.lowerCase(text); }
    LocalDate localDate() override { return inner_.localDate(); }
    std::string ownPath() override { return inner_.ownPath(); }
    std::string commandLine() override { return inner_.commandLine(); }
    void pause(unsigned milliseconds) override { inner_.pause(milliseconds); }
    void endProcess(unsigned exitCode) override;

private:
    // "WORD: SUBJECT", with " (DETAIL)" when there is one.
    void change(const char* word, const std::string& subject, const std::string& detail = "");

    PlatformServices& inner_;
    const RunLog& log_;
};

}  // namespace setup
