/*
 * Puts a run's changes into its log. LoggedPlatform passes each call to the inner platform first
 * and logs afterwards, through change and RunLog::line, only when the result or a second look
 * shows that something happened; the end of the process is the exception and is logged beforehand.
 * Callers get the inner platform's results unchanged.
 */
#include "common/run_log.h"

#include "common/event_words.h"
#include "common/text_rules.h"

namespace setup {

namespace {

std::string registryPath(RegistryRoot root, const std::string& key) {
    return joined({root == RegistryRoot::LocalMachine ? "HKLM\\" : "HKCU\\", key});
}

}  // namespace

void RunLog::line(const std::string& text) const {
    const TextPiece piece{text, TextCodePage::Ansi};
    // The span points at the local piece, so it holds only for the duration of this call. The
    // overload called here drops the line when there is no log file.
    line(std::span<const TextPiece>(&piece, 1));
}

void LoggedPlatform::change(const char* word, const std::string& subject,
                            const std::string& detail) {
    // With a detail the line reads "file written: C:\a.ini ([S] K=V)", without one "opened:
    // C:\a.txt".
    log_.line(joined(
        {word, ": ", subject, detail.empty() ? "" : " (", detail, detail.empty() ? "" : ")"}));
}

FileResult LoggedPlatform::writeProfileString(const std::string& section, const std::string& key,
                                              const std::string& value, const std::string& path) {
    const FileResult result = inner_.writeProfileString(section, key, value, path);
    // A failed try leaves no line, so an operation repeated by retryWhileInUse is logged only for
    // the try that succeeds.
    if (result) change(kWordFileWritten, path, joined({"[", section, "] ", key, "=", value}));
    return result;
}

FileResult LoggedPlatform::deleteProfileKey(const std::string& section, const std::string& key,
                                            const std::string& path) {
    // A key that is not there leaves the file as it was, though the call succeeds.
    const bool there = !inner_.readProfileString(section, key, 2, path).empty();
    const FileResult result = inner_.deleteProfileKey(section, key, path);
    if (result && there) {
        change(kWordFileWritten, path, joined({"[", section, "] ", key, " deleted"}));
    }
    return result;
}

void LoggedPlatform::writeRegistryTexts(RegistryRoot root, const std::string& key,
                                        std::span<const RegistryData> values) {
    // The probe can answer yes, no or nothing. Nothing counts as existing here, so "created" is
    // logged only for a key known to have been absent.
    const bool existed = inner_.probeRegistryKey(root, key) != false;
    inner_.writeRegistryTexts(root, key, values);
    // The write itself returns no result, so the key must be seen afterwards; an unknown answer
    // logs nothing.
    if (inner_.probeRegistryKey(root, key) != true) return;
    const std::string where = registryPath(root, key);
    if (!existed) change(kWordRegistryKeyCreated, where);
    for (const RegistryData& value : values) {
        change(kWordRegistryValueWritten, joined({where, " : ", value.name}));
    }
}

void LoggedPlatform::deleteRegistryKey(RegistryRoot root, const std::string& key) {
    const bool existed = inner_.probeRegistryKey(root, key) != false;
    inner_.deleteRegistryKey(root, key);
    // Needs a definite "not there" after the deletion. An unknown answer before it still counts as
    // existing, while a key known to be absent gives no line.
    if (existed && inner_.probeRegistryKey(root, key) == false) {
        change(kWordRegistryKeyDeleted, registryPath(root, key));
    }
}

bool LoggedPlatform::setAttributes(const std::string& path, std::uint32_t attributes) {
    const bool done = inner_.setAttributes(path, attributes);
    if (done) change(kWordAttributesSet, path);
    return done;
}

FileResult LoggedPlatform::copyFile(const std::string& from, const std::string& to) {
    const FileResult result = inner_.copyFile(from, to);
    if (result) change(kWordFileWritten, to, joined({"copied from ", from}));
    return result;
}

FileResult LoggedPlatform::deleteFile(const std::string& path) {
    const FileResult result = inner_.deleteFile(path);
    if (result) change(kWordFileDeleted, path);
    return result;
}

bool LoggedPlatform::createFolder(const std::string& path) {
    const bool done = inner_.createFolder(path);
    if (done) change(kWordFolderCreated, path);
    return done;
}

void LoggedPlatform::removeFolder(const std::string& path) {
    // The inner call returns nothing, so the folder is looked up before and after: one that was
    // never there, or that remains, isn't logged.
    const bool existed = inner_.attributes(path).has_value();
    inner_.removeFolder(path);
    if (existed && !inner_.attributes(path)) {
        change(kWordFolderRemoved, removeTrailingDelimiter(path, inner_));
    }
}

OpenWay LoggedPlatform::shellOpen(const std::string& path) {
    const OpenWay way = inner_.shellOpen(path);
    // Every way of opening is logged with the same word; the caller learns which it was from the
    // result.
    if (way != OpenWay::NotOpened) change(kWordOpened, path);
    return way;
}

void LoggedPlatform::endProcess(unsigned exitCode) {
    // Logged first, because the process may be gone once the inner call is made.
    log_.line(joined({"end: exit code ", decimalKey(exitCode)}));
    inner_.endProcess(exitCode);
}

}  // namespace setup
