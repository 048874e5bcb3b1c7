// Profile-string behaviour that the real and the in-memory platform must share.
//
// Data only: each case is the bytes a description file starts with and the
// readProfileString / writeProfileString / deleteProfileKey calls made on it,
// in order, with what each must give. Two runners use the table: the Windows
// one against the real functions under Wine, and the native one against the
// in-memory platform. The expected values were measured under Wine 8.
//
// What the table does not fix: the bytes of a file after a write (Wine, for
// instance, rewrites the whole file with CRLF line ends and trims written
// values); only what reads back counts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace setup::profile_cases {

enum class StepKind { Read, Write, DeleteKey };

// One call on the case's file.
struct ProfileStep {
    StepKind kind = StepKind::Read;
    std::string section;
    std::string key;
    // Read: the value expected. Write: the value written. DeleteKey: unused.
    std::string value;
    // Read: the buffer size passed (the value is cut to capacity - 1 bytes).
    std::size_t capacity = 0;
    // Write and DeleteKey: the result expected.
    bool succeeds = true;
};

struct ProfileCase {
    const char* name = "";
    // The file's bytes before the first step; nothing when the file does not exist.
    std::optional<std::string> initialBytes;
    // The file refuses every write and deletion while its steps run (a
    // read-only medium); reads still see its bytes. Under Wine the runner holds
    // the file open with share mode FILE_SHARE_READ; a file that only lacks
    // write permission would not do, as the tests run as root.
    bool unwritable = false;
    std::vector<ProfileStep> steps;
};

inline ProfileStep readKey(std::string section, std::string key, std::size_t capacity,
                           std::string expected) {
    return {StepKind::Read,      std::move(section), std::move(key),
            std::move(expected), capacity,           true};
}

inline ProfileStep writeKey(std::string section, std::string key, std::string value,
                            bool succeeds) {
    return {StepKind::Write, std::move(section), std::move(key), std::move(value), 0, succeeds};
}

inline ProfileStep deleteKey(std::string section, std::string key, bool succeeds) {
    return {StepKind::DeleteKey, std::move(section), std::move(key), "", 0, succeeds};
}

// "0123456789" repeated: a cut shows where it happened.
inline std::string digitRun(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

// The text as a UTF-16 LE file with its byte-order mark (ASCII text only).
inline std::string utf16File(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

inline const std::vector<ProfileCase>& profileCases() {
    static const std::vector<ProfileCase> cases = {
        {"section names match without regard to case",
         "[files]\r\n0=a.dll\r\n1=sub\\b.dll\r\n",
         false,
         {readKey("Files", "0", 260, "a.dll"), readKey("FILES", "1", 260, "sub\\b.dll"),
          readKey("files", "1", 260, "sub\\b.dll")}},

        {"key names match without regard to case",
         "[General]\r\nNAME=Plug\r\nuninstallkey=PlugKey\r\n",
         false,
         {readKey("General", "Name", 256, "Plug"),
          readKey("General", "UninstallKey", 256, "PlugKey"),
          readKey("General", "name", 256, "Plug")}},

        {"blanks and tabs around keys and values are dropped, inner ones kept",
         "[General]\r\nName = \t Plug In \t \r\n\tReadme\t=\treadme.txt\t\r\n  Key One  =  v1\r\n",
         false,
         {readKey("General", "Name", 256, "Plug In"),
          readKey("General", "Readme", 256, "readme.txt"),
          readKey("General", "Key One", 256, "v1")}},

        {"a value in matching quotes loses them, an unmatched quote stays",
         "[General]\r\nA=\"quoted\"\r\nB=  \"a b\"  \r\nC=\" in \"\r\nD='single'\r\nE=\"open\r\n"
         "F=close\"\r\nG=\"\"\r\n",
         false,
         {readKey("General", "A", 256, "quoted"), readKey("General", "B", 256, "a b"),
          readKey("General", "C", 256, " in "), readKey("General", "D", 256, "single"),
          readKey("General", "E", 256, "\"open"), readKey("General", "F", 256, "close\""),
          readKey("General", "G", 256, "")}},

        {"a long value is cut to the capacity less one, after the outer blanks go",
         "[Files]\r\n0=" + digitRun(300) + "\r\n[General]\r\nA=  abc   def\r\n",
         false,
         {readKey("Files", "0", 256, digitRun(255)), readKey("Files", "0", 260, digitRun(259)),
          readKey("Files", "0", 1000, digitRun(300)), readKey("General", "A", 5, "abc "),
          readKey("General", "A", 7, "abc   ")}},

        {"a missing key, a missing section and an empty value read as empty",
         "[General]\r\nName=Plug\r\nEmpty=\r\nNoValue\r\n",
         false,
         {readKey("General", "Readme", 256, ""), readKey("Files", "0", 260, ""),
          readKey("General", "Empty", 256, ""), readKey("General", "NoValue", 256, "")}},

        {"the first of duplicate keys wins, a repeated section adds nothing",
         "[Files]\r\n0=first.dll\r\n0=second.dll\r\nDUP=a\r\ndup=b\r\n[General]\r\nName=Plug\r\n"
         "[files]\r\n0=third.dll\r\n1=later.dll\r\n",
         false,
         {readKey("Files", "0", 260, "first.dll"), readKey("Files", "dup", 260, "a"),
          readKey("Files", "1", 260, "")}},

        {"LF line ends and no final line end",
         "[General]\nName=Plug\nReadme=readme.txt",
         false,
         {readKey("General", "Name", 256, "Plug"),
          readKey("General", "Readme", 256, "readme.txt")}},

        {"CRLF line ends and no final line end",
         "[General]\r\nName=Plug\r\nReadme=readme.txt",
         false,
         {readKey("General", "Name", 256, "Plug"),
          readKey("General", "Readme", 256, "readme.txt")}},

        {"Shift_JIS bytes pass unchanged, 0x5C trail bytes included",
         "[General]\r\nName=\x95\x5c\x8e\xa6\r\n",
         false,
         {readKey("General", "Name", 256, "\x95\x5c\x8e\xa6"),
          writeKey("DelFiles", "0", "C:\\\x95\x5c\\a.dll", true),
          readKey("DelFiles", "0", 256, "C:\\\x95\x5c\\a.dll")}},

        {"a write replaces the value of a key, matched without regard to case",
         "[General]\r\nName=old\r\nOther=o\r\n",
         false,
         {writeKey("General", "name", "new", true), readKey("General", "Name", 256, "new"),
          readKey("General", "Other", 256, "o")}},

        {"a write adds a key to an existing section",
         "[General]\r\nName=Plug\r\n[DelFiles]\r\n0=C:\\a.dll\r\n",
         false,
         {writeKey("DelFiles", "1", "C:\\b.dll", true), readKey("DelFiles", "0", 256, "C:\\a.dll"),
          readKey("DelFiles", "1", 256, "C:\\b.dll"), readKey("General", "Name", 256, "Plug")}},

        {"a write adds a missing section",
         "[General]\r\nName=Plug\r\n",
         false,
         {writeKey("DelFiles", "0", "C:\\x\\y.dll", true),
          readKey("delfiles", "0", 256, "C:\\x\\y.dll"), readKey("General", "Name", 256, "Plug")}},

        {"writes into a file with LF line ends and no final line end",
         "[General]\nName=Plug\nB=2",
         false,
         {writeKey("General", "B", "3", true), writeKey("DelFiles", "0", "C:\\a.dll", true),
          readKey("General", "Name", 256, "Plug"), readKey("General", "B", 256, "3"),
          readKey("DelFiles", "0", 256, "C:\\a.dll")}},

        {"written values read back without outer blanks and cut like read ones",
         "[General]\r\nName=Plug\r\n",
         false,
         {writeKey("DelFiles", "0", "  padded  ", true), writeKey("DelFiles", "1", "", true),
          writeKey("DelFiles", "2", digitRun(300), true), readKey("DelFiles", "0", 256, "padded"),
          readKey("DelFiles", "1", 256, ""), readKey("DelFiles", "2", 256, digitRun(255)),
          readKey("DelFiles", "2", 260, digitRun(259))}},

        {"a deleted key reads as empty, its neighbours stay",
         "[General]\r\nName=Plug\r\n[DelFiles]\r\n0=C:\\a.dll\r\n1=C:\\b.dll\r\n",
         false,
         {deleteKey("DelFiles", "0", true), readKey("DelFiles", "0", 256, ""),
          readKey("DelFiles", "1", 256, "C:\\b.dll"), readKey("General", "Name", 256, "Plug"),
          deleteKey("DelFiles", "7", true), deleteKey("Nowhere", "0", true),
          readKey("DelFiles", "1", 256, "C:\\b.dll")}},

        {"a missing file reads as empty and a write creates it",
         std::nullopt,
         false,
         {readKey("General", "Name", 256, ""), writeKey("DelFiles", "0", "C:\\a.dll", true),
          readKey("DelFiles", "0", 256, "C:\\a.dll")}},

        {"a file that cannot be written refuses writes and deletions and keeps its values",
         "[General]\r\nName=Plug\r\n[DelFiles]\r\n0=C:\\old.dll\r\n",
         true,
         {readKey("General", "Name", 256, "Plug"), writeKey("DelFiles", "0", "C:\\new.dll", false),
          writeKey("DelFiles", "1", "C:\\more.dll", false), writeKey("Added", "0", "x", false),
          deleteKey("General", "Name", false), readKey("DelFiles", "0", 256, "C:\\old.dll"),
          readKey("DelFiles", "1", 256, ""), readKey("Added", "0", 256, ""),
          readKey("General", "Name", 256, "Plug")}},

        {"a zero byte ends a value, a key name and a section name where it stands",
         std::string("[General]\r\nName=Plug\0In\r\nA=x \0 y\r\nB=\"q\0\"\r\nKe\0y=v\r\n"
                     "[Fi\0les]\r\n0=a.dll\r\n[After]\r\nZ=\0\r\n",
                     83),
         false,
         {readKey("General", "Name", 256, "Plug"), readKey("General", "A", 256, "x "),
          readKey("General", "B", 256, "\"q"), readKey("General", "Ke", 256, "v"),
          readKey("General", "Key", 256, ""), readKey("Fi", "0", 256, "a.dll"),
          readKey("Files", "0", 256, ""), readKey("After", "Z", 256, "")}},

        {"a UTF-16 LE file with its byte-order mark reads as text, and takes writes",
         utf16File("[General]\r\nName = Plug In\r\nUninstallKey=PlugKey\r\n[Files]\r\n0=a.dll\r\n"),
         false,
         {readKey("General", "Name", 256, "Plug In"),
          readKey("General", "UninstallKey", 256, "PlugKey"), readKey("Files", "0", 260, "a.dll"),
          writeKey("DelFiles", "0", "C:\\T\\a.dll", true),
          readKey("DelFiles", "0", 256, "C:\\T\\a.dll"), readKey("Files", "0", 260, "a.dll")}},
    };
    return cases;
}

}  // namespace setup::profile_cases
