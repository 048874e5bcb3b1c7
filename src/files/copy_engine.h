// The copy engine: puts the plug-in's files into a destination folder and
// records each placed file in the description file's DelFiles list, the
// readme included; adds the Delete list to the records; creates subfolders.
//
// It shows its own failure messages and undoes nothing.
#pragma once

#include <string>
#include <vector>

#include "common/run_outcome.h"
#include "description/description_file.h"
#include "files/installed_files.h"
#include "messages/messages.h"
#include "platform/platform_services.h"

namespace setup {

// Copies every Files entry in key order, and the readme once at the first
// blank key unless listed before it, into destinationFolder (which ends with
// its delimiter), writing a record for each; Done. On failure shows
// MsgFileMissing, MsgFolderFailed or MsgCopyFailed and tells how the run ends:
// FileMissing, CopyFailed, or FileInUse for a copy refused through the
// retries. A description file held against reading fails with MsgFileMissing
// of its own name (FileInUse). An entry that would land outside
// destinationFolder or holds a wildcard or a colon (a stream's name) is
// refused like a failed copy, one that names no file there (".", "sub\..",
// "CON") is missing.
RunOutcome copyPluginFiles(PlatformServices& platform, const Dialogs& dialogs,
                           InstalledFiles& records, DescriptionFile& description,
                           const std::string& sourceFolder, const std::string& destinationFolder,
                           const std::string& readme);

// Records each Delete entry as destinationFolder + entry, after the records
// already written. An entry that would point outside destinationFolder, holds
// a wildcard or a colon or names no file there is not recorded. Cannot fail.
void recordExtraDeletions(PlatformServices& platform, InstalledFiles& records,
                          DescriptionFile& description, const std::string& destinationFolder);

// Adds, after the records already made, every record of the earlier
// installation's description file that names an existing file outside
// destinationFolder by an absolute path, strictly inside one of Tavik's
// plug-in folders as found now (the earlier copy may be anyone's), so that
// the uninstall still removes what a reinstall into another folder left
// behind. Cannot fail.
void carryOverRecords(PlatformServices& platform, InstalledFiles& records,
                      DescriptionFile& description, DescriptionFile& earlier,
                      const std::string& destinationFolder,
                      const std::vector<std::string>& taviksPluginFolders);

// Ends the DelFiles list after the run's last record and deletes the keys an
// earlier, longer run left beyond it, so that they are never read back; marks
// the records failed when the file could not be written.
void endRemovalRecords(InstalledFiles& records, DescriptionFile& description);

// Writes all of the run's records into another description file (the copy in
// the host folder) and ends the list there in the same way. False when a
// write or the end of the list was refused: the copy's records are then not
// the run's.
bool writeRemovalRecordsInto(const InstalledFiles& records, DescriptionFile& description);

// Creates the folder and every missing parent, one level at a time from the
// top; doubled delimiters count as one. False when the folder is empty or a
// creation fails.
bool forceDirectories(PlatformServices& platform, const std::string& folder);

}  // namespace setup
