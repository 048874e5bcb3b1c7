// The plug-in description file: reads and writes of its values through the
// platform's profile-string operations, each followed by its fixed pause.
//
// Knows the capacities and pauses of the sections; knows nothing of what the
// values mean.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform_services.h"

namespace setup {

inline constexpr char kSectionGeneral[] = "General";
inline constexpr char kSectionFiles[] = "Files";
inline constexpr char kSectionDelete[] = "Delete";
inline constexpr char kSectionDelFiles[] = "DelFiles";

// Read capacities, terminating zero included.
inline constexpr std::size_t kCapacityGeneral = 256;
inline constexpr std::size_t kCapacityFiles = 260;
inline constexpr std::size_t kCapacityDelete = 256;
// Removal records are read with room beyond the longest ANSI path, so that a
// record is never used cut short.
inline constexpr std::size_t kCapacityDelFiles = 1024;
// The longest path the ANSI file functions accept, terminating zero included.
inline constexpr std::size_t kMaxPath = 260;

// What a base name is followed by to name its description file.
inline constexpr char kDescriptionExtension[] = ".inf";

// The base names of what may be description files in the folder (ending with
// its delimiter), in the system's order: the entries a search for "*.inf"
// finds whose names end in ".inf" in any case. The search also finds longer
// extensions through their short names ("a.infx"); those are passed over.
// Whether each is a file (the file-exists rule) is the caller's to ask.
std::vector<std::string> descriptionNamesIn(PlatformServices& platform, const std::string& folder);

class DescriptionFile {
public:
    // The path is taken by reference and copied once here, for its many
    // callers (cmake/README-size.md).
    DescriptionFile(PlatformServices& platform, const std::string& path);

    const std::string& path() const { return path_; }

    // The value cut to capacity - 1 bytes, then trimmed; empty when the
    // section or key is missing. Pauses for the section's read pause.
    // An empty read of a file that another process holds against reading
    // is tried again while it is held (the in-use policy); when it stays
    // held, the read gives empty and readFailed() tells so from then on.
    // Sections and keys are taken as the zero-terminated texts the profile
    // functions take: most are constants, and a std::string parameter would
    // make a temporary at each of the many callers' sites.
    std::string readValue(const char* section, const char* key, std::size_t capacity);
    // The value of a list's key "index" (decimal), read as readValue reads.
    std::string readEntry(const char* section, unsigned index, std::size_t capacity);
    // A General key read like the others but without the pause, for the
    // optional keys that only the uninstall entry shows, so that they cost an
    // installation no time.
    std::string readGeneralWithoutPause(const char* key);
    // A list's key read like readEntry but without the pause, for the lists
    // of other plug-ins' copies, which are read whole in one pass.
    std::string readEntryWithoutPause(const char* section, unsigned index, std::size_t capacity);
    // Some read found the file held against reading for longer than the
    // in-use policy waits: what was read since may have been cut short.
    bool readFailed() const { return readFailed_; }
    // Sets key=value, adding the key or section when absent; pauses 500 ms.
    // False when the file could not be written (tried again while in use).
    bool writeValue(const char* section, const char* key, const std::string& value);
    // writeValue for a list's key "index".
    bool writeEntry(const char* section, unsigned index, const std::string& value);
    // Removes the key, every copy of it that a read would find; pauses
    // 500 ms. False when the file could not be written.
    bool deleteValue(const char* section, const char* key);
    // deleteValue for a list's key "index".
    bool deleteEntry(const char* section, unsigned index);

private:
    std::string readWithoutPause(const char* section, const char* key, std::size_t capacity);

    PlatformServices& platform_;
    std::string path_;
    bool readFailed_ = false;
};

}  // namespace setup
