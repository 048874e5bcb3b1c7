// Path, registry, lower-case, copy, search and environment behaviour that the
// real and the in-memory platform must share.
//
// Data only: each row is an input and what the PlatformServices operation
// must give. Two runners use the tables: the Windows one against the real
// functions under Wine (rows of the Japanese code page in the Japanese
// locale run), and the native one against the in-memory platform. The
// expected values were measured under Wine 8 in a 64-bit prefix; where Wine
// is known to differ from Windows the row says so, and the value stays what
// both layers must agree on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_services.h"

namespace setup::platform_cases {

// The ANSI code page a row needs; Any rows run in both.
enum class RowCodePage { Any, Western, Japanese };

// ---- fullPath (GetFullPathNameW, named in the ANSI code page) ----

// The current folder both runners set before the path rows.
inline constexpr char kCurrentFolder[] = "C:\\windows\\";

struct PathRow {
    RowCodePage codePage;
    std::string path;
    std::optional<std::string> expected;  // nothing: the call fails
    // What Wine gives where it differs from Windows.
    std::optional<std::string> underWine = std::nullopt;
};

inline const std::vector<PathRow>& pathRows() {
    static const std::vector<PathRow> rows = {
        {RowCodePage::Any, "C:\\a\\b", "C:\\a\\b"},
        {RowCodePage::Any, "", std::nullopt},
        // Trailing dots and blanks: all dropped from the last part; one
        // trailing dot dropped from an inner part.
        {RowCodePage::Any, "C:\\a\\b...", "C:\\a\\b"},
        {RowCodePage::Any, "C:\\a\\b. . ", "C:\\a\\b"},
        {RowCodePage::Any, "C:\\a\\b.\\c", "C:\\a\\b\\c"},
        {RowCodePage::Any, "C:\\a\\b..\\c", "C:\\a\\b.\\c"},
        {RowCodePage::Any, "C:\\a\\b. \\c", "C:\\a\\b. \\c"},
        {RowCodePage::Any, "C:\\a\\ b\\c", "C:\\a\\ b\\c"},
        // Windows keeps an inner part of three or more dots as a name; Wine
        // drops one dot of it like any other inner part's.
        {RowCodePage::Any, "C:\\a\\...\\c", "C:\\a\\...\\c", "C:\\a\\..\\c"},
        {RowCodePage::Any, "C:\\a\\...", "C:\\a\\"},
        {RowCodePage::Any, "C:\\a\\.", "C:\\a"},
        {RowCodePage::Any, "C:\\a\\.\\", "C:\\a\\"},
        {RowCodePage::Any, "C:\\a\\b\\", "C:\\a\\b\\"},
        // Device names, as Windows 10 and Wine give them (Windows 11 takes a
        // device name with an extension, or in a folder, for a file name).
        {RowCodePage::Any, "CON", "\\\\.\\CON"},
        {RowCodePage::Any, "nul.txt", "\\\\.\\nul"},
        {RowCodePage::Any, "C:\\a\\COM1", "\\\\.\\COM1"},
        {RowCodePage::Any, "C:\\a\\con.txt", "\\\\.\\con"},
        {RowCodePage::Any, "C:\\a\\console", "C:\\a\\console"},
        // Separators.
        {RowCodePage::Any, "C:/a/b", "C:\\a\\b"},
        {RowCodePage::Any, "C:\\a\\\\b", "C:\\a\\b"},
        {RowCodePage::Any, "C:\\\\a", "C:\\a"},
        // Roots, drive-relative forms, climbing above the root.
        {RowCodePage::Any, "C:\\", "C:\\"},
        {RowCodePage::Any, "C:", "C:\\windows\\"},
        {RowCodePage::Any, "C:x", "C:\\windows\\x"},
        {RowCodePage::Any, "c:x", "C:\\windows\\x"},
        {RowCodePage::Any, "D:x", "D:\\x"},
        {RowCodePage::Any, "x\\y", "C:\\windows\\x\\y"},
        {RowCodePage::Any, "\\x", "C:\\x"},
        {RowCodePage::Any, "C:\\..\\..", "C:\\"},
        {RowCodePage::Any, "C:\\a\\..\\..\\b", "C:\\b"},
        {RowCodePage::Any, "..\\..\\..\\x", "C:\\x"},
        // 0x95 0x5C is one character (表) in Shift_JIS, a bullet and a
        // backslash in 1252.
        {RowCodePage::Japanese, "C:\\x\\\x95\x5C.\\y", "C:\\x\\\x95\x5C\\y"},
        {RowCodePage::Western, "C:\\x\\\x95\x5C.\\y", "C:\\x\\\x95\\y"},
        {RowCodePage::Japanese, "C:/x/\x95\x5C/y", "C:\\x\\\x95\x5C\\y"},
        {RowCodePage::Western, "C:/x/\x95\x5C/y", "C:\\x\\\x95\\y"},
        {RowCodePage::Japanese, "C:\\x\\\x95\x5C\\..\\y", "C:\\x\\y"},
        {RowCodePage::Japanese, "C:\\x\\\x95\x5C", "C:\\x\\\x95\x5C"},
        // The ANSI call takes at most 260 characters and gives at most 259
        // (a double-byte character counts once): a longer path fails,
        // whatever it would come to.
        {RowCodePage::Any, "C:\\" + std::string(256, 'a'), "C:\\" + std::string(256, 'a')},
        {RowCodePage::Any, "C:\\" + std::string(257, 'a'), std::nullopt},
        {RowCodePage::Any, std::string(248, 'b'), "C:\\windows\\" + std::string(248, 'b')},
        {RowCodePage::Any, std::string(249, 'b'), std::nullopt},
        {RowCodePage::Any, "C:\\a\\..\\" + std::string(252, 'c'), "C:\\" + std::string(252, 'c')},
        {RowCodePage::Any, "C:\\a\\..\\" + std::string(253, 'c'), std::nullopt},
        {RowCodePage::Any, "C:\\" + std::string(300, 'a') + "\\..\\b", std::nullopt},
        {RowCodePage::Japanese, "C:\\" + std::string(255, 'a') + "\x82\xa0",
         "C:\\" + std::string(255, 'a') + "\x82\xa0"},
        {RowCodePage::Japanese, "C:\\" + std::string(256, 'a') + "\x82\xa0", std::nullopt},
        {RowCodePage::Western, "C:\\" + std::string(255, 'a') + "\x82\xa0", std::nullopt},
    };
    return rows;
}

// ---- readRegistryText (RegQueryValueExA into 256 bytes) ----
// No difference from Windows is known here.

inline constexpr std::uint32_t kTypeText = 1;        // REG_SZ
inline constexpr std::uint32_t kTypeExpandText = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kTypeBinary = 3;      // REG_BINARY
inline constexpr std::uint32_t kTypeNumber = 4;      // REG_DWORD

struct RegistryValueRow {
    const char* name;
    std::uint32_t type;
    // Stored exactly, with whatever zeros it holds; nothing: no such value.
    std::optional<std::string> bytes;
    std::optional<std::string> expected;
};

inline const std::vector<RegistryValueRow>& registryValueRows() {
    static const std::string a255(255, 'a');
    static const std::string b256(256, 'b');
    static const std::vector<RegistryValueRow> rows = {
        {"WithZero", kTypeText, std::string("C:\\Tavik\\uninst.exe") + '\0',
         "C:\\Tavik\\uninst.exe"},
        {"WithoutZero", kTypeText, std::string("C:\\Tavik\\uninst.exe"), "C:\\Tavik\\uninst.exe"},
        {"TwoZeros", kTypeText, std::string("abc\0\0", 5), "abc"},
        {"Empty", kTypeText, std::string(), ""},
        {"Expandable", kTypeExpandText, std::string("%ProgramFiles%\\Tavik") + '\0',
         "%ProgramFiles%\\Tavik"},
        {"Fills255AndZero", kTypeText, a255 + '\0', a255},
        {"Fills255NoZero", kTypeText, a255, a255},
        // Fills the buffer to its last byte, unterminated.
        {"Fills256NoZero", kTypeText, b256, b256},
        {"Fills256AndZero", kTypeText, b256 + '\0', std::nullopt},
        {"Longer300", kTypeText, std::string(300, 'c'), std::nullopt},
        {"Number", kTypeNumber, std::string("\x01\x00\x00\x00", 4), std::nullopt},
        {"Binary", kTypeBinary, std::string("abc"), std::nullopt},
        {"Missing", kTypeText, std::nullopt, std::nullopt},
    };
    return rows;
}

// ---- readRegistryText under HKEY_USERS\<SID> ----
// The hive of the account the process runs as (desktopOwner's accountSid)
// is the one HKEY_CURRENT_USER names; SIDs, like every key name, match
// without case. Another user's SID names another hive.

enum class HiveSid { Own, OwnInLowerCase, Other };

struct UserHiveRow {
    const char* what;
    HiveSid sid;
    bool found;  // the value written under HKEY_CURRENT_USER is read
};

inline constexpr char kOtherUserSid[] = "S-1-5-21-1-2-3-4";

// The SID of the row's form, made from the account's.
inline std::string sidOfRow(HiveSid form, const std::string& account) {
    if (form == HiveSid::Other) return kOtherUserSid;
    std::string sid = account;
    if (form == HiveSid::OwnInLowerCase) {
        for (char& c : sid) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return sid;
}

inline const std::vector<UserHiveRow>& userHiveRows() {
    static const std::vector<UserHiveRow> rows = {
        {"the process's own SID", HiveSid::Own, true},
        {"its SID in lower case", HiveSid::OwnInLowerCase, true},
        {"another user's SID", HiveSid::Other, false},
    };
    return rows;
}

// ---- Tavik's UninstallString as read (readRegistryValue, then
// uninstallStringOf with ExpandEnvironmentStringsA) ----
// The values of a 32-bit program on 64-bit Windows with Windows on C:.

struct UninstallStringRow {
    const char* name;
    RegistryView view;  // the view the value is read from
    std::uint32_t type;
    std::string bytes;  // stored with a terminating zero
    std::string expected;
};

inline const std::vector<UninstallStringRow>& uninstallStringRows() {
    static const std::vector<UninstallStringRow> rows = {
        {"REG_SZ stays literal", RegistryView::Bits64, kTypeText,
         "%ProgramFiles%\\Tavik\\uninst.exe", "%ProgramFiles%\\Tavik\\uninst.exe"},
        {"own view: the 32-bit Program Files", RegistryView::Default, kTypeExpandText,
         "%ProgramFiles%\\Tavik\\uninst.exe", "C:\\Program Files (x86)\\Tavik\\uninst.exe"},
        {"64-bit view: the 64-bit Program Files", RegistryView::Bits64, kTypeExpandText,
         "%ProgramFiles%\\Tavik\\uninst.exe", "C:\\Program Files\\Tavik\\uninst.exe"},
        {"quoted, with arguments", RegistryView::Bits64, kTypeExpandText,
         "\"%ProgramFiles%\\Tavik\\uninst.exe\" /S", "\"C:\\Program Files\\Tavik\\uninst.exe\" /S"},
        {"name in capitals", RegistryView::Bits64, kTypeExpandText, "%PROGRAMFILES%\\T\\u.exe",
         "C:\\Program Files\\T\\u.exe"},
        {"twice", RegistryView::Bits64, kTypeExpandText, "%ProgramFiles%\\a;%programfiles%\\b",
         "C:\\Program Files\\a;C:\\Program Files\\b"},
        {"ProgramFiles(x86) is another name", RegistryView::Bits64, kTypeExpandText,
         "%ProgramFiles(x86)%\\T\\u.exe", "C:\\Program Files (x86)\\T\\u.exe"},
        {"ProgramW6432 as written", RegistryView::Default, kTypeExpandText,
         "%ProgramW6432%\\T\\u.exe", "C:\\Program Files\\T\\u.exe"},
        {"another variable", RegistryView::Default, kTypeExpandText, "%SystemDrive%\\Tavik\\u.exe",
         "C:\\Tavik\\u.exe"},
        {"an unknown variable stays", RegistryView::Bits64, kTypeExpandText,
         "%TavikNoSuchVariable%\\u.exe", "%TavikNoSuchVariable%\\u.exe"},
        {"a lone percent stays", RegistryView::Default, kTypeExpandText, "C:\\100%\\u.exe",
         "C:\\100%\\u.exe"},
        {"empty", RegistryView::Bits64, kTypeExpandText, "", ""},
        {"C:\\ alone", RegistryView::Bits64, kTypeExpandText, "C:\\", "C:\\"},
        // 0x95 0x5C: one Shift_JIS character whose second byte is a backslash.
        {"a second byte that is a backslash", RegistryView::Default, kTypeExpandText,
         "%SystemDrive%\\\x95\x5C\\u.exe", "C:\\\x95\x5C\\u.exe"},
    };
    return rows;
}

// ---- lowerCase (CharLowerBuffA) ----

struct LowerCaseRow {
    RowCodePage codePage;
    std::string text;
    std::string expected;
};

inline const std::vector<LowerCaseRow>& lowerCaseRows() {
    static const std::vector<LowerCaseRow> rows = {
        {RowCodePage::Any, "", ""},
        {RowCodePage::Any, "AZ az @[`{ 09", "az az @[`{ 09"},
        {RowCodePage::Any, "C:\\PROGRAM FILES\\PlugIns", "c:\\program files\\plugins"},
        {RowCodePage::Western, "\xC0\xC9\xD6\xD7\xD8\xDE", "\xE0\xE9\xF6\xD7\xF8\xFE"},
        {RowCodePage::Western, "\xDF\xE0\xFF\xB5", "\xDF\xE0\xFF\xB5"},
        {RowCodePage::Western, "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},
        // Trail bytes in A-Z (ア = 0x83 0x41) and backslash stay.
        {RowCodePage::Japanese, "\x83\x41\x83\x5A", "\x83\x41\x83\x5A"},
        {RowCodePage::Japanese,
         "\x95\x5C"
         "AB",
         "\x95\x5C"
         "ab"},
        // Half-width katakana (single bytes 0xA1-0xDF) stay.
        {RowCodePage::Japanese, "\xC0\xC9\xD7\xDE", "\xC0\xC9\xD7\xDE"},
        // Full-width Latin capitals (Ａ = 0x82 0x60).
        {RowCodePage::Japanese, "\x82\x60\x82\x79", "\x82\x81\x82\x9A"},
        // Greek and Cyrillic capitals (Α, Ω; А, Ё, Я).
        {RowCodePage::Japanese, "\x83\x9F\x83\xB6", "\x83\xBF\x83\xD6"},
        {RowCodePage::Japanese, "\x84\x40\x84\x46\x84\x60", "\x84\x70\x84\x76\x84\x91"},
        // A lead byte without its trail byte at the end.
        {RowCodePage::Japanese, "A\x83", "a\x83"},
    };
    return rows;
}

// ---- copyFile (CopyFileA over an existing destination) ----

inline constexpr std::uint32_t kReadOnly = 0x01;
inline constexpr std::uint32_t kHidden = 0x02;
inline constexpr std::uint32_t kSystem = 0x04;
inline constexpr std::uint32_t kArchive = 0x20;

struct CopyOutcome {
    bool succeeds;
    // The destination's attributes after (its bytes are the source's exactly
    // when the copy succeeds).
    std::uint32_t attributesAfter;
};

struct CopyRow {
    const char* name;
    std::uint32_t sourceAttributes;
    // The destination's attributes before; nothing: no destination file.
    std::optional<std::uint32_t> destinationAttributes;
    CopyOutcome expected;
    // What Wine, run as root by the tests, gives where it differs from Windows.
    std::optional<CopyOutcome> underWine = std::nullopt;
};

inline const std::vector<CopyRow>& copyRows() {
    // Windows: the copy takes the source's attributes; CreateFile with
    // CREATE_ALWAYS refuses a read-only destination, and a hidden or system
    // one unless the attributes asked for (the source's) hold those bits.
    // Wine (8) gives a new file no hidden bit, keeps the old file's hidden and
    // system bits, and checks neither; as root it also writes read-only files.
    static const std::vector<CopyRow> rows = {
        {"new destination", kArchive, std::nullopt, {true, kArchive}},
        {"over a plain file", kArchive, kArchive, {true, kArchive}},
        {"read-only source", kArchive | kReadOnly, std::nullopt, {true, kArchive | kReadOnly}},
        {"hidden source",
         kArchive | kHidden,
         kArchive,
         {true, kArchive | kHidden},
         CopyOutcome{true, kArchive}},
        {"over a read-only file",
         kArchive,
         kArchive | kReadOnly,
         {false, kArchive | kReadOnly},
         CopyOutcome{true, kArchive | kReadOnly}},
        {"over a hidden file",
         kArchive,
         kArchive | kHidden,
         {false, kArchive | kHidden},
         CopyOutcome{true, kArchive | kHidden}},
        {"over a system file",
         kArchive,
         kArchive | kSystem,
         {false, kArchive | kSystem},
         CopyOutcome{true, kArchive | kSystem}},
        {"hidden over hidden", kArchive | kHidden, kArchive | kHidden, {true, kArchive | kHidden}},
    };
    return rows;
}

// ---- a folder link (attributes, findFile, removeFolder) ----

// The folders both runners make: kLinkFolder holds "target\" (with the file
// "f.txt" and the folder "inner\") and "link", a link to "target". Under Wine
// the link is a Unix symbolic link made before the tests run (Wine 8's
// CreateSymbolicLinkA makes none); the in-memory platform's is addLink's.
inline constexpr char kLinkFolder[] = "C:\\linkcases\\";

struct LinkRow {
    std::string path;                         // below kLinkFolder
    std::optional<std::uint32_t> attributes;  // nothing: missing
};

inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kReparsePoint = 0x400;

// removeFolder of the link (no trailing backslash): Windows removes the link
// and leaves its target; Wine refuses (rmdir of a symbolic link).
inline constexpr bool kRemoveFolderTakesTheLink = true;
inline constexpr bool kRemoveFolderTakesTheLinkUnderWine = false;

inline const std::vector<LinkRow>& linkRows() {
    // The link itself is a folder and a reparse point; named with a trailing
    // backslash, or passed through, it leads into its target.
    static const std::vector<LinkRow> rows = {
        {"link", kDirectory | kReparsePoint},
        {"link\\", kDirectory},
        {"link\\inner", kDirectory},
        {"link\\inner\\", kDirectory},
        {"link\\f.txt", kArchive},
        {"link\\missing", std::nullopt},
        {"target", kDirectory},
    };
    return rows;
}

// ---- texts the system hands over in UTF-16 that name no path ----
// An argument of a wide start (commandLine, GetCommandLineW) and a registry
// text written in its W form (readRegistryValue) as the code page holds
// them: every character it holds as it is, the others as "?", never a best
// fit (which would make "Zólw" of "Żółw" and a backslash of "＼" or "¥").

struct WideTextRow {
    RowCodePage codePage;
    std::string utf8;
    std::string named;
};

inline const std::vector<WideTextRow>& wideTextRows() {
    static const std::vector<WideTextRow> rows = {
        {RowCodePage::Any, "myplugin", "myplugin"},
        {RowCodePage::Western, "\xC5\xBB\xC3\xB3\xC5\x82w", "?\xF3?w"},
        {RowCodePage::Western,
         "..\xEF\xBC\xBC"
         "b",
         "..?b"},
        {RowCodePage::Western, "\xC2\xA5", "\xA5"},
        // In Shift_JIS the full-width backslash is a character of its own;
        // the yen sign is none.
        {RowCodePage::Japanese,
         "..\xEF\xBC\xBC"
         "b",
         "..\x81\x5F"
         "b"},
        {RowCodePage::Japanese,
         "b\xC2\xA5"
         "b",
         "b?b"},
        {RowCodePage::Japanese, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
        {RowCodePage::Japanese, "\xEA\xB9\x80\xEB\xAF\xBC", "??"},
    };
    return rows;
}

// ---- where a path leads (fileIdentity) ----

// A drive letter both runners map onto kLinkFolder's "target": under Wine a
// symbolic link in the prefix's dosdevices folder, made with the folder
// link; in memory mapDrive's.
inline constexpr char kMappedDrive[] = "Q:";

enum class SameIdentity { Same, Different, Unreadable };

// Two paths below kLinkFolder (or on kMappedDrive when they start with it),
// and what their identities tell.
struct IdentityRow {
    std::string one;
    std::string other;
    SameIdentity expected;
};

inline const std::vector<IdentityRow>& identityRows() {
    static const std::vector<IdentityRow> rows = {
        {"target", "link", SameIdentity::Same},
        {"target\\", "link\\", SameIdentity::Same},
        {"target\\inner", "link\\inner\\", SameIdentity::Same},
        {"TARGET\\.\\inner", "link\\..\\target\\inner", SameIdentity::Same},
        {"target", "target\\inner", SameIdentity::Different},
        {"link", "link\\inner", SameIdentity::Different},
        {"Q:\\", "target", SameIdentity::Same},
        {"Q:\\inner", "link\\inner", SameIdentity::Same},
        {"target\\f.txt", "Q:\\f.txt", SameIdentity::Same},
        {"target", "missing", SameIdentity::Unreadable},
    };
    return rows;
}

// What the platform's fileIdentity tells of the row's two paths.
inline SameIdentity identityTold(PlatformServices& platform, const IdentityRow& row) {
    const auto pathOf = [](const std::string& path) {
        return path.rfind(kMappedDrive, 0) == 0 ? path : kLinkFolder + path;
    };
    const auto one = platform.fileIdentity(pathOf(row.one));
    const auto other = platform.fileIdentity(pathOf(row.other));
    if (!one || !other) return SameIdentity::Unreadable;
    return *one == *other ? SameIdentity::Same : SameIdentity::Different;
}

// ---- a file held against reading (openForReading, readProfileString) ----

// The file both runners make below kLinkFolder, holding [G] k=v.
inline constexpr char kHeldFile[] = "held.ini";

struct HeldReadRow {
    const char* name;
    // The sharing another handle of the file allows (FILE_SHARE_* bits), or
    // nothing: no other handle. In memory a handle that shares no reading
    // is holdAgainstReading's.
    std::optional<std::uint32_t> holderShares;
    bool heldAgainstReading;  // the in-memory platform's model of the row
    bool opens;
    bool inUse;
    std::string read;  // what a profile read of G/k gives
};

inline constexpr std::uint32_t kShareRead = 0x1;
inline constexpr std::uint32_t kShareWrite = 0x2;

inline const std::vector<HeldReadRow>& heldReadRows() {
    static const std::vector<HeldReadRow> rows = {
        {"no other handle", std::nullopt, false, true, false, "v"},
        {"a handle sharing nothing", 0u, true, false, true, ""},
        {"a handle sharing reading and writing", kShareRead | kShareWrite, false, true, false, "v"},
    };
    return rows;
}

// ---- paths the ANSI code page cannot name ----

// How a path the system hands over reads in the ANSI code page.
enum class Naming {
    AsIs,        // every character has a form there (no best-fit letters)
    ShortName,   // some has none: the path's short (8.3) name
    NotNamable,  // not even a short name ("?" for each character lost)
};

// A folder of the name (UTF-8) under a scratch folder, and the entry asked
// for inside it ("." for the folder itself; a missing entry has no short
// name). named is how the folder's part of the result reads in the code
// page: under Wine 8, whose short names keep the letters an 8.3 name can
// hold, put "_" for the others, and end with "~" and three letters made
// from the whole name (Windows gives such as "_UKASZ~1" instead).
struct NamingRow {
    RowCodePage codePage;
    std::string folderUtf8;
    std::string entry;
    Naming naming;
    std::string named;
    std::string namedEntry;  // the entry's part of the result; empty for "."
};

inline const std::vector<NamingRow>& namingRows() {
    static const std::vector<NamingRow> rows = {
        {RowCodePage::Any, "plain", ".", Naming::AsIs, "plain", ""},
        {RowCodePage::Western, "Zo\xC3\xAB", ".", Naming::AsIs, "Zo\xEB", ""},
        // Best fit would give "Lukasz", another folder.
        {RowCodePage::Western, "\xC5\x81ukasz", ".", Naming::ShortName, "_UKA~INY", ""},
        {RowCodePage::Western, "\xC5\x81ukasz", "setup.exe", Naming::ShortName, "_UKA~INY",
         "setup.exe"},
        {RowCodePage::Western, "\xE5\xBC\xA0\xE4\xBC\x9F", ".", Naming::ShortName, "__~~~X5S", ""},
        {RowCodePage::Western, "\xC5\x81ukasz", "missing.inf", Naming::NotNamable, "?ukasz",
         "missing.inf"},
        {RowCodePage::Japanese, "\xEA\xB9\x80\xEB\xAF\xBC\xEC\x88\x98", ".", Naming::ShortName,
         "___~~QYM", ""},
        {RowCodePage::Japanese, "\xEA\xB9\x80\xEB\xAF\xBC\xEC\x88\x98", "missing.inf",
         Naming::NotNamable, "???", "missing.inf"},
        // In Shift_JIS: 日本, and 表, whose second byte is a backslash.
        {RowCodePage::Japanese, "\xE6\x97\xA5\xE6\x9C\xAC", ".", Naming::AsIs, "\x93\xFA\x96\x7B",
         ""},
        {RowCodePage::Japanese, "\xE8\xA1\xA8", "missing.inf", Naming::AsIs, "\x95\x5C",
         "missing.inf"},
        // ë has no Shift_JIS form.
        {RowCodePage::Japanese, "Zo\xC3\xAB", ".", Naming::ShortName, "ZO_~~ANK", ""},
    };
    return rows;
}

// ---- findNames (FindFirstFileA, FindNextFileA) ----

// What both runners place in an empty folder before the search rows: files,
// and a folder "sub" holding one.
inline const std::vector<std::string> kSearchFiles = {"a.dll", "b.DLL", "readme.txt", "sub\\c.dll"};

struct SearchRow {
    std::string pattern;             // below the folder
    std::vector<std::string> names;  // as found, sorted (the system's order is its own)
};

inline const std::vector<SearchRow>& searchRows() {
    static const std::vector<SearchRow> rows = {
        {"*.dll", {"a.dll", "b.DLL"}},
        {"*.DLL", {"a.dll", "b.DLL"}},
        {"?.dll", {"a.dll", "b.DLL"}},
        {"a.*", {"a.dll"}},
        {"README.TXT", {"readme.txt"}},
        {"sub", {"sub"}},
        {"sub\\*.dll", {"c.dll"}},
        {"sub\\*", {".", "..", "c.dll"}},
        {"*", {".", "..", "a.dll", "b.DLL", "readme.txt", "sub"}},
        {"missing*", {}},
        {"missing\\*", {}},
        {"", {}},
    };
    return rows;
}

// ---- expandEnvironment (ExpandEnvironmentStringsA into 2048 bytes) ----

// The variable both runners define before the rows.
inline constexpr char kVariableName[] = "TAVIK_CASES_VALUE";
inline constexpr char kVariableValue[] = "C:\\Value";

struct ExpandRow {
    std::string text;
    std::optional<std::string> expected;  // nothing: the call fails
};

inline const std::vector<ExpandRow>& expandRows() {
    static const std::vector<ExpandRow> rows = {
        {"%TAVIK_CASES_VALUE%", "C:\\Value"},
        {"%tavik_cases_value%\\x", "C:\\Value\\x"},
        {"a%TAVIK_CASES_VALUE%b%TAVIK_CASES_VALUE%", "aC:\\ValuebC:\\Value"},
        {"%TAVIK_CASES_UNDEFINED%\\x", "%TAVIK_CASES_UNDEFINED%\\x"},
        {"%TAVIK_CASES_VALUE", "%TAVIK_CASES_VALUE"},
        {"100%", "100%"},
        {"%%", "%%"},
        // Wine takes "%%" for a reference to no variable and goes on after it.
        {"%%TAVIK_CASES_VALUE%", "%%TAVIK_CASES_VALUE%"},
        {"", ""},
        // The result with its zero fills the buffer, or needs one byte more.
        {std::string(2047, 'x'), std::string(2047, 'x')},
        {std::string(2048, 'x'), std::nullopt},
        {std::string(2039, 'x') + "%TAVIK_CASES_VALUE%", std::string(2039, 'x') + "C:\\Value"},
        {std::string(2040, 'x') + "%TAVIK_CASES_VALUE%", std::nullopt},
    };
    return rows;
}

// ---- probeRegistryKey, writeRegistryTexts, deleteRegistryKey ----

// Below the runner's own key under HKEY_CURRENT_USER: the keys written, in
// order, each with the values of kWrittenValues.
inline const std::vector<std::string> kWrittenKeys = {"Made\\Deeper", "Made"};

struct WrittenValue {
    const char* name;
    const char* text;
    std::optional<std::uint32_t> number;
    std::uint32_t storedType;
    std::string storedBytes;  // as RegQueryValueExA gives them
};

inline const std::vector<WrittenValue>& writtenValues() {
    static const std::vector<WrittenValue> values = {
        {"Text", "abc", std::nullopt, kTypeText, std::string("abc\0", 4)},
        // The zero after a text is stored though the length leaves it out,
        // but an empty text is stored as no bytes.
        {"Empty", "", std::nullopt, kTypeText, ""},
        {"Number", "", 7u, kTypeNumber, std::string("\x07\0\0\0", 4)},
        {"Big", "", 0x01020304u, kTypeNumber, std::string("\x04\x03\x02\x01", 4)},
    };
    return values;
}

// Then, in order: a deletion (or none) below the runner's key, and what a
// probe of each key gives after it.
struct RegistryStep {
    std::optional<std::string> deleted;
    std::vector<std::pair<std::string, bool>> probes;  // key below the runner's, present
};

inline const std::vector<RegistryStep>& registrySteps() {
    static const std::vector<RegistryStep> steps = {
        {std::nullopt,
         {{"Made", true}, {"made\\DEEPER", true}, {"Absent", false}, {"Absent\\Deeper", false}}},
        // A key with a subkey stays.
        {"Made", {{"Made", true}, {"Made\\Deeper", true}}},
        {"Made\\Deeper", {{"Made", true}, {"Made\\Deeper", false}}},
        {"Made", {{"Made", false}}},
        {"Absent", {{"Absent", false}}},
    };
    return steps;
}

// Takes the steps on the platform below key and returns a line for every
// probe that does not give what its step says: empty when all do.
inline std::vector<std::string> registryStepsMissed(PlatformServices& platform,
                                                    const std::string& key) {
    std::vector<std::string> missed;
    for (const RegistryStep& step : registrySteps()) {
        if (step.deleted)
            platform.deleteRegistryKey(RegistryRoot::CurrentUser, key + *step.deleted);
        for (const auto& [probed, present] : step.probes) {
            const std::optional<bool> told =
                platform.probeRegistryKey(RegistryRoot::CurrentUser, key + probed);
            if (told != std::optional<bool>(present)) {
                missed.push_back("after deleting " + step.deleted.value_or("nothing") + ": " +
                                 probed + " is " +
                                 (!told   ? "unknown"
                                  : *told ? "present"
                                          : "absent"));
            }
        }
    }
    return missed;
}

}  // namespace setup::platform_cases
