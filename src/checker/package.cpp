#include "checker/package.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "checker/code_page_text.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

// A path's name as UTF-8 bytes: on Linux the bytes as stored, on Windows
// the names' UTF-16 converted, never the ANSI form (which may lose
// characters).
std::string utf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

bool readWhole(const fs::path& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The file's last-write time in local time; the default time when it has no
// local form. Sets error when the system cannot give the time.
FileTime localWriteTime(const fs::path& path, std::error_code& error) {
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error) return FileTime{};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written)));
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &seconds) != 0) return FileTime{};
#else
    if (!localtime_r(&seconds, &local)) return FileTime{};
#endif
    return FileTime{local.tm_year + 1900,
                    static_cast<unsigned>(local.tm_mon + 1),
                    static_cast<unsigned>(local.tm_mday),
                    static_cast<unsigned>(local.tm_hour),
                    static_cast<unsigned>(local.tm_min),
                    static_cast<unsigned>(local.tm_sec)};
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

// The path below the package folder, with backslashes.
std::string relativeName(const fs::path& path, const fs::path& folder) {
    // The iterator gives paths under the folder as named: no need to ask the
    // disk (fs::relative resolves links, a system call per part).
    std::string relative = utf8(path.lexically_relative(folder));
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

// Gathers the regular files of folder and its subfolders into found, the
// links into package.links; an entry that cannot be looked at, or a
// subfolder that cannot be listed (what was listed of it is kept), goes into
// package.unreadable and the scan goes on with the rest. Links are never
// followed (a link to a folder is not entered either): they may lead out of
// the package. Returns what kept folder itself from being listed.
std::error_code scanFolder(const fs::path& root, const fs::path& folder, Package& package,
                           std::vector<fs::path>& found) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError) {
            package.unreadable.push_back({relativeName(it->path(), root), statusError.message()});
        } else if (fs::is_symlink(status)) {
            package.links.push_back(relativeName(it->path(), root));
        } else if (fs::is_directory(status)) {
            if (const std::error_code inner = scanFolder(root, it->path(), package, found))
                package.unreadable.push_back({relativeName(it->path(), root), inner.message()});
        } else if (fs::is_regular_file(status)) {
            found.push_back(it->path());
        }
    }
    return error;
}

bool isDescriptionName(const fs::path& path) {
    std::string extension = utf8(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".inf";
}

}  // namespace

PackageLoad loadPackageFolder(const std::string& folder, const std::string& baseName) {
    PackageLoad load;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        load.problem = "no such folder: " + folder;
        return load;
    }
    Package package;
    std::vector<std::string> descriptions;
    std::vector<fs::path> found;
    if (const std::error_code listing = scanFolder(folder, folder, package, found)) {
        load.problem = "cannot read the folder " + folder + ": " + listing.message();
        return load;
    }
    std::sort(package.links.begin(), package.links.end());
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
        PackageFile file;
        file.path = relativeName(path, folder);
        std::error_code readError;
        file.size = fs::file_size(path, readError);
        if (!readError) file.time = localWriteTime(path, readError);
        // Listed, but its size or time cannot be had: left out like a file
        // that is not there, and named.
        if (readError) {
            package.unreadable.push_back({file.path, readError.message()});
            continue;
        }
        if (file.path.find('\\') == std::string::npos && isDescriptionName(path)) {
            descriptions.push_back(utf8(path.stem()));
        }
        package.files.push_back(std::move(file));
    }
    std::sort(package.unreadable.begin(), package.unreadable.end(),
              [](const UnreadEntry& a, const UnreadEntry& b) { return a.path < b.path; });
    if (baseName.empty()) {
        if (descriptions.size() != 1) {
            load.problem = descriptions.empty()
                               ? "no .inf file in " + folder
                               : "more than one .inf file in " + folder + "; name the one to check";
            load.candidates = descriptions;
            return load;
        }
        package.baseName = descriptions.front();
    } else {
        package.baseName = baseName;
    }
    const std::string descriptionName = package.baseName + ".inf";
    const auto description =
        std::find_if(package.files.begin(), package.files.end(),
                     // As Windows finds the file: MyPlugin.INF for myplugin.
                     [&](const PackageFile& file) {
                         return asciiLower(file.path) == asciiLower(descriptionName);
                     });
    if (description == package.files.end()) {
        load.problem = "no file " + descriptionName + " in " + folder;
        load.candidates = descriptions;
        return load;
    }
    // The only file read: an unreadable other file cannot stop the check.
    std::string bytes;
    if (!readWhole(fs::path(folder) / fs::u8path(description->path), bytes)) {
        load.problem = "cannot read " + descriptionName + " in " + folder;
        return load;
    }
    description->contents = std::move(bytes);
    package.descriptionBytes = description->contents;
    load.package = std::move(package);
    return load;
}

std::optional<std::string> ansiName(const std::string& path, CodePage codePage) {
    if (!hasNonAscii(path)) return path;
    if (!isNonAsciiUtf8(path)) return std::nullopt;
    return fromUtf8(path, codePage);
}

void placePackage(MemoryPlatform& platform, const Package& package, CodePage codePage,
                  const std::string& sourceFolder) {
    platform.addFolder(sourceFolder);
    for (const PackageFile& file : package.files) {
        // A name with no ANSI form keeps its bytes: such a file is there, but
        // no entry written in the code page names it.
        const std::string name = ansiName(file.path, codePage).value_or(file.path);
        platform.addFile(sourceFolder + name, file.contents, file.time);
        // Files placed without their bytes still weigh what they do on disk.
        if (file.contents.empty() && file.size > 0) {
            platform.setFileSize(sourceFolder + name,
                                 static_cast<std::uint32_t>(std::min<std::uintmax_t>(
                                     file.size, std::numeric_limits<std::uint32_t>::max())));
        }
    }
}

}  // namespace setup
