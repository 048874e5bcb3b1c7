#include "checker/package.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <numeric>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#endif

#include "checker/code_page_text.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

// Seconds since 1970 as local time as Windows shows it; the default time
// when they have no local form.
FileTime localTime(std::time_t seconds) {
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

// What one look at an entry gives: its type without following a link, and
// of a regular file its size and last-write time.
struct EntryStatus {
    fs::file_type type = fs::file_type::none;
    std::uintmax_t size = 0;
    FileTime time{};
};

#ifdef _WIN32
// Sets error when the system cannot say what the entry is, or the size or
// time of a regular file.
EntryStatus statusOf(const fs::directory_entry& entry, std::error_code& error) {
    EntryStatus status;
    status.type = entry.symlink_status(error).type();
    if (error || status.type != fs::file_type::regular) return status;
    status.size = fs::file_size(entry.path(), error);
    if (error) return status;
    const fs::file_time_type written = fs::last_write_time(entry.path(), error);
    if (error) return status;
    status.time = localTime(std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written))));
    return status;
}
#else
// What an lstat of the entry gives, asked relative to its open folder: the
// system then walks no path for each file.
EntryStatus statusOf(const struct stat& info) {
    EntryStatus status;
    status.type = S_ISLNK(info.st_mode) ? fs::file_type::symlink
                  : S_ISDIR(info.st_mode) ? fs::file_type::directory
                  : S_ISREG(info.st_mode) ? fs::file_type::regular
                                          : fs::file_type::unknown;
    status.size = static_cast<std::uintmax_t>(info.st_size);
    // Whole seconds toward zero, as a time point's conversion to time_t takes them.
    std::time_t seconds = info.st_mtim.tv_sec;
    if (seconds < 0 && info.st_mtim.tv_nsec > 0) ++seconds;
    status.time = localTime(seconds);
    return status;
}
#endif

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

// The order of paths part by part, as paths compare: "/" before every other
// byte, the bytes unsigned.
bool beforeAsPath(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] == '/') return true;
        if (b[i] == '/') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

std::string withBackslashes(std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

// Gathers the regular files of folder and its subfolders into package.files
// (named below the package folder with "/" between parts: relative is
// folder's own name there, with "/" after it, or empty for the package
// folder), the links into package.links; an entry that cannot be looked at,
// or a subfolder that cannot be listed (what was listed of it is kept), goes
// into package.unreadable and the scan goes on with the rest. Links are never
// followed (a link to a folder is not entered either): they may lead out of
// the package. Returns what kept folder itself from being listed.
#ifdef _WIN32
std::error_code scanFolder(const fs::path& folder, const std::string& relative, Package& package) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = relative + genericUtf8Of(it->path().filename());
        std::error_code statusError;
        const EntryStatus status = statusOf(*it, statusError);
        if (statusError) {
            package.unreadable.push_back({withBackslashes(name), statusError.message()});
        } else if (status.type == fs::file_type::symlink) {
            package.links.push_back(withBackslashes(name));
        } else if (status.type == fs::file_type::directory) {
            if (const std::error_code inner = scanFolder(it->path(), name + "/", package))
                package.unreadable.push_back({withBackslashes(name), inner.message()});
        } else if (status.type == fs::file_type::regular) {
            package.files.add(name, status.size, status.time);
        }
    }
    return error;
}
#else
// The folder is open as folderFd (closed here); its path as the user named
// the package folder is prefixLength bytes longer than relative. An entry
// whose path would be longer than the system takes in one call stays
// unreadable, as when each was looked at by its path.
std::error_code scanFolder(int folderFd, const std::string& relative, std::size_t prefixLength,
                           Package& package) {
    const auto lastError = [] { return std::error_code(errno, std::generic_category()); };
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        const std::error_code error = lastError();
        ::close(folderFd);
        return error;
    }
    std::error_code error;
    std::string name = relative;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) error = lastError();
            break;
        }
        const char* leaf = entry->d_name;
        if (std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0) continue;
        name.resize(relative.size());
        name += leaf;
        const bool pathTooLong = prefixLength + name.size() >= PATH_MAX;
        struct stat info {};
        if (pathTooLong || ::fstatat(::dirfd(dir), leaf, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            package.unreadable.push_back(
                {withBackslashes(name),
                 (pathTooLong ? std::error_code(ENAMETOOLONG, std::generic_category())
                              : lastError())
                     .message()});
            continue;
        }
        const EntryStatus status = statusOf(info);
        if (status.type == fs::file_type::symlink) {
            package.links.push_back(withBackslashes(name));
        } else if (status.type == fs::file_type::directory) {
            const int inner =
                ::openat(::dirfd(dir), leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const std::error_code innerError =
                inner < 0 ? lastError() : scanFolder(inner, name + "/", prefixLength, package);
            if (innerError)
                package.unreadable.push_back({withBackslashes(name), innerError.message()});
        } else if (status.type == fs::file_type::regular) {
            // A file no one may read is unreadable for the copy too, even
            // where this process could read it (as root).
            if ((info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0 ||
                ::faccessat(::dirfd(dir), leaf, R_OK, AT_EACCESS) != 0) {
                package.unreadable.push_back(
                    {withBackslashes(name),
                     std::error_code(EACCES, std::generic_category()).message()});
                continue;
            }
            package.files.add(name, status.size, status.time);
        }
    }
    ::closedir(dir);
    return error;
}
#endif

// What the entry named in folder is, when it is no file the package's
// description could be read from ("a folder", "a link to a device", ...);
// empty for a readable regular file or a name that is not there.
std::string whatIsNoFile(const std::string& folder, const std::string& name,
                         const Package& package) {
    for (const UnreadEntry& entry : package.unreadable) {
        if (entry.path == name) return "a file that cannot be read (" + entry.reason + ")";
    }
    std::error_code error;
    const fs::path path = pathFromUtf8(folder) / pathFromUtf8(name);
    const fs::file_status own = fs::symlink_status(path, error);
    if (error) return std::string();
    auto kindOf = [](fs::file_type type) -> std::string {
        switch (type) {
            case fs::file_type::directory:
                return "a folder";
            case fs::file_type::fifo:
                return "a named pipe (FIFO)";
            case fs::file_type::block:
            case fs::file_type::character:
                return "a device";
            case fs::file_type::socket:
                return "a socket";
            default:
                return "no regular file";
        }
    };
    if (own.type() == fs::file_type::symlink) {
        // The link itself is a finding (file-link): it is never followed.
        const fs::file_status target = fs::status(path, error);
        std::string leads;
        if (error == std::errc::too_many_symbolic_link_levels) {
            leads = "a link that leads round in a loop";
        } else if (error || !fs::exists(target)) {
            leads = "a link to nothing";
        } else if (target.type() == fs::file_type::regular) {
            leads = "a link to a file";
        } else {
            leads = "a link to " + kindOf(target.type());
        }
        return leads + " (file-link: setup-check follows no link; ship the file itself)";
    }
    if (own.type() == fs::file_type::regular) return std::string();
    return kindOf(own.type());
}

bool isDescriptionName(const fs::path& path) {
    std::string extension = genericUtf8Of(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".inf";
}

// Appends the name as Windows lists it to ANSI programs: each character
// with a form in the code page as that form, every other character (or
// byte that starts none in UTF-8) as "?".
void appendAsListed(std::string_view name, CodePage codePage, std::string& out) {
    const std::string text(name);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        const std::optional<std::string> form = fromUtf8(text.substr(i, length), codePage);
        out += form ? *form : "?";
        i += length;
    }
}

// The file opened in binary for reading, or for writing it anew; null when
// the system refuses. By the path's wide form on Windows.
std::FILE* openFile(const fs::path& path, bool writing) {
#ifdef _WIN32
    return _wfopen(path.c_str(), writing ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), writing ? "wb" : "rb");
#endif
}

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string genericUtf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* file = openFile(path, true);
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// No stream: a read error there (a folder opened as a file) would end the
// program by an exception.
bool readWholeFile(const std::filesystem::path& path, std::string& contents) {
    std::FILE* file = openFile(path, false);
    if (!file) return false;
    contents.clear();
    // Room for the whole file at once where its size is known: a text
    // grown by doubling would hold up to twice its size.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) contents.reserve(static_cast<std::size_t>(size));
        std::rewind(file);
    }
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        contents.append(buffer, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

PackageFiles::PackageFiles(std::initializer_list<PackageFile> files) {
    for (const PackageFile& file : files) push_back(file);
}

void PackageFiles::push_back(const PackageFile& file) {
    if (!file.contents.empty()) contents_.emplace_back(entries_.size(), file.contents);
    add(file.path, file.size, file.time);
}

void PackageFiles::add(std::string_view path, std::uintmax_t size, const FileTime& time) {
    dropAnsiNames();
    paths_ += path;
    Entry entry;
    entry.pathEnd = paths_.size();
    entry.size = size;
    const auto fitsByte = [](unsigned part) { return part <= 0xFF; };
    if (time.year >= std::numeric_limits<std::int16_t>::min() &&
        time.year <= std::numeric_limits<std::int16_t>::max() && fitsByte(time.month) &&
        fitsByte(time.day) && fitsByte(time.hour) && fitsByte(time.minute) &&
        fitsByte(time.second)) {
        entry.year = static_cast<std::int16_t>(time.year);
        entry.month = static_cast<std::uint8_t>(time.month);
        entry.day = static_cast<std::uint8_t>(time.day);
        entry.hour = static_cast<std::uint8_t>(time.hour);
        entry.minute = static_cast<std::uint8_t>(time.minute);
        entry.second = static_cast<std::uint8_t>(time.second);
    } else {
        entry.rareTime = true;
        rareTimes_.emplace_back(entries_.size(), time);
    }
    entries_.push_back(entry);
}

FileTime PackageFiles::time(std::size_t i) const {
    const Entry& entry = entries_[i];
    if (entry.rareTime) {
        return std::lower_bound(rareTimes_.begin(), rareTimes_.end(), i,
                                [](const std::pair<std::size_t, FileTime>& rare, std::size_t at) {
                                    return rare.first < at;
                                })
            ->second;
    }
    return {entry.year, entry.month, entry.day, entry.hour, entry.minute, entry.second};
}

std::string_view PackageFiles::path(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : entries_[i - 1].pathEnd;
    return std::string_view(paths_).substr(begin, entries_[i].pathEnd - begin);
}

// The first of contents_ at or after the index.
template <typename Contents>
auto PackageFiles::contentsFrom(Contents& contents, std::size_t i) {
    return std::lower_bound(contents.begin(), contents.end(), i,
                            [](const std::pair<std::size_t, SharedBytes>& entry, std::size_t at) {
                                return entry.first < at;
                            });
}

const SharedBytes& PackageFiles::contents(std::size_t i) const {
    static const SharedBytes none;
    const auto found = contentsFrom(contents_, i);
    return found != contents_.end() && found->first == i ? found->second : none;
}

const PackageFile PackageFiles::operator[](std::size_t i) const {
    return {std::string(path(i)), contents(i), entries_[i].size, time(i)};
}

void PackageFiles::dropAnsiNames() {
    if (!ansiNamesMade_) return;
    ansiNames_ = std::vector<AnsiNames>();
    ansiText_ = std::string();
    ansiNamesMade_ = false;
}

std::optional<std::string_view> PackageFiles::ansiNameOf(std::size_t i, CodePage codePage) const {
    if (!ansiNamesMade_) {
        for (std::size_t at = 0; at < entries_.size(); ++at) {
            if (!hasNonAscii(path(at))) continue;
            const std::string text(path(at));
            const std::optional<std::string> western = ansiName(text, CodePage::Western);
            const std::optional<std::string> japanese = ansiName(text, CodePage::Japanese);
            if (western) ansiText_ += *western;
            if (japanese) ansiText_ += *japanese;
            AnsiNames names;
            names.index = at;
            names.end = ansiText_.size();
            names.westernSize = static_cast<std::uint32_t>(western ? western->size() : 0);
            names.western = western.has_value();
            names.japanese = japanese.has_value();
            ansiNames_.push_back(names);
        }
        ansiNames_.shrink_to_fit();
        ansiText_.shrink_to_fit();
        ansiNamesMade_ = true;
    }
    const auto found =
        std::lower_bound(ansiNames_.begin(), ansiNames_.end(), i,
                         [](const AnsiNames& names, std::size_t at) { return names.index < at; });
    if (found == ansiNames_.end() || found->index != i) return path(i);
    const std::size_t begin = found == ansiNames_.begin() ? 0 : std::prev(found)->end;
    const std::string_view names = std::string_view(ansiText_).substr(begin, found->end - begin);
    if (codePage == CodePage::Japanese) {
        return found->japanese ? std::optional<std::string_view>(names.substr(found->westernSize))
                               : std::nullopt;
    }
    return found->western ? std::optional<std::string_view>(names.substr(0, found->westernSize))
                          : std::nullopt;
}

bool PackageFiles::appendAnsiName(std::size_t i, CodePage codePage, std::string& out,
                                  bool keep) const {
    if (!keep && !ansiNamesMade_) {
        // An ASCII path is its own name in every code page.
        if (!hasNonAscii(path(i))) {
            out += path(i);
            return true;
        }
        const std::optional<std::string> name = ansiName(std::string(path(i)), codePage);
        if (name) out += *name;
        return name.has_value();
    }
    const std::optional<std::string_view> name = ansiNameOf(i, codePage);
    if (!name) return false;
    out += *name;
    return true;
}

bool PackageFiles::hasAnsiName(std::size_t i, CodePage codePage) const {
    return ansiNameOf(i, codePage).has_value();
}

void PackageFiles::setContents(std::size_t i, SharedBytes contents) {
    const auto found = contentsFrom(contents_, i);
    if (found != contents_.end() && found->first == i) {
        found->second = std::move(contents);
    } else {
        contents_.insert(found, {i, std::move(contents)});
    }
}

void PackageFiles::sort(bool (*before)(std::string_view, std::string_view)) {
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(path(a), path(b)); });
    // Made anew in that order: a path's place follows from the ones before it.
    PackageFiles sorted;
    sorted.paths_.reserve(paths_.size());
    sorted.entries_.reserve(entries_.size());
    for (const std::size_t i : order) sorted.add(path(i), entries_[i].size, time(i));
    std::vector<std::size_t> placeOf(order.size());
    for (std::size_t at = 0; at < order.size(); ++at) placeOf[order[at]] = at;
    for (auto& [index, bytes] : contents_) sorted.contents_.emplace_back(placeOf[index], bytes);
    std::sort(sorted.contents_.begin(), sorted.contents_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    *this = std::move(sorted);
}

void PackageFiles::replaceInPaths(char from, char to) {
    dropAnsiNames();
    std::replace(paths_.begin(), paths_.end(), from, to);
}

void PackageFiles::shrink_to_fit() {
    paths_.shrink_to_fit();
    entries_.shrink_to_fit();
    rareTimes_.shrink_to_fit();
    contents_.shrink_to_fit();
}

PackageLoad loadPackageFolder(const std::string& folder, const std::string& baseName) {
    PackageLoad load;
    std::error_code error;
    // The system takes a name only up to a NUL byte: it would look at
    // another folder.
    if (folder.find('\0') != std::string::npos) {
        load.problem = "the folder name holds a NUL byte, which no name can hold: " + folder;
        return load;
    }
    const fs::path root = pathFromUtf8(folder);
    if (!fs::is_directory(root, error)) {
        load.problem = "no such folder: " + folder;
        return load;
    }
    Package package;
    std::vector<std::string> descriptions;
#ifdef _WIN32
    const std::error_code listing = scanFolder(root, "", package);
#else
    // Paths below it as a look by path would have formed them: the folder,
    // a "/" unless it ends with one, the relative path.
    const std::size_t prefixLength = folder.size() + (folder.back() == '/' ? 0 : 1);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::error_code listing = folderFd < 0 ? std::error_code(errno, std::generic_category())
                                                 : scanFolder(folderFd, "", prefixLength, package);
#endif
    if (listing) {
        load.problem = "cannot read the folder " + folder + ": " + listing.message();
        return load;
    }
    std::sort(package.links.begin(), package.links.end());
    package.files.sort(beforeAsPath);
    package.files.replaceInPaths('/', '\\');
    package.files.shrink_to_fit();
    for (std::size_t i = 0; i < package.files.size(); ++i) {
        const std::string_view path = package.files.path(i);
        if (path.find('\\') == std::string_view::npos) {
            const fs::path name = pathFromUtf8(path);
            if (isDescriptionName(name)) descriptions.push_back(genericUtf8Of(name.stem()));
        }
    }
    std::sort(package.unreadable.begin(), package.unreadable.end(),
              [](const UnreadEntry& a, const UnreadEntry& b) { return a.path < b.path; });
    // The .inf entries that are no readable file, to say what they are.
    std::vector<std::pair<std::string, std::string>> notFiles;
    auto gatherNotFiles = [&] {
        std::error_code listError;
        for (fs::directory_iterator it(folder, listError), end; !listError && it != end;
             it.increment(listError)) {
            const std::string name = genericUtf8Of(it->path().filename());
            if (!isDescriptionName(it->path().filename())) continue;
            if (baseName.empty() || asciiLower(name) == asciiLower(baseName + ".inf")) {
                std::string what = whatIsNoFile(folder, name, package);
                if (!what.empty()) notFiles.emplace_back(name, std::move(what));
            }
        }
        std::sort(notFiles.begin(), notFiles.end());
    };
    if (baseName.empty()) {
        if (descriptions.empty()) gatherNotFiles();
        if (descriptions.empty() && notFiles.size() == 1) {
            load.problem = notFiles.front().first + " in " + folder + " is " +
                           notFiles.front().second + ", not a description file to read";
            return load;
        }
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
    // As Windows finds the file: MyPlugin.INF for myplugin.
    const std::string wanted = asciiLower(descriptionName);
    std::size_t description = 0;
    while (description < package.files.size() &&
           !(package.files.path(description).size() == wanted.size() &&
             asciiLower(std::string(package.files.path(description))) == wanted)) {
        ++description;
    }
    if (description == package.files.size()) {
        gatherNotFiles();
        if (!notFiles.empty()) {
            load.problem = notFiles.front().first + " in " + folder + " is " +
                           notFiles.front().second + ", not a description file to read";
            return load;
        }
        load.problem = "no file " + descriptionName + " in " + folder;
        load.candidates = descriptions;
        return load;
    }
    // The only file read: an unreadable other file cannot stop the check.
    std::string bytes;
    const std::string_view descriptionPath = package.files.path(description);
    if (!readWholeFile(root / pathFromUtf8(descriptionPath), bytes)) {
        load.problem = "cannot read " + descriptionName + " in " + folder;
        return load;
    }
    package.files.setContents(description, std::move(bytes));
    package.descriptionBytes = package.files.contents(description);
    load.package = std::move(package);
    return load;
}

std::optional<std::string> ansiName(const std::string& path, CodePage codePage) {
    if (!hasNonAscii(path)) return path;
    if (!isNonAsciiUtf8(path)) return std::nullopt;
    return fromUtf8(path, codePage);
}

std::string listedName(const std::string& path, CodePage codePage) {
    if (std::optional<std::string> name = ansiName(path, codePage)) return std::move(*name);
    std::string listed;
    appendAsListed(path, codePage, listed);
    return listed;
}

void placePackage(MemoryPlatform& platform, const Package& package, CodePage codePage,
                  const std::string& sourceFolder, bool keepNames) {
    platform.addFolder(sourceFolder);
    // One text for every file's path, the folder kept at its start: no new
    // text per file.
    std::string path = sourceFolder;
    const PackageFiles& files = package.files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        path.resize(sourceFolder.size());
        // A name with no ANSI form is there as the ANSI functions list it,
        // "?" for each character without a form, which no entry can name:
        // its own bytes could be an entry's (a Shift_JIS name that is no
        // UTF-8 on disk).
        if (!files.appendAnsiName(i, codePage, path, keepNames)) {
            appendAsListed(files.path(i), codePage, path);
        }
        const SharedBytes& contents = files.contents(i);
        platform.addFile(path, contents, files.time(i));
        // Files placed without their bytes still weigh what they do on disk.
        if (contents.empty() && files.fileSize(i) > 0) {
            platform.setFileSize(path, files.fileSize(i));
        }
    }
}

}  // namespace setup
