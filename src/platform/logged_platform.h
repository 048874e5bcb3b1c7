// PlatformServices over another one, with a CallLog: every call is counted
// and recorded with its arguments (and its text result where call_log.h says
// one is kept); a failure rule of the log makes a call give its operation's
// failure value without reaching the other platform; after endProcess, or
// beyond the log's budget, a call has no effect and a failable one fails.
// Everything else goes to the other platform unchanged: this decides no
// outcome of its own, so that the failure sweep runs over any platform (the
// real one under Wine too).
//
// isLeadByte is passed on and never counted.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/call_log.h"
#include "platform/platform_services.h"

namespace setup {

class LoggedPlatform final : public PlatformServices {
public:
    explicit LoggedPlatform(PlatformServices& inner) : inner_(inner) {}

    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }
    // The code endProcess was given, when it was called.
    std::optional<unsigned> exitCode() const { return exitCode_; }

    bool isLeadByte(unsigned char byte) const override { return inner_.isLeadByte(byte); }

    std::string readProfileString(const std::string& section, const std::string& key,
                                  std::size_t capacity, const std::string& path) override;
    FileResult writeProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
    FileResult deleteProfileKey(const std::string& section, const std::string& key,
                                const std::string& path) override;
    std::optional<RegistryText> readRegistryValue(
        RegistryRoot root, const std::string& key, const std::string& valueName, RegistryView view,
        std::size_t capacity = kRegistryTextCapacity) override;
    std::optional<std::string> expandEnvironment(const std::string& text) override;
    void writeRegistryTexts(RegistryRoot root, const std::string& key,
                            std::span<const RegistryData> values) override;
    using PlatformServices::writeRegistryTexts;
    void deleteRegistryKey(RegistryRoot root, const std::string& key) override;
    std::optional<bool> probeRegistryKey(RegistryRoot root, const std::string& key) override;
    std::optional<RegistryKeyContents> registryKeyContents(RegistryRoot root,
                                                           const std::string& key) override;
    std::optional<std::uint32_t> attributes(const std::string& path) override;
    bool setAttributes(const std::string& path, std::uint32_t attributes) override;
    std::optional<FoundEntry> findFile(const std::string& path) override;
    std::vector<std::string> findNames(const std::string& pattern) override;
    std::optional<std::string> fullPath(const std::string& path) override;
    std::optional<FileIdentity> fileIdentity(const std::string& path) override;
    FileResult openForReading(const std::string& path) override;
    FileResult copyFile(const std::string& from, const std::string& to) override;
    FileResult deleteFile(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    void removeFolder(const std::string& path) override;
    std::optional<std::string> desktopFolder() override;
    std::optional<DesktopOwner> desktopOwner() override;
    std::optional<std::string> desktopOwnerFolder() override;
    OpenWay shellOpen(const std::string& path) override;
    std::optional<WindowHandle> findWindow(const std::string& className) override;
    void askWindowToClose(WindowHandle window) override;
    Button messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                      DialogKind kind) override;
    std::string userLanguage() override;
    std::optional<bool> claimSetupLock() override;
    std::string lowerCase(const std::string& text) override;
    LocalDate localDate() override;
    std::string ownPath() override;
    std::string commandLine() override;
    void pause(unsigned milliseconds) override;
    void endProcess(unsigned exitCode) override;

private:
    // Counts and records the call; true when it is to reach the other platform.
    bool enter(Operation operation, std::initializer_list<std::string_view> arguments);
    // Keeps the text result in the call's record and gives the result back.
    template <typename Result>
    Result kept(Result result, std::optional<std::string> text);

    PlatformServices& inner_;
    CallLog log_;
    std::optional<unsigned> exitCode_;
};

}  // namespace setup
