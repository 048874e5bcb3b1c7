#include "driver/setup_driver.h"

#include <string>
#include <vector>

#include "common/text_rules.h"
#include "description/description_file.h"
#include "driver/command_line.h"
#include "files/copy_engine.h"
#include "files/extract_only.h"
#include "files/file_operations.h"
#include "files/installed_files.h"
#include "files/removal_engine.h"
#include "host/host_environment.h"
#include "messages/messages.h"
#include "platform/platform_services.h"
#include "registration/registration.h"

namespace setup {

namespace {

// As many start lines as a message box shows on the smallest screen.
constexpr std::size_t kMaxNamesShown = 16;

// The boxes of the run, in its language, unattended or not.
Dialogs dialogsOf(PlatformServices& platform, const SetupContext& context) {
    return Dialogs{platform, context.isJapanese, context.unattended};
}

// Shows MsgAbort and ends the process at once, with the outcome's code.
RunOutcome abortSetup(PlatformServices& platform, const SetupContext& context,
                      RunOutcome outcome = RunOutcome::Refused) {
    dialogsOf(platform, context).show(MessageId::MsgAbort);
    platform.endProcess(exitCodeOf(outcome, context.unattended));
    return outcome;
}

// The copy of the description file in Tavik's folder, where the uninstall reads it.
std::string hostCopyPath(PlatformServices& platform, const SetupContext& context) {
    return joined({context.hostFolder, fileNamePart(context.descriptionPath, platform)});
}

// Puts the run's records where the later uninstall reads them: when they
// could not be written into the source description file, into its copy in
// the host folder. False when they are in neither: the copy then holds
// whatever records the source file already had.
bool settleRecords(PlatformServices& platform, const SetupContext& context,
                   const InstalledFiles& installed) {
    if (!installed.writeFailed) return true;
    DescriptionFile hostCopy(platform, hostCopyPath(platform, context));
    return writeRemovalRecordsInto(installed, hostCopy);
}

// The user the run installs for, asked of the system where it is needed.
RunUser runUserOf(PlatformServices& platform, const SetupContext& context) {
    return findRunUser(platform, context.unattended);
}

// The extract-only mode in place of an installation or uninstallation, on
// the Desktop of the user the plug-in is for; then the run ends as the
// caller says. An uninstall run reads the installation's copy in the host
// folder, whose records the later uninstall still needs, so it writes none.
// An unattended run extracts nothing: nobody would find the folder on a
// desktop, and the tool that started it learns from the code that nothing
// was installed.
RunOutcome extractInstead(PlatformServices& platform, const Dialogs& dialogs,
                          const SetupContext& context, DescriptionFile& description,
                          RunOutcome unattended) {
    if (context.unattended) return unattended;
    const bool desktopUsers = runUserOf(platform, context).who == PluginUser::OtherDesktopUser;
    extractOnly(platform, dialogs, context.baseName, context.runMode != kUninstallRun, description,
                context.readme, desktopUsers);
    return RunOutcome::Extracted;
}

// True when the key names an uninstall entry of the plug-in's own: not blank,
// not Tavik's entry (whose deletion would leave Tavik impossible to uninstall
// or find), and no nested key that the list of installed programs never shows.
bool isOwnUninstallKey(const std::string& key, const LeadByteTest& codePage) {
    return !key.empty() && asciiLowerCase(key) != "tavik" && !hasBackslash(key, codePage);
}

// True when a file the installation leaves in Tavik's folder would take the
// place of one of Tavik's own programs: tavik.exe, or the program its
// uninstall entry runs (named alone or followed by its arguments).
bool replacesTaviksProgram(PlatformServices& platform, const SetupContext& context) {
    const std::string uninstaller = platform.lowerCase(context.hostUninstaller);
    for (const std::string* path : {&context.setupProgramPath, &context.descriptionPath}) {
        const std::string name = platform.lowerCase(fileNamePart(*path, platform));
        if (name == kHostProgram || name == uninstaller ||
            uninstaller.compare(0, name.size() + 1, name + " ") == 0) {
            return true;
        }
    }
    return false;
}

// True when nothing of anyone else's stands where the installation would
// write: Tavik's programs, another product's uninstall entry, another
// plug-in's description file of the same name.
bool installWouldReplaceOnlyItsOwn(PlatformServices& platform, const SetupContext& context) {
    return !replacesTaviksProgram(platform, context) &&
           isEntryFree(platform, context.uninstallKey, context.baseName) &&
           isHostCopyFree(platform, hostCopyPath(platform, context), context.uninstallKey);
}

// Tavik's plug-in folders as found now: the host's, and the data folder's
// when the user the run installs for has one set.
std::vector<std::string> taviksPluginFolders(PlatformServices& platform,
                                             const std::string& hostFolder, const RunUser& user) {
    // Added as copies, as every text added to a list (cmake/README-size.md).
    std::vector<std::string> folders;
    const std::string host = pluginFolderIn(platform, hostFolder);
    folders.push_back(host);
    const std::string data = dataPluginFolderOf(platform, findDataFolder(platform, user));
    if (!data.empty()) folders.push_back(data);
    return folders;
}

// What the uninstall may delete: inside Tavik's plug-in folders as found now
// unless the records are the installation's own copy in Tavik's folder
// (reached by whatever path), and never what another installed plug-in
// placed and still records. Nothing when another plug-in's records cannot
// be read.
std::optional<RemovalScope> removalScopeOf(PlatformServices& platform,
                                           const SetupContext& context) {
    RemovalScope scope;
    scope.pluginFolders =
        taviksPluginFolders(platform, context.hostFolder, runUserOf(platform, context));
    scope.ownCopy =
        sameFolder(platform, folderPart(context.descriptionPath, platform), context.hostFolder)
            .value_or(false);
    auto kept = recordsOfOtherPlugins(platform, context.hostFolder,
                                      fileNamePart(context.descriptionPath, platform),
                                      context.languageAbbreviation);
    if (!kept) return std::nullopt;
    scope.keptFiles = std::move(*kept);
    return scope;
}

// True unless both folders are known and differ: a folder that cannot be
// told apart may be Tavik's.
bool maybeSameFolder(PlatformServices& platform, const std::string& one, const std::string& other) {
    return sameFolder(platform, one, other).value_or(true);
}

// True when a read of the description file found it held against reading
// for longer than the in-use wait, after telling so: an installation as for
// a missing file (the description file's name), an uninstallation as failed
// (the entry and the records stay).
bool endsOnFailedRead(PlatformServices& platform, const SetupContext& context,
                      const DescriptionFile& description) {
    if (!description.readFailed()) return false;
    const Dialogs dialogs = dialogsOf(platform, context);
    if (context.runMode == kUninstallRun) {
        dialogs.show(MessageId::MsgUninstallFailed);
    } else {
        dialogs.show(MessageId::MsgFileMissing, fileNamePart(description.path(), platform));
    }
    return true;
}

// Looks for the description files in the folder for a start without a base
// name: those that pass the file-exists rule. Returns how many there are;
// with one, its base name is in name; with several, lines holds a start line
// per name (as many as fit a box). A base name of blanks and dots names no
// file of its own and is passed over.
std::size_t findDescriptions(PlatformServices& platform, const std::string& folder,
                             std::string& name, std::string& lines) {
    std::size_t found = 0;
    for (const std::string& file : descriptionNamesIn(platform, folder)) {
        bool named = false;
        for (const char c : file) named |= c != '.' && static_cast<unsigned char>(c) > 32;
        if (!named || !fileExists(platform, joined({folder, file, kDescriptionExtension})))
            continue;
        name = file;
        if (found++ < kMaxNamesShown) {
            // A name with a blank is one argument only in quotes.
            const bool blank = file.find(' ') != std::string::npos;
            lines += blank ? "\rsetup.exe \"" : "\rsetup.exe ";
            lines += file;
            if (blank) lines += '"';
        }
    }
    if (found > kMaxNamesShown) lines += "\r...";
    if (found < 2) lines.clear();
    return found;
}

}  // namespace

std::string chooseReadme(DescriptionFile& description, const std::string& languageAbbreviation) {
    std::string readme = description.readValue(kSectionGeneral, "Readme", kCapacityGeneral);
    const std::string specific = description.readValue(
        kSectionGeneral, joined({"Readme", languageAbbreviation}).c_str(), kCapacityGeneral);
    return specific.empty() ? readme : specific;
}

namespace {

// Start-up and dispatch: everything of runSetup but the exit code. Takes the
// setup lock first, so that a second run changes nothing, not even by a box
// of its own beyond MsgSetupRunning.
RunOutcome startAndDispatch(PlatformServices& platform, SetupContext& context) {
    if (platform.claimSetupLock() == false) {
        dialogsOf(platform, context).show(MessageId::MsgSetupRunning);
        return RunOutcome::SetupRunning;
    }
    context.setupProgramPath = platform.ownPath();
    const std::string ownFolder = folderPart(context.setupProgramPath, platform);
    // "?" stands for what the code page cannot name, not even by a short name.
    if (hasWildcard(ownFolder)) {
        dialogsOf(platform, context).show(MessageId::MsgFolderNotNamable, ownFolder);
        return RunOutcome::NoDescription;
    }
    // So it stands in a base name the command line gave: the description
    // file it would name is another one, or none.
    if (context.baseName.find('?') != std::string::npos) {
        dialogsOf(platform, context)
            .show(MessageId::MsgFolderNotNamable,
                  joined({ownFolder, context.baseName, kDescriptionExtension}));
        return RunOutcome::NoDescription;
    }
    if (context.baseName.empty()) {
        // A double-click: the one plug-in beside the program, never from
        // Tavik's folder, nor from whatever is current when the program's
        // own path is unknown.
        const auto host = readHostFolder(platform);
        const Dialogs dialogs = dialogsOf(platform, context);
        if ((host && maybeSameFolder(platform, ownFolder, *host)) || ownFolder.empty()) {
            dialogs.show(MessageId::MsgStartWithName, "");
            return RunOutcome::NoDescription;
        }
        std::string lines;
        const std::size_t found = findDescriptions(platform, ownFolder, context.baseName, lines);
        // None: most often the program was started from inside the ZIP file,
        // which gives it a temporary folder of its own and nothing beside it.
        if (found != 1) {
            dialogs.show(found == 0 ? MessageId::MsgExtractFirst : MessageId::MsgStartWithName,
                         lines);
            return RunOutcome::NoDescription;
        }
    }
    context.descriptionPath = ownFolder + context.baseName + kDescriptionExtension;
    if (!fileExists(platform, context.descriptionPath)) return RunOutcome::NoDescription;

    DescriptionFile description(platform, context.descriptionPath);
    context.pluginName = description.readValue(kSectionGeneral, "Name", kCapacityGeneral);
    if (endsOnFailedRead(platform, context, description)) return RunOutcome::FileInUse;
    if (context.pluginName.empty()) return abortSetup(platform, context);
    context.uninstallKey = description.readValue(kSectionGeneral, "UninstallKey", kCapacityGeneral);
    if (endsOnFailedRead(platform, context, description)) return RunOutcome::FileInUse;
    if (!isOwnUninstallKey(context.uninstallKey, platform)) return abortSetup(platform, context);
    context.readme = chooseReadme(description, context.languageAbbreviation);
    if (endsOnFailedRead(platform, context, description)) return RunOutcome::FileInUse;

    const Dialogs dialogs = dialogsOf(platform, context);
    const HostFolderLookup host = findHostFolder(platform, dialogs);
    if (!host.folder) {
        if (host.answer != Button::Yes) return RunOutcome::HostNotInstalled;
        return extractInstead(platform, dialogs, context, description,
                              RunOutcome::HostNotInstalled);
    }
    context.hostFolder = *host.folder;
    context.hostUninstaller = host.uninstaller;

    // The copy left in Tavik's folder is there for the uninstall only: an
    // installation from it would first clear the records the uninstall needs.
    if (context.runMode != kUninstallRun &&
        maybeSameFolder(platform, ownFolder, context.hostFolder)) {
        dialogs.show(MessageId::MsgStartWithName, "");
        return RunOutcome::NoDescription;
    }

    if (context.runMode == kUninstallRun) return runUninstall(platform, context, description);
    return runInstall(platform, context, description);
}

}  // namespace

unsigned runSetup(PlatformServices& platform) {
    SetupContext context;
    context.languageAbbreviation = trim(platform.userLanguage());
    context.isJapanese = isJapaneseLanguage(context.languageAbbreviation);
    const RunArguments arguments = parseRunArguments(splitCommandLine(platform.commandLine()));
    context.baseName = arguments.baseName;
    context.runMode = arguments.runMode;
    context.unattended = arguments.unattended;
    return exitCodeOf(startAndDispatch(platform, context), context.unattended);
}

RunOutcome runInstall(PlatformServices& platform, const SetupContext& context,
                      DescriptionFile& description) {
    const Dialogs dialogs = dialogsOf(platform, context);
    const Button confirm = dialogs.show(MessageId::MsgConfirmInstall, context.pluginName);
    if (confirm == Button::No) {
        return extractInstead(platform, dialogs, context, description, RunOutcome::Declined);
    }
    if (confirm != Button::Yes) return RunOutcome::Declined;
    if (!installWouldReplaceOnlyItsOwn(platform, context)) return abortSetup(platform, context);
    const RunOutcome closed = closeRunningHost(platform, dialogs);
    if (closed != RunOutcome::Done) return closed;

    const FolderChoice choice =
        chooseTargetFolder(platform, dialogs, context.hostFolder, description, context.pluginName,
                           runUserOf(platform, context));
    if (!choice.target) {
        dialogs.show(MessageId::MsgNoPluginFolder);
        return extractInstead(platform, dialogs, context, description, RunOutcome::NoPluginFolder);
    }
    const std::string targetFolder = *choice.target;

    InstalledFiles installed;
    RunOutcome copied = copyPluginFiles(platform, dialogs, installed, description,
                                        folderPart(context.descriptionPath, platform), targetFolder,
                                        context.readme);
    if (copied == RunOutcome::Done) {
        recordExtraDeletions(platform, installed, description, targetFolder);
        // An earlier installation into the other plug-in folder left files
        // there that Tavik still loads: the uninstall removes them too.
        const std::string hostCopy = hostCopyPath(platform, context);
        bool earlierRead = true;
        if (fileExists(platform, hostCopy)) {
            DescriptionFile earlier(platform, hostCopy);
            carryOverRecords(
                platform, installed, description, earlier, targetFolder,
                taviksPluginFolders(platform, context.hostFolder, runUserOf(platform, context)));
            earlierRead = !earlier.readFailed();
        }
        // A list cut short by a file held against reading would leave
        // files without their records.
        if (!earlierRead || description.readFailed()) {
            dialogs.show(MessageId::MsgFileMissing,
                         fileNamePart(context.descriptionPath, platform));
            copied = RunOutcome::FileInUse;
        }
    }
    // A run that placed nothing leaves the records as they were: they may
    // be the only ones of an earlier installation.
    if (installed.counter() > 0) endRemovalRecords(installed, description);
    if (copied != RunOutcome::Done) return copied;

    const FileResult copies = copyIntoHostFolder(platform, context.descriptionPath,
                                                 context.setupProgramPath, context.hostFolder);
    if (!copies) return copies.inUse ? RunOutcome::FileInUse : RunOutcome::CopyFailed;
    // Without its records the copy would make the uninstall delete whatever
    // an earlier run left there, so the run ends as for a failed copy.
    if (!settleRecords(platform, context, installed)) return RunOutcome::Failed;
    const std::string command =
        uninstallCommand(platform, context.hostFolder, context.setupProgramPath, context.baseName);
    const std::string version = description.readGeneralWithoutPause("Version");
    const std::string publisher = description.readGeneralWithoutPause("Publisher");
    const std::string hostProgram = context.hostFolder + kHostProgram;
    registerUninstallEntry(platform,
                           {context.uninstallKey, context.pluginName, command, version, publisher,
                            hostProgram, targetFolder, installed.placedBytes()});

    const Button runHost = dialogs.show(MessageId::MsgInstallDone);
    // Nobody reads the readme of an unattended run.
    if (!context.readme.empty() && !context.unattended) {
        platform.shellOpen(targetFolder + context.readme);
    }
    if (runHost == Button::Yes) platform.shellOpen(hostProgram);
    return RunOutcome::Done;
}

RunOutcome runUninstall(PlatformServices& platform, const SetupContext& context,
                        DescriptionFile& description) {
    const Dialogs dialogs = dialogsOf(platform, context);
    // Only a Yes removes anything: a box that could not be shown aborts too.
    if (dialogs.show(MessageId::MsgConfirmUninstall, context.pluginName) != Button::Yes) {
        return abortSetup(platform, context, RunOutcome::Declined);
    }
    const RunOutcome closed = closeRunningHost(platform, dialogs);
    if (closed != RunOutcome::Done) return closed;

    const auto scope = removalScopeOf(platform, context);
    const FileResult removed =
        scope ? removeRecordedFiles(platform, description, *scope) : FileResult{false, true};
    if (!removed) {
        dialogs.show(MessageId::MsgUninstallFailed);
        return removed.inUse ? RunOutcome::FileInUse : RunOutcome::UninstallIncomplete;
    }
    removeUninstallEntry(platform, context.uninstallKey);
    dialogs.show(MessageId::MsgUninstallDone);
    return RunOutcome::Done;
}

}  // namespace setup
