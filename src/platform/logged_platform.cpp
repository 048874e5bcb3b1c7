// PlatformServices over another one with a call log; see logged_platform.h.
#include "platform/logged_platform.h"

#include <string>
#include <utility>

namespace setup {

namespace {

const char* rootName(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU";
}

const char* viewName(RegistryView view) {
    return view == RegistryView::Bits64 ? "64-bit view" : "default view";
}

}  // namespace

// Puts the call to the log before it reaches inner_ and tells whether it may run. The log also
// learns whether the process has ended, which is so once endProcess has set exitCode_. On any
// outcome but Run most methods return an empty or failed value and leave inner_ untouched. The
// views may point at temporaries of the caller, such as a std::to_string result, which live only
// until this call's full expression ends.
bool LoggedPlatform::enter(Operation operation, std::initializer_list<std::string_view> arguments) {
    return log_.begin(operation, arguments, exitCode_.has_value()) == CallLog::Outcome::Run;
}

// Gives the log a text form of a call's result and hands the result back unchanged. No text stands
// for a call that had no result, which keeps it apart from one whose result is an empty string.
// Both parameters are taken by value, so a caller can pass the same variable for each, and only
// the text's copy is moved away.
template <typename Result>
Result LoggedPlatform::kept(Result result, std::optional<std::string> text) {
    log_.keepResult(std::move(text));
    return result;
}

std::string LoggedPlatform::readProfileString(const std::string& section, const std::string& key,
                                              std::size_t capacity, const std::string& path) {
    // Here the refused call keeps a result as well, the empty text its caller receives. The other
    // methods return from a refusal without calling kept().
    if (!enter(Operation::ReadProfileString, {section, key, path}))
        return kept(std::string(), std::optional<std::string>(""));
    // The capacity goes to inner_ but not into the log entry, so two reads that differ only in it
    // look the same there.
    std::string value = inner_.readProfileString(section, key, capacity, path);
    return kept(value, value);
}

FileResult LoggedPlatform::writeProfileString(const std::string& section, const std::string& key,
                                              const std::string& value, const std::string& path) {
    // A refused write returns a default FileResult, and the profile file is not touched.
    if (!enter(Operation::WriteProfileString, {section, key, value, path})) return {};
    return inner_.writeProfileString(section, key, value, path);
}

FileResult LoggedPlatform::deleteProfileKey(const std::string& section, const std::string& key,
                                            const std::string& path) {
    if (!enter(Operation::DeleteProfileKey, {section, key, path})) return {};
    return inner_.deleteProfileKey(section, key, path);
}

std::optional<RegistryText> LoggedPlatform::readRegistryValue(RegistryRoot root,
                                                              const std::string& key,
                                                              const std::string& valueName,
                                                              RegistryView view,
                                                              std::size_t capacity) {
    // The view is part of the entry, since the same root, key and value name can lead to different
    // data in the two views.
    if (!enter(Operation::ReadRegistryValue, {rootName(root), key, valueName, viewName(view)}))
        return std::nullopt;
    auto value = inner_.readRegistryValue(root, key, valueName, view, capacity);
    // A value that exists but is empty keeps "", and a value that could not be read keeps no text.
    // Only the text member of the value is kept.
    return kept(value, value ? std::optional<std::string>(value->text) : std::nullopt);
}

std::optional<std::string> LoggedPlatform::expandEnvironment(const std::string& text) {
    if (!enter(Operation::ExpandEnvironment, {text})) return std::nullopt;
    auto expanded = inner_.expandEnvironment(text);
    return kept(expanded, expanded);
}

void LoggedPlatform::writeRegistryTexts(RegistryRoot root, const std::string& key,
                                        std::span<const RegistryData> values) {
    // The entry names the root and the key only. The values to be written are passed to inner_ but
    // do not appear among the arguments.
    if (enter(Operation::WriteRegistryTexts, {rootName(root), key}))
        inner_.writeRegistryTexts(root, key, values);
}

void LoggedPlatform::deleteRegistryKey(RegistryRoot root, const std::string& key) {
    if (enter(Operation::DeleteRegistryKey, {rootName(root), key}))
        inner_.deleteRegistryKey(root, key);
}

std::optional<bool> LoggedPlatform::probeRegistryKey(RegistryRoot root, const std::string& key) {
    if (!enter(Operation::ProbeRegistryKey, {rootName(root), key})) return std::nullopt;
    const auto present = inner_.probeRegistryKey(root, key);
    // Three answers stay distinct: true is kept as "present", false as "missing", and a probe
    // without an answer as no text.
    return kept(present, present ? std::optional<std::string>(*present ? "present" : "missing")
                                 : std::nullopt);
}

std::optional<RegistryKeyContents> LoggedPlatform::registryKeyContents(RegistryRoot root,
                                                                       const std::string& key) {
    if (!enter(Operation::RegistryKeyContents, {rootName(root), key})) return std::nullopt;
    const auto contents = inner_.registryKeyContents(root, key);
    // Only the two counts are kept, for example "2 subkeys, 0 values" for a key with two subkeys
    // and no values.
    return kept(contents, contents ? std::optional<std::string>(
                                         std::to_string(contents->subkeys) + " subkeys, " +
                                         std::to_string(contents->values) + " values")
                                   : std::nullopt);
}

std::optional<std::uint32_t> LoggedPlatform::attributes(const std::string& path) {
    if (!enter(Operation::Attributes, {path})) return std::nullopt;
    const auto bits = inner_.attributes(path);
    // The bits are kept as a decimal number, so 0x21 appears as "33".
    return kept(bits, bits ? std::optional<std::string>(std::to_string(*bits)) : std::nullopt);
}

bool LoggedPlatform::setAttributes(const std::string& path, std::uint32_t attributes) {
    // The entry holds the path but not the bits to be set. A refusal looks to the caller like a
    // failed change.
    if (!enter(Operation::SetAttributes, {path})) return false;
    return inner_.setAttributes(path, attributes);
}

std::optional<FoundEntry> LoggedPlatform::findFile(const std::string& path) {
    if (!enter(Operation::FindFile, {path})) return std::nullopt;
    // What was found goes straight to the caller, without kept(), so the log gets the path asked
    // for but no result text.
    return inner_.findFile(path);
}

std::vector<std::string> LoggedPlatform::findNames(const std::string& pattern) {
    // An empty list is also what the caller sees when the call is refused, so it cannot tell that
    // from a pattern without matches.
    if (!enter(Operation::FindNames, {pattern})) return {};
    return inner_.findNames(pattern);
}

std::optional<std::string> LoggedPlatform::fullPath(const std::string& path) {
    if (!enter(Operation::FullPath, {path})) return std::nullopt;
    auto full = inner_.fullPath(path);
    return kept(full, full);
}

std::optional<FileIdentity> LoggedPlatform::fileIdentity(const std::string& path) {
    if (!enter(Operation::FileIdentity, {path})) return std::nullopt;
    return inner_.fileIdentity(path);
}

FileResult LoggedPlatform::openForReading(const std::string& path) {
    if (!enter(Operation::OpenForReading, {path})) return {};
    return inner_.openForReading(path);
}

FileResult LoggedPlatform::copyFile(const std::string& from, const std::string& to) {
    if (!enter(Operation::CopyFile, {from, to})) return {};
    return inner_.copyFile(from, to);
}

FileResult LoggedPlatform::deleteFile(const std::string& path) {
    if (!enter(Operation::DeleteFile, {path})) return {};
    return inner_.deleteFile(path);
}

bool LoggedPlatform::createFolder(const std::string& path) {
    if (!enter(Operation::CreateFolder, {path})) return false;
    return inner_.createFolder(path);
}

void LoggedPlatform::removeFolder(const std::string& path) {
    if (enter(Operation::RemoveFolder, {path})) inner_.removeFolder(path);
}

std::optional<std::string> LoggedPlatform::desktopFolder() {
    if (!enter(Operation::DesktopFolder, {})) return std::nullopt;
    auto folder = inner_.desktopFolder();
    return kept(folder, folder);
}

std::optional<DesktopOwner> LoggedPlatform::desktopOwner() {
    if (!enter(Operation::DesktopOwner, {})) return std::nullopt;
    auto owner = inner_.desktopOwner();
    // One SID is kept, chosen by the kind of owner: sid for OtherAccount, accountSid for each
    // other kind. The caller still gets the whole DesktopOwner.
    return kept(owner,
                owner ? std::optional<std::string>(owner->kind == DesktopOwnerKind::OtherAccount
                                                       ? owner->sid
                                                       : owner->accountSid)
                      : std::nullopt);
}

std::optional<std::string> LoggedPlatform::desktopOwnerFolder() {
    if (!enter(Operation::DesktopOwnerFolder, {})) return std::nullopt;
    auto folder = inner_.desktopOwnerFolder();
    return kept(folder, folder);
}

OpenWay LoggedPlatform::shellOpen(const std::string& path) {
    if (!enter(Operation::ShellOpen, {path})) return OpenWay::NotOpened;
    return inner_.shellOpen(path);
}

std::optional<WindowHandle> LoggedPlatform::findWindow(const std::string& className) {
    if (!enter(Operation::FindWindow, {className})) return std::nullopt;
    return inner_.findWindow(className);
}

void LoggedPlatform::askWindowToClose(WindowHandle window) {
    // The entry has no arguments, so it shows that a window was asked to close but not which one.
    if (enter(Operation::AskWindowToClose, {})) inner_.askWindowToClose(window);
}

Button LoggedPlatform::messageBox(const std::vector<TextPiece>& text, const std::string& caption,
                                  DialogKind kind) {
    // The log takes plain text, so the pieces are joined without separators for the entry, while
    // inner_ gets them as they came. The joined string is a local because enter() receives only a
    // view of it.
    std::string joined;
    for (const TextPiece& piece : text) joined += piece.bytes;
    // A refused box is not shown and answers Button::None, so callers must be ready for an answer
    // that is no button.
    if (!enter(Operation::MessageBox, {joined, caption})) return Button::None;
    return inner_.messageBox(text, caption, kind);
}

std::string LoggedPlatform::userLanguage() {
    if (!enter(Operation::UserLanguage, {})) return "";
    return inner_.userLanguage();
}

std::optional<bool> LoggedPlatform::claimSetupLock() {
    // The lock's name is put in the entry only; inner_ is not given it. Nothing, as opposed to
    // false, is the answer when the call is refused.
    if (!enter(Operation::ClaimSetupLock, {kSetupLockName})) return std::nullopt;
    return inner_.claimSetupLock();
}

// The operations that cannot fail answer after the process end too, as the
// in-memory platform does: such a call is a fault the log keeps, not a
// change of what the run sees.
std::string LoggedPlatform::lowerCase(const std::string& text) {
    // The outcome of enter() is dropped on purpose: the entry is made first, then inner_ answers
    // whatever the log decided.
    enter(Operation::LowerCase, {text});
    return inner_.lowerCase(text);
}

LocalDate LoggedPlatform::localDate() {
    enter(Operation::LocalDate, {});
    return inner_.localDate();
}

std::string LoggedPlatform::ownPath() {
    enter(Operation::OwnPath, {});
    return inner_.ownPath();
}

std::string LoggedPlatform::commandLine() {
    enter(Operation::CommandLine, {});
    return inner_.commandLine();
}

void LoggedPlatform::pause(unsigned milliseconds) {
    // A refused pause returns at once, without waiting.
    if (enter(Operation::Pause, {std::to_string(milliseconds)})) inner_.pause(milliseconds);
}

void LoggedPlatform::endProcess(unsigned exitCode) {
    // exitCode_ is still empty when the first call gets here, so that call itself is entered as
    // one made before the end. A refused call leaves exitCode_ as it was.
    if (!enter(Operation::EndProcess, {std::to_string(exitCode)})) return;
    // Set before inner_ is called, because that call may not return. If it does return, every
    // later enter() tells the log that the process has already ended.
    exitCode_ = exitCode;
    inner_.endProcess(exitCode);
}

}  // namespace setup
