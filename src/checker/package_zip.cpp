// The package's archive through zlib's minizip, and its SHA-256 through
// OpenSSL: no archive format or hash is written here by hand. Names go into
// the archive with "/" between parts and the UTF-8 flag, so that Explorer's
// "Extract All" gives every name as the package folder has it.
#include <minizip/zip.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "checker/package_archive.h"
#include "common/text_rules.h"
#include "platform/profile_format.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::optional<std::string> sha256Of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return std::nullopt;
    }
    char buffer[1 << 16];
    bool good = true;
    while (good && in) {
        in.read(buffer, sizeof buffer);
        good = EVP_DigestUpdate(context, buffer, static_cast<std::size_t>(in.gcount())) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    good = good && !in.bad() && EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    if (!good) return std::nullopt;
    return hexOf(digest, length);
}

// The file's last-write time as the archive's local DOS time.
zip_fileinfo entryTime(const fs::path& file) {
    zip_fileinfo info{};
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    std::time_t seconds = std::time(nullptr);
    if (!error) {
        seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(std::max(local.tm_year + 1900, 1980));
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

    const fs::path target(archive);
    fs::path partial = target;
    partial += ".partial";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        result.problem = "cannot write " + partial.string();
        return result;
    }
    bool good = true;
    const std::string descriptionName = asciiLowerCase(package.baseName + ".inf");
    for (const std::size_t index : files) {
        std::string name(package.files.path(index));
        std::replace(name.begin(), name.end(), '\\', '/');
        const fs::path source = fs::path(folder) / name;
        std::optional<std::string> bytes = asciiLowerCase(name) == descriptionName
                                               ? std::optional<std::string>(description)
                                               : readWhole(source);
        if (!bytes) {
            result.problem = "cannot read " + source.string();
            good = false;
            break;
        }
        if (!addEntry(zip, name, entryTime(source), *bytes)) {
            result.problem = "cannot write " + name + " into " + partial.string();
            good = false;
            break;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK && good) {
        result.problem = "cannot finish " + partial.string();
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
    const std::optional<std::string> sum = sha256Of(target);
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
