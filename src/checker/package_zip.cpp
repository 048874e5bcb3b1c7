// The package's archive through zlib's minizip, and its SHA-256 through a
// maintained implementation (platform/archive_system.h): no archive format
// or hash is written here by hand. Names go into the archive as the package
// load gives them, UTF-8 with "/" between parts and the UTF-8 flag, so that
// Explorer's "Extract All" gives every name as the package folder has it,
// and the Linux build and setup-check.exe write the same members.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "checker/package_archive.h"
#include "checker/sha256.h"
#include "common/text_rules.h"
#include "memory/profile_format.h"
#include "platform/archive_system.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

// The file's last-write time as the package load saw it, as the archive's
// local DOS time (which starts in 1980).
zip_fileinfo entryTime(const FileTime& time) {
    zip_fileinfo info{};
    info.tmz_date.tm_sec = time.second;
    info.tmz_date.tm_min = time.minute;
    info.tmz_date.tm_hour = time.hour;
    info.tmz_date.tm_mday = time.day;
    info.tmz_date.tm_mon = time.month - 1;
    info.tmz_date.tm_year = static_cast<uInt>(std::max(time.year, 1980));
    return info;
}

// Adds one entry of the bytes; false when minizip refuses.
bool addEntry(zipFile zip, const std::string& name, const zip_fileinfo& info,
              const std::string& bytes) {
    // Bit 11 of the general purpose flags: the name is UTF-8.
    constexpr unsigned long kUtf8Name = 1ul << 11;
    if (zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                             nullptr, 0, 0, kUtf8Name) != ZIP_OK) {
        return false;
    }
    const bool written =
        bytes.empty() ||
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

std::optional<std::string> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

PackResult packPackage(const Package& package, const std::string& folder,
                       const std::string& archive) {
    PackResult result;
    const std::vector<std::size_t> files = filesToPack(package);
    if (files.empty() || asciiLowerCase(std::string(package.files.path(files[0]))) != "setup.exe") {
        result.problem = "no setup.exe beside " + package.baseName + ".inf: put it there first";
        return result;
    }
    // A UTF-16 file's lines are not lines of bytes: it goes in unchanged, and
    // only when it holds no records.
    std::string description = package.descriptionBytes;
    if (const auto utf16 = utf16ProfileText(description)) {
        std::u16string lower = *utf16;
        for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        if (lower.find(u"delfiles") != std::u16string::npos) {
            result.problem = package.baseName +
                             ".inf is UTF-16 text with removal records ([DelFiles]): delete "
                             "the section, or save the file in the ANSI code page, and pack "
                             "again";
            return result;
        }
    } else {
        description = withoutRemovalRecords(description);
    }

    const fs::path target = pathFromUtf8(archive);
    fs::path partial = target;
    partial += ".partial";
    const std::string partialName = archive + ".partial";
    zipFile zip = createZipFile(partial);
    if (!zip) {
        result.problem = "cannot write " + partialName;
        return result;
    }
    bool good = true;
    const std::string descriptionName = asciiLowerCase(package.baseName + ".inf");
    for (const std::size_t index : files) {
        std::string name(package.files.path(index));
        std::replace(name.begin(), name.end(), '\\', '/');
        const fs::path source = pathFromUtf8(folder) / pathFromUtf8(name);
        std::optional<std::string> bytes = asciiLowerCase(name) == descriptionName
                                               ? std::optional<std::string>(description)
                                               : readWhole(source);
        if (!bytes) {
            result.problem = "cannot read " + utf8Of(source);
            good = false;
            break;
        }
        if (!addEntry(zip, name, entryTime(package.files.time(index)), *bytes)) {
            result.problem = "cannot write " + name + " into " + partialName;
            good = false;
            break;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK && good) {
        result.problem = "cannot finish " + partialName;
        good = false;
    }
    std::error_code error;
    if (good) {
        fs::rename(partial, target, error);
        if (error) {
            result.problem = "cannot write " + archive + ": " + error.message();
            good = false;
        }
    }
    if (!good) {
        fs::remove(partial, error);
        return result;
    }
    const std::optional<std::string> written = readWhole(target);
    const std::optional<std::string> sum = written ? sha256Hex(*written) : std::nullopt;
    if (!sum) {
        result.problem = "cannot read back " + archive;
        return result;
    }
    result.written = true;
    result.fileCount = files.size();
    result.sha256 = *sum;
    return result;
}

}  // namespace setup
