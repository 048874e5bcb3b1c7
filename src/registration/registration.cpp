/*
 * Builds the uninstall command, writes the registry entry that carries it, and puts the files that
 * command needs into the host folder. Two checks tell beforehand whether the entry's key and the
 * description file's place in that folder are free or already this plug-in's. Writing and checking
 * share one form of the command's arguments, so an entry written here is known again at the next
 * installation. No state is kept between calls: everything goes through the PlatformServices
 * passed in.
 */
#include "registration/registration.h"

#include <iterator>
#include <span>

#include "common/in_use_retry.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "files/file_operations.h"

namespace setup {

namespace {

FileResult copyInto(PlatformServices& platform, const std::string& path,
                    const std::string& folder) {
    const std::string destination = joined({folder, fileNamePart(path, platform)});
    const FileResult copied =
        retryWhileInUse(platform, [&] { return platform.copyFile(path, destination); });
    if (!copied) return copied;
    // A copy takes over its source's attributes, and Windows refuses to copy over a read-only
    // file, so a bit left set would block the next replacement. Neither this step nor the next
    // changes the result returned.
    clearReadOnly(platform, destination);
    removeMarkOfTheWeb(platform, destination);
    return copied;
}

// The arguments the command gives the program: the base name in double
// quotes and u.
std::string uninstallArguments(const std::string& baseName) {
    // isEntryFree looks for exactly this ending, so with another form the entries already written
    // would count as foreign.
    return joined({"\"", baseName, "\" u"});
}

std::string entryKey(const std::string& uninstallKey) {
    return joined({kUninstallRoot, "\\", uninstallKey});
}

std::uint32_t estimatedSizeOf(std::uint64_t placedBytes) {
    // Rounds up without adding to placedBytes first, which could overflow: 2048 bytes give 2, 2049
    // give 2 + 1 = 3.
    const std::uint64_t kib = placedBytes / 1024 + (placedBytes % 1024 != 0);
    return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kib);
}

}  // namespace

FileResult copyIntoHostFolder(PlatformServices& platform, const std::string& descriptionPath,
                              const std::string& setupProgramPath, const std::string& hostFolder) {
    // When the second copy fails, the description file copied here stays in the host folder.
    const FileResult description = copyInto(platform, descriptionPath, hostFolder);
    if (!description) return description;
    return copyInto(platform, setupProgramPath, hostFolder);
}

std::string uninstallCommand(PlatformServices& platform, const std::string& hostFolder,
                             const std::string& setupProgramPath, const std::string& baseName) {
    return joined({"\"", hostFolder, fileNamePart(setupProgramPath, platform), "\" ",
                   uninstallArguments(baseName)});
}

void registerUninstallEntry(PlatformServices& platform, const UninstallEntry& entry) {
    const LocalDate today = platform.localDate();
    const std::string icon = std::string(entry.hostProgram) + ",0";
    const std::string quiet = joined({entry.command, " ", kQuietSwitch});
    // For 5 March 2024: 20240000 + 300 + 5 = 20240305.
    const std::string date = decimalKey(today.year * 10000 + today.month * 100 + today.day);
    RegistryData values[] = {
        {kDisplayNameValue, entry.name},
        {kUninstallStringValue, entry.command},
        {kQuietUninstallStringValue, quiet},
        {"DisplayVersion", entry.version},
        {"Publisher", entry.publisher},
        {"DisplayIcon", icon},
        {"InstallLocation", entry.pluginFolder},
        {"EstimatedSize", {}, estimatedSizeOf(entry.placedBytes)},
        {"InstallDate", date},
        {"NoModify", {}, 1},
        {"NoRepair", {}, 1},
    };
    // A blank text (only Version and Publisher may be blank) is no value:
    // one an earlier version wrote goes, or the entry would show it still.
    for (RegistryData& value : values) value.removed = !value.number && value.text.empty();
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, entryKey(std::string(entry.key)),
                                values);
}

bool isEntryFree(PlatformServices& platform, const std::string& uninstallKey,
                 const std::string& baseName) {
    const std::string key = entryKey(uninstallKey);
    const auto present = platform.probeRegistryKey(RegistryRoot::LocalMachine, key);
    if (!present) return false;
    if (!*present) return true;
    // A key that holds nothing is nobody's entry (a cleaner may leave one).
    const auto contents = platform.registryKeyContents(RegistryRoot::LocalMachine, key);
    // If the contents cannot be read, the command below decides.
    if (contents && contents->subkeys == 0 && contents->values == 0) return true;
    // Read with room for any command an installation writes, whatever the
    // length of Tavik's folder and of the base name.
    const auto command =
        platform.readRegistryText(RegistryRoot::LocalMachine, key, kUninstallStringValue,
                                  RegistryView::Default, kAnyRegistryTextLength);
    if (!command) return false;
    const std::string value = platform.lowerCase(trim(*command));
    const std::string ours = platform.lowerCase(uninstallArguments(baseName));
    // The size test keeps the subtraction from wrapping around. Only the ending counts, so the
    // program's path may differ; the opening quote in it keeps "myplugin" u from passing for
    // "plugin" u.
    return value.size() >= ours.size() &&
           value.compare(value.size() - ours.size(), ours.size(), ours) == 0;
}

bool isHostCopyFree(PlatformServices& platform, const std::string& hostCopyPath,
                    const std::string& uninstallKey) {
    if (!fileExists(platform, hostCopyPath)) return true;
    DescriptionFile copy(platform, hostCopyPath);
    return platform.lowerCase(copy.readValue(kSectionGeneral, "UninstallKey", kCapacityGeneral)) ==
           platform.lowerCase(uninstallKey);
}

void removeUninstallEntry(PlatformServices& platform, const std::string& uninstallKey) {
    // A key that has subkeys stays.
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, entryKey(uninstallKey));
}

}  // namespace setup
