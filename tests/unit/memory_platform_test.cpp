// MemoryPlatform's own rules, where the fake could be wrong: profile parsing
// and rewriting beyond the shared cases, file and folder semantics, the
// registry length limit, window behaviours, boxes and the event log, and each
// operation's failure value. The expected values of the profile and file rows
// are what Wine 8 gave for the same calls. The rules apart from the machine
// have their own tests: ansi_text_test, full_path_test, call_log_test.
#include "platform/memory_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/shown_bytes.h"

namespace setup {
namespace {

// 表 is 0x95 0x5C in Shift_JIS: its second byte is a backslash.
const std::string kHyo = "\x95\x5C";
// Placing a file here also makes the folder C:\p. A write by the program does not, so tests that
// start without the file add the folder themselves.
const std::string kIni = "C:\\p\\f.ini";

// Code page 1252 in the rows: one byte is one character, so 0x5C is a backslash and 0x5D a bracket
// wherever they stand.
const CodePage W = CodePage::Western;
// Code page 932: a character may take two bytes, and the second can be 0x5C or 0x5D. Parsing must
// then skip it as part of the character rather than see a backslash or a closing bracket.
const CodePage J = CodePage::Japanese;

// ---------------------------------------------------------------------------
// Profile reads
// ---------------------------------------------------------------------------

struct ReadRow {
    const char* name;
    CodePage codePage;
    std::string bytes;
    std::string section;
    std::string key;
    // Size of the caller's buffer with the closing zero included, so at most capacity - 1 bytes
    // come back. Both 0 and 1 leave no room for text and give an empty string.
    std::size_t capacity;
    std::string expected;
};

// Covers how a header, a key and a value are cut out of a line. A header runs to its last bracket,
// so [General]] names the section "General]"; a key ends at the first =, so Name=a=b has the value
// a=b; lines above any header belong to the section "".
TEST(MemoryPlatformProfile, ReadsFollowWinesParsing) {
    // The quoted rows show that the cut comes out one short when the text would just fit: abcdef
    // and its zero need 7 bytes, yet capacity 7 gives abcde and only 8 gives it whole. In the
    // Japanese rows three characters take six bytes: capacity 2 has room for half of one and gives
    // nothing, 4 has room for one and a half and gives one, and 7 gives all three.
    const ReadRow rows[] = {
        {"CR alone ends lines", W, "[General]\rName=cr\r", "General", "Name", 256, "cr"},
        {"text after the closing bracket", W, "[General]x\r\nName=after\r\n", "General", "Name",
         256, "after"},
        {"blanks inside the brackets", W, "[ General ]\r\nName=sp\r\n", "General", "Name", 256,
         "sp"},
        {"header and key lines indented", W, "  [General]  \r\n\tName=v\r\n", "General", "Name",
         256, "v"},
        {"unterminated header is a line of the section before", W,
         "[X]\r\n[General\r\nName=nobr\r\n", "X", "Name", 256, "nobr"},
        {"unterminated header opens no section", W, "[General\r\nName=nobr\r\n", "General", "Name",
         256, ""},
        {"the last bracket closes", W, "[General]]\r\nName=dbl\r\n", "General]", "Name", 256,
         "dbl"},
        {"the last bracket closes, so General is absent", W, "[General]]\r\nName=dbl\r\n",
         "General", "Name", 256, ""},
        {"section \"\" is the lines before any header", W, "Name=top\r\n[General]\r\n", "", "Name",
         256, "top"},
        {"lines before any header are in no named section", W, "Name=top\r\n[General]\r\n",
         "General", "Name", 256, ""},
        {"[] is out of reach", W, "[]\r\nx=1\r\n", "", "x", 256, ""},
        {"a comment line is a key", W, "[General]\r\n;Name=c\r\n", "General", ";Name", 256, "c"},
        {"the key asked for is trimmed", W, "[General]\r\nName=abc\r\n", "General", " Name ", 256,
         "abc"},
        {"the section asked for is trimmed", W, "[General]\r\nName=abc\r\n", "\tGeneral ", "Name",
         256, "abc"},
        {"empty key finds a key without name", W, "[General]\r\n=e\r\n", "General", "", 256, "e"},
        {"empty key finds nothing else", W, "[General]\r\nName=abc\r\n", "General", "", 256, ""},
        {"the first = splits", W, "[General]\r\nName=a=b\r\n", "General", "Name", 256, "a=b"},
        {"0x0B 0x0C 0x1A are blanks", W,
         "[General]\r\nName=\x0B\x0C"
         "abc\x1A\r\n",
         "General", "Name", 256, "abc"},
        {"0xA0 is no blank", W,
         "[General]\r\nName=\xA0"
         "abc\xA0\r\n",
         "General", "Name", 256,
         "\xA0"
         "abc\xA0"},
        {"UTF-8 byte-order mark skipped", W, "\xEF\xBB\xBF[General]\r\nName=bom\r\n", "General",
         "Name", 256, "bom"},
        {"quotes that differ stay", W, "[General]\r\nName='abc\"\r\n", "General", "Name", 256,
         "'abc\""},
        {"a lone quote stays", W, "[General]\r\nName=\"\r\n", "General", "Name", 256, "\""},
        {"a lone single quote stays", W, "[General]\r\nName='\r\n", "General", "Name", 256, "'"},
        {"two single quotes are empty", W, "[General]\r\nName=''\r\n", "General", "Name", 256, ""},
        {"only the outer quotes go", W, "[General]\r\nName=\"a\"b\"\r\n", "General", "Name", 256,
         "a\"b"},
        {"a doubled closing quote leaves one", W, "[General]\r\nName=\"abc\"\"\r\n", "General",
         "Name", 256, "abc\""},
        {"capacity 0", W, "[General]\r\nName=abc\r\n", "General", "Name", 0, ""},
        {"capacity 1", W, "[General]\r\nName=abc\r\n", "General", "Name", 1, ""},
        {"quoted ab, capacity 2", W, "[G]\r\nk=\"ab\"\r\n", "G", "k", 2, "a"},
        {"quoted ab, capacity 3 cuts the quote and b", W, "[G]\r\nk=\"ab\"\r\n", "G", "k", 3, "a"},
        {"quoted ab, capacity 4", W, "[G]\r\nk=\"ab\"\r\n", "G", "k", 4, "ab"},
        {"quoted abcdef, capacity 6", W, "[G]\r\nk=\"abcdef\"\r\n", "G", "k", 6, "abcde"},
        {"quoted abcdef, capacity 7", W, "[G]\r\nk=\"abcdef\"\r\n", "G", "k", 7, "abcde"},
        {"quoted abcdef, capacity 8", W, "[G]\r\nk=\"abcdef\"\r\n", "G", "k", 8, "abcdef"},
        {"names compare A-Z only, not Latin-1", W, "[G\xC9N]\r\nk=v\r\n", "g\xE9n", "k", 256, ""},
        {"Latin-1 names match as bytes", W, "[G\xC9N]\r\nk=v\r\n", "g\xC9n", "K", 256, "v"},
        {"Japanese: whole characters only, capacity 2", J,
         "[G]\r\nk=" + kHyo + kHyo + kHyo + "\r\n", "G", "k", 2, ""},
        {"Japanese: capacity 3", J, "[G]\r\nk=" + kHyo + kHyo + kHyo + "\r\n", "G", "k", 3, kHyo},
        {"Japanese: capacity 4", J, "[G]\r\nk=" + kHyo + kHyo + kHyo + "\r\n", "G", "k", 4, kHyo},
        {"Japanese: capacity 7", J, "[G]\r\nk=" + kHyo + kHyo + kHyo + "\r\n", "G", "k", 7,
         kHyo + kHyo + kHyo},
        {"Japanese: a then 表, capacity 3", J, "[G]\r\nk=a" + kHyo + "\r\n", "G", "k", 3, "a"},
        {"Japanese: section name 表", J, "[" + kHyo + "]\r\nx=1\r\n", kHyo, "X", 256, "1"},
        // 0x82 0x60 is the full-width A, 0x82 0x81 the full-width a.
        {"Japanese: full-width letters compare as they are", J, "[\x82\x60]\r\nx=fw\r\n",
         "\x82\x81", "x", 256, ""},
        // ] as a trail byte (0x83 0x5D) closes no header.
        {"Japanese: a trail byte ] closes nothing", J, "[a\x83]]\r\nx=1\r\n", "a\x83]", "x", 256,
         "1"},
        {"Japanese: a header closed only by a trail byte ] is a line", J,
         "[X]\r\n[a\x83]\r\nx=1\r\n", "X", "x", 256, "1"},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + shown(row.bytes));
        // The code page belongs to the machine, not to the file: the same bytes can be cut into
        // lines, names and values differently under another page.
        MemoryPlatform platform(row.codePage);
        platform.addFile(kIni, row.bytes);
        EXPECT_EQ(shown(platform.readProfileString(row.section, row.key, row.capacity, kIni)),
                  shown(row.expected));
    }
}

// profileValue is what tests use to look into a file. It parses as readProfileString does, without
// case in names and without outer quotes, but has no capacity and tells a missing key from an
// empty value.
TEST(MemoryPlatformProfile, TestSideValueReadsLikeThePlatformWithoutLimit) {
    MemoryPlatform platform;
    platform.addFile(kIni, "[G]\r\nq=\"quoted\"\r\nlong=" + std::string(400, 'x') + "\r\nnone\r\n");
    EXPECT_EQ(platform.profileValue(kIni, "g", "Q"), "quoted");
    EXPECT_EQ(platform.profileValue(kIni, "G", "long"), std::string(400, 'x'));
    EXPECT_EQ(platform.profileValue(kIni, "G", "none"), "")
        << "a key without value is there, empty";
    // Nothing for a missing key, a missing section and a missing file alike. readProfileString
    // could not tell these apart from an empty value, as it gives an empty string for both.
    EXPECT_EQ(platform.profileValue(kIni, "G", "missing"), std::nullopt);
    EXPECT_EQ(platform.profileValue(kIni, "H", "q"), std::nullopt);
    EXPECT_EQ(platform.profileValue("C:\\p\\other.ini", "G", "q"), std::nullopt);
    // If looking into files were counted, each check in a test would shift the call numbers that
    // injected failures and budgets go by.
    EXPECT_EQ(platform.totalCalls(), 0u) << "the test side is not counted";
}

// ---------------------------------------------------------------------------
// Profile writes and deletions
// ---------------------------------------------------------------------------

struct WriteRow {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    // Also decides whether the value is read back at the end of the loop, which is done for writes
    // only.
    bool remove;                        // deleteProfileKey instead of a write
    std::string section;
    std::string key;
    // Left empty in the deletion rows, which do not use it.
    std::string value;
    std::optional<std::string> after;  // the file's bytes Wine left
};

// A write that changes something puts the whole file out again: CRLF line ends, no empty lines,
// blanks round headers, keys and values gone. A write of the value already there touches nothing,
// so the old layout stays byte for byte. Blanks after the old value do not count as a difference,
// but quotes do.
TEST(MemoryPlatformProfile, WritesLeaveTheBytesWineLeft) {
    // Two sections, so that a key added to the first must land before [Files] and not at the end
    // of the file.
    const std::string base = "[General]\r\nName=abc\r\n[Files]\r\n0=a\r\n";
    // Writes and deletions look for their place differently. A write takes the first section of
    // the name even if only a later one holds the key, so y=3 is added to the first [A] while y=2
    // stays in the second. A deletion searches on through later sections of the same name. A write
    // also drops leading blanks from its names; a deletion takes them as given and then finds
    // nothing.
    const WriteRow rows[] = {
        {"replace a value", base, false, "General", "Name", "xyz",
         "[General]\r\nName=xyz\r\n[Files]\r\n0=a\r\n"},
        {"add a key at the end of its section", base, false, "general", "New", "1",
         "[General]\r\nName=abc\r\nNew=1\r\n[Files]\r\n0=a\r\n"},
        {"add a section at the end", base, false, "DelFiles", "0", "C:\\x",
         base + "[DelFiles]\r\n0=C:\\x\r\n"},
        {"create a missing file", std::nullopt, false, "DelFiles", "0", "C:\\x",
         "[DelFiles]\r\n0=C:\\x\r\n"},
        {"rewrite with CRLF, no empty lines, comments kept",
         "[General]\nName=abc\n\n; comment\n\n[Files]\n0=a", false, "Files", "1", "b",
         "[General]\r\nName=abc\r\n; comment\r\n[Files]\r\n0=a\r\n1=b\r\n"},
        {"the same value leaves the file alone", "[General]\nName=abc\n", false, "General", "Name",
         "abc", "[General]\nName=abc\n"},
        {"the same value after the line's blanks", "[G]\r\nk=v  \r\nz=1\n", false, "G", "k", "v",
         "[G]\r\nk=v  \r\nz=1\n"},
        {"a quoted value is not the same value", "[G]\r\nk=\"v\"\r\n", false, "G", "k", "v",
         "[G]\r\nk=v\r\n"},
        {"leading blanks of new names and values go, trailing stay", "[G]\r\nk=v\r\n", false,
         " New Sec ", "  key  ", "  val  ", "[G]\r\nk=v\r\n[New Sec ]\r\nkey  =val  \r\n"},
        {"the first of duplicate keys is replaced", "[General]\r\nName=first\r\nName=second\r\n",
         false, "General", "Name", "third", "[General]\r\nName=third\r\nName=second\r\n"},
        {"a key goes into the first section of the name", "[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=2\r\n",
         false, "A", "y", "3", "[A]\r\nx=1\r\ny=3\r\n[B]\r\n[A]\r\ny=2\r\n"},
        {"section \"\" is the top of the file", "[General]\r\nName=abc\r\n", false, "", "k", "v",
         "k=v\r\n[General]\r\nName=abc\r\n"},
        {"an unterminated header stays a line", "[General\r\nName=abc\r\n", false, "General",
         "Name", "n", "[General\r\nName=abc\r\n[General]\r\nName=n\r\n"},
        {"a key without value gets one", "[G]\r\nk\r\n", false, "G", "k", "x", "[G]\r\nk=x\r\n"},
        {"an empty key name", "[G]\r\nk=v\r\n", false, "G", "", "e", "[G]\r\nk=v\r\n=e\r\n"},
        {"a header's blanks go on rewrite", "[ G ]\r\n  k  =  v  \r\n", false, "G", "x", "1",
         "[G]\r\nk=v\r\nx=1\r\n"},
        {"a line end in a value is written as it is", "[G]\r\nk=v\r\n", false, "G", "k", "a\r\nb",
         "[G]\r\nk=a\r\nb\r\n"},
        {"delete a key", "[General]\r\nName=abc\r\nX=1\r\n", true, "General", "name", "",
         "[General]\r\nX=1\r\n"},
        {"delete a missing key", base, true, "General", "Missing", "", base},
        {"delete in a missing section", base, true, "Nowhere", "0", "", base},
        {"delete in a missing file makes none", std::nullopt, true, "General", "Name", "",
         std::nullopt},
        {"delete the first of repeated sections' keys", "[A]\r\nx=1\r\n[A]\r\nx=2\r\n", true, "A",
         "x", "", "[A]\r\n[A]\r\nx=2\r\n"},
        {"delete searches the later sections of the name", "[A]\r\n[B]\r\n[A]\r\nx=2\r\n", true,
         "A", "x", "", "[A]\r\n[B]\r\n[A]\r\n"},
        {"delete does not trim the names", "[G]\r\nk=v\r\n", true, "G", " k ", "",
         "[G]\r\nk=v\r\n"},
        {"delete does not trim the section", "[G]\r\nk=v\r\n", true, " G ", "k", "",
         "[G]\r\nk=v\r\n"},
        {"delete a key without value", "[G]\r\nk\r\n", true, "G", "k", "", "[G]\r\n"},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + shown(row.before));
        MemoryPlatform platform;
        // The write makes a missing file but not a missing folder, so the rows without a file
        // would fail without this.
        platform.addFolder("C:\\p");
        // Dated 2001, far from the clock set next, so the file's year alone tells whether it was
        // rewritten.
        if (row.before) platform.addFile(kIni, *row.before, FileTime{2001});
        platform.setClock(FileTime{2024, 5, 6, 7, 8, 10});

        const bool ok = row.remove
                            ? platform.deleteProfileKey(row.section, row.key, kIni)
                            : platform.writeProfileString(row.section, row.key, row.value, kIni);

        // Success is expected in every row, also where a deletion finds no key, no section or no
        // file: nothing to delete is no failure.
        EXPECT_TRUE(ok);
        EXPECT_EQ(shown(platform.fileContents(kIni)), shown(row.after));
        // Derived from the row instead of being listed in it. A file that comes into being counts
        // as rewritten, since nothing differs from some bytes; a deletion in a missing file leaves
        // nothing on both sides and must record no change.
        const bool rewritten = row.after != row.before;
        // Stops the test here when the count is wrong, because the next checks read the first
        // change. A created file is recorded as FileWritten like a rewritten one.
        ASSERT_EQ(platform.changes().size(), rewritten ? 1u : 0u);
        if (rewritten) {
            EXPECT_EQ(platform.changes()[0].kind, ChangeKind::FileWritten);
            EXPECT_EQ(platform.changes()[0].path, kIni);
            EXPECT_EQ(platform.fileTime(kIni)->year, 2024)
                << "a rewritten file gets the clock's time";
        } else if (row.before) {
            EXPECT_EQ(platform.fileTime(kIni)->year, 2001);
        }
        if (!row.remove) {
            // The value reads back up to a line end written into it, without outer blanks.
            std::string expected = row.value.substr(0, row.value.find_first_of("\r\n"));
            // Removes leading blanks. Where the value holds nothing but blanks the search finds no
            // other character, and the whole text goes. "  val  " ends up as "val" after the loop
            // that follows.
            expected.erase(0, expected.find_first_not_of(' ') == std::string::npos
                                  ? expected.size()
                                  : expected.find_first_not_of(' '));
            while (!expected.empty() && expected.back() == ' ') expected.pop_back();
            EXPECT_EQ(shown(platform.profileValue(kIni, row.section, row.key)), shown(expected))
                << "reads back";
        }
    }
}

TEST(MemoryPlatformProfile, WrittenValuesReadBack) {
    // Whatever the layout, a value the platform wrote reads back the same,
    // outer blanks aside.
    const std::string values[] = {"plain",  "C:\\" + kHyo + "\\a.dll", "  padded  ", "", "a=b",
                                  "\"q\"x", std::string(300, 'v')};
    // The Japanese page, because one of the values holds 表, whose second byte is 0x5C.
    MemoryPlatform platform(J);
    // Starts with bare LF line ends and a comment line, so the first write has to lay the whole
    // file out anew before it adds its section.
    platform.addFile(kIni, "[General]\nName=abc\n;c\n");
    // All values are written before the first is read. Each write puts out the whole file again,
    // so the reading loop also shows that earlier values come through the later rewrites.
    for (std::size_t i = 0; i < std::size(values); ++i) {
        ASSERT_TRUE(platform.writeProfileString("DelFiles", std::to_string(i), values[i], kIni));
    }
    // Differs from the written values only in "padded". The value "q"x keeps its quotes because it
    // ends in x: quotes are taken off only as a pair round the whole value.
    const std::string trimmed[] = {"plain",  "C:\\" + kHyo + "\\a.dll", "padded", "", "a=b",
                                   "\"q\"x", std::string(300, 'v')};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE("value " + shown(values[i]));
        // Capacity 1000 lies well above the longest value of 300 bytes, so no difference can come
        // from cutting.
        EXPECT_EQ(shown(platform.readProfileString("DelFiles", std::to_string(i), 1000, kIni)),
                  shown(trimmed[i]));
    }
    EXPECT_EQ(platform.readProfileString("General", "Name", 256, kIni), "abc");
}

TEST(MemoryPlatformProfile, FilesThatRefuseWritesAndWhereFilesGo) {
    struct Row {
        const char* name;
        std::function<void(MemoryPlatform&)> prepare;
        std::string path;
        // Holds for the write and for the deletion after it: a path that refuses one must refuse
        // the other.
        bool succeeds;
        std::string fileAfter;  // where the bytes must be afterwards, or empty
    };
    // The last rows show where a path leads. A bare name goes to the Windows folder, as profile
    // functions do, while sub\r.ini goes against the current folder C:\Work. Slashes and case make
    // no difference to the file that is found.
    const Row rows[] = {
        {"missing folder", [](MemoryPlatform&) {}, "C:\\nodir\\f.ini", false, ""},
        {"the path is a folder", [](MemoryPlatform& p) { p.addFolder("C:\\p\\f.ini"); }, kIni,
         false, ""},
        {"read-only file",
         [](MemoryPlatform& p) {
             p.addFile(kIni, "[G]\r\n");
             p.setReadOnly(kIni);
         },
         kIni, false, ""},
        {"held-open file",
         [](MemoryPlatform& p) {
             p.addFile(kIni, "[G]\r\n");
             p.setHeldOpen(kIni);
         },
         kIni, false, ""},
        {"immutable file",
         [](MemoryPlatform& p) {
             p.addFile(kIni, "[G]\r\n");
             p.setImmutable(kIni);
         },
         kIni, false, ""},
        {"a trailing backslash", [](MemoryPlatform& p) { p.addFolder("C:\\p"); }, kIni + "\\",
         false, ""},
        {"a bare name lies in the Windows folder",
         [](MemoryPlatform& p) { p.addFolder("C:\\Windows"); }, "bare.ini", true,
         "C:\\Windows\\bare.ini"},
        {"a relative path with a folder goes against the current folder",
         [](MemoryPlatform& p) { p.addFolder("C:\\Work\\sub"); }, "sub\\r.ini", true,
         "C:\\Work\\sub\\r.ini"},
        {"forward slashes", [](MemoryPlatform& p) { p.addFolder("C:\\p"); }, "c:/P/f.ini", true,
         kIni},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryPlatform platform;
        row.prepare(platform);
        // The listing holds names only, so the bytes are kept beside it: a refused write that
        // still altered the file would not show in the listing. Both are taken after prepare,
        // which puts the folders and files there.
        const auto before = platform.entries();
        const auto bytesBefore = platform.fileContents(kIni);

        EXPECT_EQ(platform.writeProfileString("G", "k", "v", row.path), row.succeeds);
        // Deletes the key the write has just made. In the rows that succeed the file then holds
        // "[G]" alone, since removing the last key leaves the section header behind.
        EXPECT_EQ(platform.deleteProfileKey("G", "k", row.path), row.succeeds);
        if (row.succeeds) {
            EXPECT_EQ(platform.fileContents(row.fileAfter), "[G]\r\n");
        } else {
            EXPECT_EQ(platform.entries(), before);
            EXPECT_EQ(platform.fileContents(kIni), bytesBefore);
            EXPECT_TRUE(platform.changes().empty());
        }
    }
    // Reads of a file that refuses writes still see its bytes.
    MemoryPlatform platform;
    // The three obstacles are set on one file together, since none of them may stand in the way of
    // a read.
    platform.addFile(kIni, "[G]\r\nk=v\r\n");
    platform.setHeldOpen(kIni);
    platform.setImmutable(kIni);
    platform.setReadOnly(kIni);
    EXPECT_EQ(platform.readProfileString("G", "k", 256, kIni), "v");
}

// ---------------------------------------------------------------------------
// Files and folders
// ---------------------------------------------------------------------------

// C:\t holds f.txt, ro.txt (read-only), held.txt (held open), imm.txt
// (immutable), the empty folder d and the folder full with one file.
MemoryPlatform fileWorld(CodePage codePage = W) {
    // Each call builds a new machine, so a test may alter or delete files in one row without any
    // effect on the next.
    MemoryPlatform platform(codePage);
    platform.addFile("C:\\t\\f.txt", "f", FileTime{2020, 6, 15, 13, 45, 31});
    // Dated 2001 so that a copy can be seen to take the source's time.
    platform.addFile("C:\\t\\ro.txt", "ro", FileTime{2001});
    platform.setReadOnly("C:\\t\\ro.txt");
    platform.addFile("C:\\t\\held.txt", "held");
    platform.setHeldOpen("C:\\t\\held.txt");
    platform.addFile("C:\\t\\imm.txt", "imm");
    platform.setImmutable("C:\\t\\imm.txt");
    platform.addFolder("C:\\t\\d");
    platform.addFile("C:\\t\\full\\x.txt", "x");
    // The current folder. It is empty, yet removeFolder must refuse it, so the refusal cannot be
    // put down to its contents.
    platform.addFolder("C:\\Work");
    return platform;
}

TEST(MemoryPlatformFiles, AttributesLikeGetFileAttributes) {
    struct Row {
        std::string path;
        std::optional<std::uint32_t> attributes;
    };
    // 0x10 is the folder flag, 0x20 archive and 0x21 archive with read-only. A final backslash is
    // accepted after a folder and refused after a file. A dot or blank at the end of a name is
    // dropped, doubled backslashes count as one, and a pattern with * or ? is no name and gives
    // nothing.
    const Row rows[] = {
        {"C:\\t", 0x10},
        {"C:\\t\\", 0x10},
        {"c:/T/F.TXT", 0x20},
        {"C:\\t\\f.txt", 0x20},
        {"C:\\t\\f.txt\\", std::nullopt},
        {"", std::nullopt},
        {"C:\\", 0x10},
        {"C:", 0x10},
        {"C:\\t\\*.txt", std::nullopt},
        {"C:\\t\\?.txt", std::nullopt},
        {"C:\\t\\ro.txt", 0x21},
        {"C:\\t\\f.txt.", 0x20},
        {"C:\\t\\f.txt ", 0x20},
        {"C:\\t\\\\f.txt", 0x20},
        {"C:\\t\\nope", std::nullopt},
        {"E:\\", std::nullopt},
        {"C:\\t\\f.txt\\x", std::nullopt},
        {"C:\\t\\d\\..\\f.txt", 0x20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.path));
        MemoryPlatform platform = fileWorld();
        EXPECT_EQ(platform.attributes(row.path), row.attributes);
    }
}

TEST(MemoryPlatformFiles, FindFileLikeFindFirstFile) {
    struct Row {
        std::string path;
        bool found;
        bool isDirectory;
    };
    // Unlike attributes, a search finds nothing for a path with a final backslash or for a drive
    // root. C:\t\* gives a folder because "." comes first, also in the empty folder d, while f*
    // gives f.txt, which sorts before full. Wildcards count in the last part only, so *\x.txt
    // finds nothing.
    const Row rows[] = {
        {"C:\\t", true, true},
        {"C:\\t\\", false, false},
        {"C:\\", false, false},
        {"C:", false, false},
        {"", false, false},
        {"C:\\t\\F.txt", true, false},
        {"C:\\t\\f.txt\\", false, false},
        {"C:\\t\\*.txt", true, false},
        {"C:\\t\\?.txt", true, false},
        {"C:\\t\\f*", true, false},
        {"C:\\t\\*", true, true},
        {"C:\\t\\nope*.txt", false, false},
        {"C:\\t\\d\\*.*", true, true},
        {"C:\\*.txt", false, false},
        {"C:\\t\\.", true, true},
        {"C:\\t\\f.txt.", true, false},
        {"C:\\t\\*\\x.txt", false, false},
        {"C:\\t\\full\\?.TXT", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.path));
        MemoryPlatform platform = fileWorld();
        std::optional<FoundEntry> entry = platform.findFile(row.path);
        // Ends the test on a mismatch; the check of the entry below is then reached only when the
        // row expects one.
        ASSERT_EQ(entry.has_value(), row.found);
        if (entry) {
            EXPECT_EQ(entry->isDirectory, row.isDirectory);
        }
    }
}

TEST(MemoryPlatformFiles, FindFileGivesDosTimeOnlyFrom1980To2107) {
    struct Row {
        FileTime time;
        bool hasDosTime;
        std::uint16_t date;
        // The expected DOS time. It and the date are 0 when the year lies outside what the format
        // can hold.
        std::uint16_t time2;
    };
    // A DOS date is the years since 1980 shifted by 9, the month by 5, and the day; a time is the
    // hour shifted by 11, the minute by 5, and half the seconds. For 15 June 2020, 13:45:31 that
    // makes 20480 + 192 + 15 = 20687 and 26624 + 1440 + 15 = 28079: second 31 becomes 15 and the
    // odd second is lost. Seven bits for the year reach up to 127, which is 2107.
    const Row rows[] = {
        {FileTime{1979, 12, 31, 23, 59, 59}, false, 0, 0},
        {FileTime{1980, 1, 1, 0, 0, 0}, true, (0 << 9) | (1 << 5) | 1, 0},
        {FileTime{2020, 6, 15, 13, 45, 31}, true, (40 << 9) | (6 << 5) | 15,
         (13 << 11) | (45 << 5) | 15},
        {FileTime{2107, 12, 31, 23, 59, 58}, true, (127 << 9) | (12 << 5) | 31,
         (23 << 11) | (59 << 5) | 29},
        {FileTime{2108, 1, 1, 0, 0, 0}, false, 0, 0},
        {FileTime{1601}, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("year " + std::to_string(row.time.year));
        MemoryPlatform platform;
        platform.addFile("C:\\a.txt", "", row.time);
        std::optional<FoundEntry> entry = platform.findFile("C:\\a.txt");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->hasDosTime, row.hasDosTime);
        EXPECT_EQ(entry->dosDate, row.date);
        EXPECT_EQ(entry->dosTime, row.time2);
    }
}

enum class FileOp { Copy, Delete, CreateFolder, RemoveFolder, SetAttributes };

struct FileOpRow {
    const char* name;
    FileOp op;
    std::string a;
    std::string b;  // copy destination
    // For RemoveFolder this means that the folder is gone afterwards; for the other operations it
    // is the value the call returns.
    bool succeeds;
};

TEST(MemoryPlatformFiles, CopyDeleteAndFolderRules) {
    // A copy reads from read-only and held-open files but does not write over them, nor over an
    // immutable one. Deletion refuses the same three kinds. Setting attributes is refused for the
    // immutable file yet allowed for the read-only one, since this is how read-only gets cleared.
    const FileOpRow rows[] = {
        {"copy", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\d\\g.txt", true},
        {"copy over a file", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\full\\x.txt", true},
        {"copy from a read-only file", FileOp::Copy, "C:\\t\\ro.txt", "C:\\t\\d\\ro.txt", true},
        {"copy from a held-open file", FileOp::Copy, "C:\\t\\held.txt", "C:\\t\\d\\h.txt", true},
        {"copy from a missing file", FileOp::Copy, "C:\\t\\nope.txt", "C:\\t\\d\\g.txt", false},
        {"copy into a missing folder", FileOp::Copy, "C:\\t\\f.txt", "C:\\nodir\\g.txt", false},
        {"copy into a file as folder", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\f.txt\\g.txt", false},
        {"copy onto itself, other case", FileOp::Copy, "C:\\t\\f.txt", "c:\\T\\F.TXT", false},
        {"copy a folder", FileOp::Copy, "C:\\t\\d", "C:\\t\\d2", false},
        {"copy onto a folder", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\d", false},
        {"copy to a trailing backslash", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\d\\g.txt\\", false},
        {"copy onto a read-only file", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\ro.txt", false},
        {"copy onto a held-open file", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\held.txt", false},
        {"copy onto an immutable file", FileOp::Copy, "C:\\t\\f.txt", "C:\\t\\imm.txt", false},
        {"copy to a drive root", FileOp::Copy, "C:\\t\\f.txt", "C:\\", false},
        {"copy with an empty source", FileOp::Copy, "", "C:\\t\\d\\g.txt", false},
        {"delete", FileOp::Delete, "C:\\t\\f.txt", "", true},
        {"delete, other case and slashes", FileOp::Delete, "c:/t/F.TXT", "", true},
        {"delete a read-only file", FileOp::Delete, "C:\\t\\ro.txt", "", false},
        {"delete a held-open file", FileOp::Delete, "C:\\t\\held.txt", "", false},
        {"delete an immutable file", FileOp::Delete, "C:\\t\\imm.txt", "", false},
        {"delete a folder", FileOp::Delete, "C:\\t\\d", "", false},
        {"delete a missing file", FileOp::Delete, "C:\\t\\nope", "", false},
        {"delete with a trailing backslash", FileOp::Delete, "C:\\t\\f.txt\\", "", false},
        {"delete nothing", FileOp::Delete, "", "", false},
        {"delete a drive", FileOp::Delete, "C:\\", "", false},
        {"create a folder", FileOp::CreateFolder, "C:\\t\\new", "", true},
        {"create a folder with a trailing backslash", FileOp::CreateFolder, "C:\\t\\new\\", "",
         true},
        {"create an existing folder", FileOp::CreateFolder, "C:\\T\\D", "", false},
        {"create a folder where a file is", FileOp::CreateFolder, "C:\\t\\f.txt", "", false},
        {"create a folder without parent", FileOp::CreateFolder, "C:\\t\\x\\y", "", false},
        {"create a folder under a file", FileOp::CreateFolder, "C:\\t\\f.txt\\y", "", false},
        {"create a root", FileOp::CreateFolder, "C:\\", "", false},
        {"create on a missing drive", FileOp::CreateFolder, "E:\\x", "", false},
        {"create nothing", FileOp::CreateFolder, "", "", false},
        {"remove an empty folder", FileOp::RemoveFolder, "C:\\t\\d", "", true},
        {"remove with a trailing backslash", FileOp::RemoveFolder, "C:\\t\\d\\", "", true},
        {"remove a folder that is not empty", FileOp::RemoveFolder, "C:\\t\\full", "", false},
        {"remove the current folder", FileOp::RemoveFolder, "C:\\Work", "", false},
        {"remove a file", FileOp::RemoveFolder, "C:\\t\\f.txt", "", false},
        {"remove a drive", FileOp::RemoveFolder, "C:\\", "", false},
        {"remove nothing", FileOp::RemoveFolder, "", "", false},
        {"set attributes", FileOp::SetAttributes, "C:\\t\\ro.txt", "", true},
        {"set attributes of a folder", FileOp::SetAttributes, "C:\\t\\d\\", "", true},
        {"set attributes of a missing file", FileOp::SetAttributes, "C:\\t\\nope", "", false},
        {"set attributes of an immutable file", FileOp::SetAttributes, "C:\\t\\imm.txt", "", false},
        {"set attributes with a trailing backslash", FileOp::SetAttributes, "C:\\t\\f.txt\\", "",
         false},
    };
    for (const FileOpRow& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + shown(row.a) + " " + shown(row.b));
        MemoryPlatform platform = fileWorld();
        // Taken from the new machine before the operation, to show that a refused call leaves the
        // listing as it was and to tell whether removeFolder did anything.
        const auto before = platform.entries();
        bool ok = false;
        switch (row.op) {
            case FileOp::Copy:
                ok = platform.copyFile(row.a, row.b);
                break;
            case FileOp::Delete:
                ok = platform.deleteFile(row.a);
                break;
            case FileOp::CreateFolder:
                ok = platform.createFolder(row.a);
                break;
            case FileOp::RemoveFolder:
                platform.removeFolder(row.a);
                // The result of removeFolder is not looked at; a listing that differs from the one
                // before is taken as success.
                ok = platform.entries() != before;
                break;
            case FileOp::SetAttributes:
                ok = platform.setAttributes(row.a, 0);
                break;
        }
        EXPECT_EQ(ok, row.succeeds);
        // One operation makes one change, and a refused one records none. A copy over an existing
        // file is a single change too, not a deletion followed by a copy.
        EXPECT_EQ(platform.changes().size(), row.succeeds ? 1u : 0u);
        if (!row.succeeds) {
            EXPECT_EQ(platform.entries(), before);
        }
    }
}

// The bytes of a placed file are shared by every machine it is placed on and
// by its copies: a write, a rewrite or a deletion through one holder changes
// that file alone, never what another machine, another copy or the caller sees.
TEST(MemoryPlatformFiles, SharedBytesChangeOnlyThroughTheirOwnFile) {
    const std::string original = "[General]\r\nName=One\r\n";
    // The caller's own hold on the bytes. It is checked again at the end, since a write in place
    // would show here as well as on the machines.
    const SharedBytes placed = original;
    MemoryPlatform first(W);
    // Another code page than the first machine has, so what one machine made of the bytes when
    // parsing them must not be taken for the other's.
    MemoryPlatform second(J);
    first.addFile(kIni, placed);
    second.addFile(kIni, placed);
    first.addFolder("C:\\q");
    const std::string copy = "C:\\q\\copy.ini";
    // Read before the copy, so that the copy also shares what the read made of it.
    EXPECT_EQ(first.profileValue(kIni, "General", "Name"), "One");
    ASSERT_TRUE(first.copyFile(kIni, copy));

    // At this point the first machine's file and its copy, the second machine's file and placed
    // all hold the same bytes. Only the file named here may read Changed afterwards; the checks
    // that follow go through the other three.
    ASSERT_TRUE(first.writeProfileString("General", "Name", "Changed", kIni));
    EXPECT_EQ(first.profileValue(kIni, "General", "Name"), "Changed");
    EXPECT_EQ(first.profileValue(copy, "General", "Name"), "One");
    EXPECT_EQ(first.fileContents(copy), original);
    EXPECT_EQ(second.profileValue(kIni, "General", "Name"), "One");
    EXPECT_EQ(second.fileContents(kIni), original);
    EXPECT_EQ(placed.str(), original);

    // The other way round: now the copy is written and the file it came from must not gain the
    // section. Deleting the second machine's file after that must leave the first machine's two
    // files readable.
    ASSERT_TRUE(first.writeProfileString("Files", "0", "a.dll", copy));
    EXPECT_EQ(first.profileValue(kIni, "Files", "0"), std::nullopt);
    EXPECT_EQ(second.profileValue(kIni, "Files", "0"), std::nullopt);
    ASSERT_TRUE(second.deleteFile(kIni));
    EXPECT_FALSE(second.fileExists(kIni));
    EXPECT_EQ(first.profileValue(kIni, "General", "Name"), "Changed");
    EXPECT_EQ(first.profileValue(copy, "Files", "0"), "a.dll");
    const std::optional<FoundEntry> copied = first.findFile(copy);
    ASSERT_TRUE(copied);
    // The size a search gives has to follow the rewritten copy and not the bytes it shared before.
    EXPECT_EQ(copied->size, first.fileContents(copy)->size());
    EXPECT_EQ(placed.str(), original);
}

// A file's time comes back exactly as given, through a copy, a profile
// read and a moment's hold, whatever its parts (common ones are kept packed,
// others apart), and a search gives its DOS time only within DOS's years.
TEST(MemoryPlatformFiles, FileTimesKeptExactly) {
    // The rows lie round the limits of a 16-bit year and of parts one byte wide: -32768 and 255
    // still fit, while 32768, -40000, month 256 and second 1000 do not. Whether there is a DOS
    // time depends on the year alone, so 2001 with month 256 has one.
    const struct {
        FileTime time;
        bool dosTime;
    } rows[] = {
        {FileTime{2020}, true},
        {FileTime{1979, 12, 31, 23, 59, 59}, false},
        {FileTime{1980, 1, 1, 0, 0, 0}, true},
        {FileTime{2107, 12, 31, 23, 59, 58}, true},
        {FileTime{2108}, false},
        {FileTime{-32768, 255, 255, 255, 255, 255}, false},
        {FileTime{32768, 1, 1}, false},
        {FileTime{-40000, 1, 1}, false},
        {FileTime{2001, 256, 1}, true},
        {FileTime{2001, 1, 1, 0, 0, 1000}, true},
    };
    // Widens each part to long long, so that a value cut short while stored compares unequal and
    // is printed as a number.
    const auto parts = [](const FileTime& t) {
        return std::vector<long long>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    for (const auto& row : rows) {
        // Hides the function shown() within this loop; here the name stands for the row's time as
        // text.
        const std::string shown = ::testing::PrintToString(parts(row.time));
        MemoryPlatform platform;
        platform.addFile("C:\\a\\Setup.inf", "[General]\r\nName=x\r\n", row.time);
        // The hold is for one refusal. The read and the copy below do not use it up, so the first
        // deletion is still refused and the second goes through. Moving a deletion before the copy
        // would use up the refusal too early.
        ASSERT_TRUE(platform.holdOpenFor("C:\\a\\Setup.inf", 1)) << shown;
        EXPECT_EQ(platform.readProfileString("General", "Name", 80, "C:\\a\\Setup.inf"), "x");
        ASSERT_TRUE(platform.copyFile("C:\\a\\Setup.inf", "C:\\a\\Copy.inf")) << shown;
        EXPECT_FALSE(platform.deleteFile("C:\\a\\Setup.inf")) << shown << ": held for one refusal";
        EXPECT_TRUE(platform.deleteFile("C:\\a\\Setup.inf")) << shown << ": then let go";
        EXPECT_EQ(parts(*platform.fileTime("C:\\a\\Copy.inf")), parts(row.time)) << shown;
        EXPECT_EQ(platform.profileValue("C:\\a\\Copy.inf", "General", "Name"), "x") << shown;
        // Sets an ordinary time and then the row's own again, so that a file goes from an unusual
        // time to a common one and back without keeping anything of the value before.
        ASSERT_TRUE(platform.setFileTime("C:\\a\\Copy.inf", FileTime{2001})) << shown;
        EXPECT_EQ(parts(*platform.fileTime("C:\\a\\Copy.inf")), parts(FileTime{2001})) << shown;
        ASSERT_TRUE(platform.setFileTime("C:\\a\\Copy.inf", row.time)) << shown;
        EXPECT_EQ(parts(*platform.fileTime("C:\\a\\Copy.inf")), parts(row.time)) << shown;
        EXPECT_EQ(platform.findFile("C:\\a\\Copy.inf")->hasDosTime, row.dosTime) << shown;
    }
}

TEST(MemoryPlatformFiles, EffectsOfTheOperations) {
    // The steps below build on one another on a single machine, so their order matters: ro.txt,
    // for one, is copied while read-only and only later cleared and deleted.
    MemoryPlatform platform = fileWorld();
    // A copy takes the bytes, the time and the attributes, read-only included.
    ASSERT_TRUE(platform.copyFile("C:\\t\\ro.txt", "c:\\t\\d\\Copy.txt"));
    EXPECT_EQ(platform.fileContents("C:\\t\\d\\copy.txt"), "ro");
    // 0x21 is archive, 0x20, with read-only, 0x01. The flag comes over with the copy, which is why
    // the deletion below is refused.
    EXPECT_EQ(platform.attributesOf("C:\\t\\d\\copy.txt"), 0x21u);
    EXPECT_EQ(platform.fileTime("C:\\t\\d\\copy.txt")->year, 2001);
    EXPECT_FALSE(platform.deleteFile("C:\\t\\d\\copy.txt")) << "the copy is read-only too";
    // Replacing keeps the stored name; the change names it.
    ASSERT_TRUE(platform.copyFile("C:\\t\\f.txt", "C:\\T\\FULL\\X.TXT"));
    EXPECT_EQ(platform.fileContents("C:\\t\\full\\x.txt"), "f");
    // The copy was asked for as C:\T\FULL\X.TXT, but the change gives the name as it was first
    // stored. A test that compares changes must therefore use the stored spelling when a file is
    // replaced.
    EXPECT_EQ(platform.changes().back().path, "C:\\t\\full\\x.txt");
    // A copy of a held-open file is free.
    ASSERT_TRUE(platform.copyFile("C:\\t\\held.txt", "C:\\t\\d\\h.txt"));
    EXPECT_TRUE(platform.deleteFile("C:\\t\\d\\h.txt"));
    // Clearing read-only lets the deletion through.
    EXPECT_TRUE(platform.setAttributes("C:\\t\\ro.txt", 0));
    // With all flags cleared the platform reports the normal attribute and not 0, as Windows does.
    EXPECT_EQ(platform.attributes("C:\\t\\ro.txt"), kAttributeNormal);
    EXPECT_TRUE(platform.deleteFile("C:\\t\\ro.txt"));
    EXPECT_FALSE(platform.fileExists("C:\\t\\ro.txt"));
    // Folders keep their flag whatever is set.
    EXPECT_TRUE(platform.setAttributes("C:\\t\\d", kAttributeReadOnly));
    // Only read-only was set, yet the folder flag is still reported: setAttributes cannot turn a
    // folder into a file.
    EXPECT_EQ(platform.attributes("C:\\t\\d"), kAttributeDirectory | kAttributeReadOnly);
    // A folder made by the program is new and empty.
    ASSERT_TRUE(platform.createFolder("C:\\t\\New\\"));
    EXPECT_TRUE(platform.folderExists("C:\\t\\new"));
    EXPECT_EQ(platform.changes().back().kind, ChangeKind::FolderCreated);
    // The change keeps the case the program gave and drops the final backslash.
    EXPECT_EQ(platform.changes().back().path, "C:\\t\\New");
    platform.removeFolder("c:\\t\\NEW");
    EXPECT_FALSE(platform.folderExists("C:\\t\\new"));
    EXPECT_EQ(platform.changes().back().kind, ChangeKind::FolderRemoved);
    EXPECT_TRUE(platform.isInside("C:\\t\\full\\x.txt", "c:/T/"));
    EXPECT_TRUE(platform.isInside("C:\\t", "C:\\t\\"));
    // Whole parts are compared, not leading text: C:\tt\x begins with the letters of C:\t but lies
    // outside it. A folder counts as inside itself, and a parent is not inside its child.
    EXPECT_FALSE(platform.isInside("C:\\tt\\x", "C:\\t"));
    EXPECT_FALSE(platform.isInside("C:\\t", "C:\\t\\full"));
}

// A stream is named by the last part of the normalized path: Windows
// normalizes the whole path first, so a colon in a part that ".." removes
// names no stream, and one in the last part does whatever came before it.
TEST(MemoryPlatformFiles, StreamDeletionNormalizesThePathFirst) {
    // Mark means that only the zone mark is gone and the file stays; File means that the file
    // itself was deleted.
    enum class Gone { Nothing, Mark, File };  // of C:\t\a.dll
    struct Row {
        const char* path;
        Gone gone;
    };
    // Worked through for the third row: the two ".." take away y and then ":..x", which leaves
    // C:\t\a.dll:Zone.Identifier, so the mark goes. The same path without the last colon leaves
    // C:\t\a.dll and deletes the file, since the only colon went with the removed part.
    const Row rows[] = {
        {"C:\\t\\a.dll:Zone.Identifier", Gone::Mark},
        {"c:\\T\\A.DLL:zone.identifier", Gone::Mark},
        {"C:\\t\\:..x\\y\\..\\..\\a.dll:Zone.Identifier", Gone::Mark},
        {"C:\\t\\sub\\..\\a.dll:Zone.Identifier", Gone::Mark},
        {"C:\\t\\:..x\\y\\..\\..\\a.dll", Gone::File},  // the colon's part is gone
        {"C:\\t\\a.dll:Other", Gone::Nothing},
        {"C:\\t\\a.dll:", Gone::Nothing},
        {"C:\\t:Zone.Identifier\\a.dll", Gone::Nothing},  // no such folder
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        MemoryPlatform platform;
        platform.addFolder("C:\\t");
        platform.addFile("C:\\t\\a.dll", "MZ");
        ASSERT_TRUE(platform.setZoneIdentifier("C:\\t\\a.dll"));
        // A stream that is not there, or one with an empty name, makes the deletion fail. It must
        // not fall back to deleting the file.
        EXPECT_EQ(platform.deleteFile(row.path).done, row.gone != Gone::Nothing);
        EXPECT_EQ(platform.fileExists("C:\\t\\a.dll"), row.gone != Gone::File);
        // The mark is asked for only while the file is expected to exist.
        if (row.gone != Gone::File) {
            EXPECT_EQ(platform.hasZoneIdentifier("C:\\t\\a.dll"), row.gone != Gone::Mark);
        }
    }
}

// Thousands of files made, copied, deleted and made again in a random order,
// against a plain list of what must be there: every path (in another case
// too) finds exactly what the list holds, and the listing is the list in
// name order, however the lookups are kept.
TEST(MemoryPlatformFiles, ManyFilesMadeAndDeletedAreFoundAsTheyStand) {
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(20);
    MemoryPlatform platform;
    platform.addFolder("C:\\A");
    platform.addFolder("C:\\A\\B");
    std::map<std::string, std::string> model;  // lower case -> as first made
    // The number decides the folder: multiples of 3 go to C:\A, the others to C:\A\B, so 3 is
    // C:\A\F3.Dll and 4 is C:\A\B\F4.Dll. A number stands for the same path throughout, which lets
    // later steps meet files made by earlier ones.
    const auto pathOf = [](unsigned n) {
        return std::string(n % 3 ? "C:\\A\\B\\F" : "C:\\A\\F") + std::to_string(n) + ".Dll";
    };
    const auto lowered = [](std::string text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // 20000 steps over 3000 names come to between six and seven steps for each name on average, so
    // names are deleted and made again and not just added once.
    for (int step = 0; step < 20000; ++step) {
        const unsigned n = random() % 3000;
        const std::string path = pathOf(n);
        const std::string key = lowered(path);
        switch (random() % 3) {
            case 0:
                platform.addFile(path, "x");
                // emplace leaves an existing entry alone. This matches the platform, where placing
                // a file again under an existing name keeps the spelling first stored.
                model.emplace(key, path);
                break;
            case 1: {
                const std::string to = pathOf(random() % 3000);
                // The target is given in lower case. If it is new, the platform stores that
                // spelling, and the model notes the lower-case text as its name too.
                const bool copied = platform.copyFile(path, lowered(to)).done;
                // A copy must succeed exactly when the source exists and is not the target itself;
                // a target that already exists is replaced and does not matter.
                ASSERT_EQ(copied, model.count(key) && key != lowered(to)) << path << " " << to;
                if (copied) model.emplace(lowered(to), lowered(to));
                break;
            }
            default:
                // erase gives 1 when the list held the name, so one line both updates the model
                // and says whether the platform had a file to delete.
                ASSERT_EQ(platform.deleteFile(lowered(path)).done, model.erase(key) == 1) << path;
        }
    }
    for (unsigned n = 0; n < 3000; ++n) {
        ASSERT_EQ(platform.fileExists(pathOf(n)), model.count(lowered(pathOf(n))) == 1) << n;
    }
    // A search lists a folder's names in key order, after "." and "..".
    std::vector<std::string> inB = {".", ".."};
    for (const auto& [key, path] : model) {
        // rfind at position 0 tests whether the key starts with the folder. The 7 characters cut
        // off are C:\A\B\, which leaves the bare name a search gives.
        if (key.rfind("c:\\a\\b\\", 0) == 0) inB.push_back(path.substr(7));
    }
    EXPECT_EQ(platform.findNames("C:\\A\\B\\*"), inB);
    // Names that sort before and after the folder's own entries ("\\" is 0x5C).
    for (const std::string path : {"C:\\A B.txt", "C:\\A_.txt", "C:\\A\\B.Dll"}) {
        // A blank is 0x20 and a dot 0x2E, both before the backslash, while _ is 0x5F, after it. So
        // C:\A B.txt stands between the folder C:\A and what lies in it, and a listing that took a
        // folder and its contents as one unbroken run would miss the folder's files.
        platform.addFile(path, "y");
        model.emplace(lowered(path), path);
    }
    // The listing also holds the drive and the folders, written with a final backslash, which the
    // model of files does not know.
    std::vector<std::string> expected = {"C:\\", "C:\\A\\", "C:\\A\\B\\"};
    for (const auto& [key, path] : model) expected.push_back(path);
    std::vector<std::string> listed = platform.entries();
    // In key order: a folder's key has no final backslash.
    const auto keyOf = [&](std::string entry) {
        if (entry.back() == '\\') entry.pop_back();
        return lowered(entry);
    };
    std::sort(expected.begin(), expected.end(),
              [&](const std::string& a, const std::string& b) { return keyOf(a) < keyOf(b); });
    EXPECT_EQ(listed, expected);
    // A copy of the whole system finds the same files.
    const MemoryPlatform copy = platform;
    // Every seventh number is enough here: the listing was compared in full above, and this looks
    // only at whether the copy's lookups work.
    for (unsigned n = 0; n < 3000; n += 7) {
        ASSERT_EQ(copy.fileExists(pathOf(n)), platform.fileExists(pathOf(n))) << n;
    }
    // A copy, assigned too, holds names of its own: it finds and lists the
    // same after the original is gone.
    std::optional<MemoryPlatform> original(platform);
    MemoryPlatform assigned;
    // A file of the target's own, which the assignment has to remove along with whatever was kept
    // to find it.
    assigned.addFile("C:\\gone.txt", "g");
    assigned = *original;
    // Destroys the source while the assigned machine lives on. If that machine still pointed at
    // names held by the source, the listing and the lookups below would read freed memory.
    original.reset();
    EXPECT_EQ(assigned.entries(), listed);
    EXPECT_FALSE(assigned.fileExists("C:\\gone.txt"));
    for (unsigned n = 0; n < 3000; n += 7) {
        ASSERT_EQ(assigned.fileExists(lowered(pathOf(n))), platform.fileExists(pathOf(n))) << n;
    }
}

TEST(MemoryPlatformFiles, NamesCompareByTheCodePagesLowerCase) {
    struct Row {
        CodePage codePage;
        std::string stored;
        std::string asked;
        bool same;
    };
    // File names fold more than profile names do. Full-width A and a, 0x82 0x60 and 0x82 0x81, are
    // one file name here, whereas the profile rows above treat them as two different sections.
    const Row rows[] = {
        {W, "C:\\Abc", "c:\\aBC", true},
        {W, "C:\\\xC9t\xE9", "C:\\\xE9T\xC9", true},  // É and é
        {W, "C:\\\xD7", "C:\\\xF7", false},           // × and ÷ are no letters
        {W,
         "C:\\\x83"
         "A",
         "C:\\\x83"
         "a",
         true},  // ƒ then a letter in 1252
        {J,
         "C:\\\x83"
         "A",
         "C:\\\x83"
         "a",
         false},  // ア and ャ: the A is a trail byte
        {J, "C:\\" + kHyo + "A", "C:\\" + kHyo + "a", true},
        {J, "C:\\\x82\x60", "C:\\\x82\x81", true},  // full-width A and a
        {J, "C:\\\xC9", "C:\\\xE9", false},         // half-width katakana, no case
        {J, "C:\\" + kHyo + "\\f", "C:\\" + kHyo + "\\F", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.codePage == J ? "932 " : "1252 ") + shown(row.stored) + " " +
                     shown(row.asked));
        MemoryPlatform platform(row.codePage);
        platform.addFile(row.stored, "x");
        EXPECT_EQ(platform.fileExists(row.asked), row.same);
        // Asked through the program's side as well as the test's, so that both ways of looking up
        // a name follow the same comparison.
        EXPECT_EQ(platform.attributes(row.asked).has_value(), row.same);
    }
}

TEST(MemoryPlatformFiles, AFolderNamedHyoHoldsItsFilesInJapaneseOnly) {
    MemoryPlatform japanese(J);
    japanese.addFile("C:\\" + kHyo + "\\f.txt", "x");
    EXPECT_EQ(japanese.entries(),
              (std::vector<std::string>{"C:\\", "C:\\" + kHyo + "\\", "C:\\" + kHyo + "\\f.txt"}));
    EXPECT_EQ(japanese.attributes("C:\\" + kHyo), kAttributeDirectory);
    // The lead byte 0x95 alone is no folder: the path was not cut at the 0x5C inside the
    // character.
    EXPECT_FALSE(japanese.folderExists("C:\\\x95"));
    // Refused without a word, as the folder still holds f.txt. The same call with a final
    // backslash works once the file is deleted.
    japanese.removeFolder("C:\\" + kHyo);
    EXPECT_TRUE(japanese.folderExists("C:\\" + kHyo)) << "not empty";
    EXPECT_TRUE(japanese.deleteFile("C:\\" + kHyo + "\\f.txt"));
    japanese.removeFolder("C:\\" + kHyo + "\\");
    EXPECT_FALSE(japanese.folderExists("C:\\" + kHyo));

    MemoryPlatform western(W);
    western.addFile("C:\\" + kHyo + "\\f.txt", "x");
    // The same bytes read differently here: 0x95 is a character of its own, and the 0x5C after it
    // merges with the real separator. The folder is therefore named by the single byte 0x95.
    EXPECT_EQ(western.entries(),
              (std::vector<std::string>{"C:\\", "C:\\\x95\\", "C:\\\x95\\f.txt"}));
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

const std::string kKey = "Software\\Vendor\\App";

TEST(MemoryPlatformRegistry, ReadsFitIn256BytesWithTheZero) {
    struct Row {
        std::size_t length;
        // Counts only for values the test places. Rows written by the program ignore it, since a
        // zero is stored with them in any case.
        bool withZero;
        bool byProgram;  // written by writeRegistryTexts (the zero is stored)
        bool readable;
    };
    // 256 bytes without a zero fill the buffer and read back unterminated.
    const Row rows[] = {
        {0, true, false, true},    {255, true, false, true},  {255, false, false, true},
        {256, true, false, false}, {256, false, false, true}, {255, false, true, true},
        {256, false, true, false}, {300, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.length) + (row.withZero ? " with zero" : " without zero") +
                     (row.byProgram ? ", by the program" : ""));
        MemoryPlatform platform;
        const std::string text(row.length, 'a');
        // The limit applies to the stored bytes: 255 characters and a zero make 256 and fit, 256
        // and a zero make 257 and are refused. 256 characters without a zero fit again.
        if (row.byProgram) {
            platform.writeRegistryTexts(RegistryRoot::CurrentUser, kKey, {{"V", text}});
        } else {
            platform.setRegistryText(RegistryRoot::CurrentUser, kKey, "V", text, row.withZero);
        }
        EXPECT_EQ(
            platform.readRegistryText(RegistryRoot::CurrentUser, kKey, "V", RegistryView::Default),
            row.readable ? std::optional<std::string>(text) : std::nullopt);
        // The test's own lookup gives the text at any length, so a refused read is shown to be the
        // limit's doing and not a missing value.
        EXPECT_EQ(platform.registryText(RegistryRoot::CurrentUser, kKey, "v"), text);
    }
}

// A read of any length takes what a read of 256 bytes refuses.
TEST(MemoryPlatformRegistry, ReadsOfAnyLengthTakeLongerValues) {
    MemoryPlatform platform;
    const std::string text(5000, 'a');
    platform.writeRegistryTexts(RegistryRoot::CurrentUser, kKey, {{"V", text}});
    // The same value is first refused under the usual limit. Only the added length argument makes
    // the next read succeed.
    EXPECT_FALSE(
        platform.readRegistryText(RegistryRoot::CurrentUser, kKey, "V", RegistryView::Default));
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, kKey, "V", RegistryView::Default,
                                        kAnyRegistryTextLength),
              text);
}

// What a program of the W forms stores and starts with: every character the
// code page holds as it is, the others as "?", never their best fit.
TEST(MemoryPlatformRegistry, WideTextsHoldWhatTheCodePageHolds) {
    struct Row {
        CodePage codePage;
        std::u16string wide;
        std::string named;
    };
    // U+0105 has no place in 1252 and becomes "?", not the plain letter a. The full-width
    // backslash becomes "?" there too, and 0x81 0x5F in 932; the yen sign becomes "?" in 932. A
    // best fit could turn such characters into a real backslash and so change which path is named.
    // Each character lost gives one "?", hence three for the Korean text.
    const Row rows[] = {
        {CodePage::Western, u"C:\\TavikDat\u00E5", "C:\\TavikDat\xE5"},
        {CodePage::Western, u"C:\\TavikDat\u0105", "C:\\TavikDat?"},
        {CodePage::Western, u"..\uFF3Cb", "..?b"},
        {CodePage::Japanese, u"..\uFF3Cb",
         "..\x81\x5F"
         "b"},
        {CodePage::Japanese, u"b\u00A5b", "b?b"},
        {CodePage::Japanese, u"\uAE40\uBBFC\uC218", "???"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.named));
        MemoryPlatform platform(row.codePage);
        platform.setRegistryText(RegistryRoot::CurrentUser, kKey, "V", row.wide);
        EXPECT_EQ(
            platform.readRegistryText(RegistryRoot::CurrentUser, kKey, "V", RegistryView::Default),
            row.named);
        // The command line goes through the same conversion as the registry text, so the two can
        // be compared byte by byte.
        platform.setCommandLine(u"setup.exe " + row.wide);
        EXPECT_EQ(platform.commandLine(), "setup.exe " + row.named);
    }
}

// How many subkeys and values a key holds directly; nothing for a missing key.
TEST(MemoryPlatformRegistry, KeyContentsCountWhatTheKeyHoldsDirectly) {
    MemoryPlatform platform;
    platform.addRegistryKey(RegistryRoot::LocalMachine, kKey + "\\Empty");
    // Creates Sub and Deeper on the way. With Empty this gives the key two direct subkeys, and Sub
    // one; the value V lies in Deeper and counts for neither of the keys above it.
    platform.setRegistryText(RegistryRoot::LocalMachine, kKey + "\\Sub\\Deeper", "V", "x");
    platform.setRegistryText(RegistryRoot::LocalMachine, kKey, "A", "x");
    platform.setRegistryText(RegistryRoot::LocalMachine, kKey, "B", "x");
    const auto contents = [&](const std::string& key) {
        const auto found = platform.registryKeyContents(RegistryRoot::LocalMachine, key);
        return found ? std::to_string(found->subkeys) + "/" + std::to_string(found->values)
                     : std::string("none");
    };
    EXPECT_EQ(contents(kKey), "2/2");
    EXPECT_EQ(contents(kKey + "\\Empty"), "0/0");
    EXPECT_EQ(contents(kKey + "\\Sub"), "1/0");
    EXPECT_EQ(contents(kKey + "\\Missing"), "none");
}

// A removed value is deleted; the deletion of a missing one is no change.
TEST(MemoryPlatformRegistry, RemovedValuesAreDeleted) {
    MemoryPlatform platform;
    platform.setRegistryText(RegistryRoot::LocalMachine, kKey, "Publisher", "x");
    // The last field marks a value for removal instead of writing. Publisher is there and
    // DisplayVersion is not, so of two removals in one call only the first is a change. The value
    // placed by the test at the start is not among the changes either.
    platform.writeRegistryTexts(
        RegistryRoot::LocalMachine, kKey,
        {{"Publisher", {}, std::nullopt, true}, {"DisplayVersion", {}, std::nullopt, true}});
    EXPECT_FALSE(platform.registryValue(RegistryRoot::LocalMachine, kKey, "Publisher"));
    ASSERT_EQ(platform.changes().size(), 1u);
    EXPECT_EQ(platform.changes()[0].kind, ChangeKind::RegistryValueDeleted);
    EXPECT_EQ(platform.changes()[0].valueName, "Publisher");
}

TEST(MemoryPlatformRegistry, KeysAndValuesByName) {
    MemoryPlatform platform;
    platform.setRegistryText(RegistryRoot::LocalMachine, kKey, "Path", "C:\\x");
    struct Row {
        RegistryRoot root;
        std::string key;
        std::string value;
        bool found;
    };
    // A backslash at the end and a doubled one are overlooked, but one at the start makes the key
    // another, missing one. A value is found only in the very key that holds it, not from the key
    // above or below.
    const Row rows[] = {
        {RegistryRoot::LocalMachine, kKey, "Path", true},
        {RegistryRoot::LocalMachine, "SOFTWARE\\vendor\\APP", "PATH", true},
        {RegistryRoot::LocalMachine, kKey + "\\", "Path", true},
        {RegistryRoot::LocalMachine, "Software\\\\Vendor\\App", "Path", true},
        {RegistryRoot::LocalMachine, "\\" + kKey, "Path", false},
        {RegistryRoot::CurrentUser, kKey, "Path", false},
        {RegistryRoot::LocalMachine, kKey, "Other", false},
        {RegistryRoot::LocalMachine, "Software\\Vendor", "Path", false},
        {RegistryRoot::LocalMachine, kKey + "\\Sub", "Path", false},
        {RegistryRoot::LocalMachine, "", "Path", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.key) + " " + row.value);
        EXPECT_EQ(platform.readRegistryText(row.root, row.key, row.value, RegistryView::Default)
                      .has_value(),
                  row.found);
    }
}

TEST(MemoryPlatformRegistry, WritesCreateKeysAndDeletionsNeedLeaves) {
    MemoryPlatform platform;
    platform.addRegistryKey(RegistryRoot::LocalMachine, "Software");
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, "Software\\Un\\Entry",
                                {{"DisplayName", "P"}, {"UninstallString", "\"C:\\s.exe\" u"}});
    EXPECT_EQ(
        platform.registryText(RegistryRoot::LocalMachine, "software\\un\\entry", "displayname"),
        "P");
    // Software was there before, so two keys and two values make four changes: the keys from the
    // outermost in, then the values in the order given.
    ASSERT_EQ(platform.changes().size(), 4u);
    EXPECT_EQ(platform.changes()[0].kind, ChangeKind::RegistryKeyCreated);
    EXPECT_EQ(platform.changes()[0].path, "Software\\Un");
    EXPECT_EQ(platform.changes()[1].path, "Software\\Un\\Entry");
    EXPECT_EQ(platform.changes()[3].kind, ChangeKind::RegistryValueWritten);
    EXPECT_EQ(platform.changes()[3].valueName, "UninstallString");

    // A rewrite of an existing key creates nothing.
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, "SOFTWARE\\UN\\ENTRY",
                                {{"displayname", "Q"}});
    // The fifth change is the value alone. Names are matched without case, so neither the key nor
    // the value is made a second time.
    EXPECT_EQ(platform.changes().size(), 5u);
    EXPECT_EQ(
        platform.registryText(RegistryRoot::LocalMachine, "Software\\Un\\Entry", "DisplayName"),
        "Q");

    // A key with a subkey is not deleted. The call reports nothing here; the key that remains and
    // the unchanged count of five below show the refusal.
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, "Software\\Un");
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, "Software\\Un"))
        << "has a subkey";
    platform.deleteRegistryKey(RegistryRoot::CurrentUser, "Software\\Un\\Entry");
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, "Software\\Un\\Entry"));
    // An empty name would mean the root itself; nothing may happen.
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, "");
    EXPECT_EQ(platform.changes().size(), 5u);
    // Another case and a final backslash still name the same key. Only the leaf goes, and
    // Software\Un stays although it is now empty.
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, "software\\un\\ENTRY\\");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, "Software\\Un\\Entry"));
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, "Software\\Un"));
    EXPECT_EQ(platform.changes().back().kind, ChangeKind::RegistryKeyDeleted);

    // A root without rights refuses writes and deletions.
    platform.setRegistryWritable(RegistryRoot::LocalMachine, false);
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, "Software\\Other", {{"V", "x"}});
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, "Software\\Un");
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, "Software\\Other"));
    EXPECT_TRUE(platform.registryKeyExists(RegistryRoot::LocalMachine, "Software\\Un"));
    // Still the five changes from before plus the one deletion: refused writes and deletions leave
    // no trace among the changes.
    EXPECT_EQ(platform.changes().size(), 6u);
}

TEST(MemoryPlatformRegistry, SoftwareOfLocalMachineHasTwoViewsOn64BitWindows) {
    struct Row {
        WindowsBits windows;
        RegistryRoot root;
        std::string key;  // set in one view, read in the other key and view
        RegistryView setView;
        std::string readKey;
        RegistryView readView;
        bool found;
    };
    const std::string app = "Software\\Vendor\\App";
    const std::string wow = "Software\\WOW6432Node\\Vendor\\App";
    constexpr auto kLM = RegistryRoot::LocalMachine;
    constexpr auto kDefault = RegistryView::Default;
    constexpr auto k64 = RegistryView::Bits64;
    // On 64-bit Windows a key set under Software in the default view lies below WOW6432Node when
    // seen through the 64-bit view, so the two views of the same name are two keys. On 32-bit
    // Windows there is one view, both names for it reach the same key, and nothing appears under
    // WOW6432Node.
    const Row rows[] = {
        {WindowsBits::Bits64, kLM, app, kDefault, app, kDefault, true},
        {WindowsBits::Bits64, kLM, app, kDefault, app, k64, false},
        {WindowsBits::Bits64, kLM, app, k64, app, kDefault, false},
        {WindowsBits::Bits64, kLM, app, k64, app, k64, true},
        {WindowsBits::Bits64, kLM, app, kDefault, wow, k64, true},
        {WindowsBits::Bits64, kLM, "SOFTWARE\\vendor\\app", kDefault,
         "software\\wow6432node\\VENDOR\\App", k64, true},
        // Naming WOW6432Node in the default view reaches it, not a second level.
        {WindowsBits::Bits64, kLM, wow, kDefault, app, kDefault, true},
        // Only HKLM\Software is redirected.
        {WindowsBits::Bits64, RegistryRoot::CurrentUser, app, kDefault, app, k64, true},
        {WindowsBits::Bits64, kLM, "System\\App", kDefault, "System\\App", k64, true},
        {WindowsBits::Bits32, kLM, app, kDefault, app, k64, true},
        {WindowsBits::Bits32, kLM, app, k64, app, kDefault, true},
        {WindowsBits::Bits32, kLM, app, kDefault, wow, k64, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.windows == WindowsBits::Bits64 ? "64" : "32") +
                     "-bit Windows, set " + row.key + (row.setView == k64 ? " (64)" : "") +
                     ", read " + row.readKey + (row.readView == k64 ? " (64)" : ""));
        MemoryPlatform platform;
        // Set before the value is placed, because the kind of Windows decides where the default
        // view of HKLM\Software lies.
        platform.setWindowsBits(row.windows);
        platform.setRegistryText(row.root, row.key, "V", "x", true, row.setView);
        EXPECT_EQ(platform.readRegistryText(row.root, row.readKey, "V", row.readView).has_value(),
                  row.found);
    }
}

TEST(MemoryPlatformRegistry, WritesAndDeletionsUseTheDefaultView) {
    MemoryPlatform platform;
    platform.addRegistryKey(RegistryRoot::LocalMachine, "Software");
    const std::string key = "Software\\Un\\Entry";
    platform.writeRegistryTexts(RegistryRoot::LocalMachine, key, {{"V", "x"}});
    // Written without naming a view, the key must be missing from the 64-bit view under its plain
    // name and present there below WOW6432Node.
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key, RegistryView::Bits64));
    EXPECT_TRUE(platform.registryKeyExists(
        RegistryRoot::LocalMachine, "Software\\WOW6432Node\\Un\\Entry", RegistryView::Bits64));
    // Changes name keys as the program did; the system's WOW6432Node is no change of its own.
    std::vector<std::string> created;
    for (const Change& change : platform.changes()) {
        if (change.kind == ChangeKind::RegistryKeyCreated) created.push_back(change.path);
    }
    EXPECT_EQ(created, (std::vector<std::string>{"Software\\Un", key}));

    // Puts a key of the same name into the other view. The deletion that follows must take only
    // the default view's key, and the text "64" shows which of the two is left.
    platform.setRegistryText(RegistryRoot::LocalMachine, key, "V", "64", true,
                             RegistryView::Bits64);
    platform.deleteRegistryKey(RegistryRoot::LocalMachine, key);
    EXPECT_FALSE(platform.registryKeyExists(RegistryRoot::LocalMachine, key));
    EXPECT_EQ(platform.registryText(RegistryRoot::LocalMachine, key, "V", RegistryView::Bits64),
              "64");
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

TEST(MemoryPlatformWindows, BehavioursAfterACloseRequest) {
    struct Row {
        const char* name;
        WindowBehaviour behaviour;
        // How many findWindow calls after the request still find the window: with 3 it is found
        // three times and is gone at the fourth. Other behaviours do not use it.
        unsigned polls;
        bool ask;
        // The last entry is also what windowOpen must give after the polls.
        std::vector<bool> foundByPolls;  // the findWindow results after the request
    };
    const Row rows[] = {
        {"closes at once", WindowBehaviour::ClosesAtOnce, 0, true, {false, false}},
        {"closes after 0 polls", WindowBehaviour::ClosesAfterPolls, 0, true, {false, false}},
        {"closes after 3 polls",
         WindowBehaviour::ClosesAfterPolls,
         3,
         true,
         {true, true, true, false, false}},
        {"never closes", WindowBehaviour::NeverCloses, 0, true, {true, true, true}},
        {"nobody asks", WindowBehaviour::ClosesAtOnce, 0, false, {true, true}},
        {"nobody asks, polls do not count",
         WindowBehaviour::ClosesAfterPolls,
         1,
         false,
         {true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryPlatform platform;
        // A second window of another class, to show that a request and the polls affect only the
        // window they name.
        const WindowHandle other = platform.addWindow("Other");
        const WindowHandle window =
            platform.addWindow("Corvel2MainFrame", row.behaviour, row.polls);
        // Made before the request, so this poll must not count: the row with 3 polls still expects
        // three finds after it.
        EXPECT_EQ(platform.findWindow("corvel2mainframe"), window)
            << "class names match without case";
        if (row.ask) platform.askWindowToClose(window);
        for (std::size_t i = 0; i < row.foundByPolls.size(); ++i) {
            SCOPED_TRACE("poll " + std::to_string(i + 1));
            EXPECT_EQ(platform.findWindow("Corvel2MainFrame"),
                      row.foundByPolls[i] ? std::optional<WindowHandle>(window) : std::nullopt);
        }
        EXPECT_EQ(platform.windowOpen(window), row.foundByPolls.back());
        EXPECT_EQ(platform.findWindow("Other"), other);
        // The request is noted even when the window never closes, so a test can tell that the
        // program asked from whether it had any effect.
        EXPECT_EQ(platform.closeRequests(),
                  row.ask ? std::vector<WindowHandle>{window} : std::vector<WindowHandle>{});
    }
}

TEST(MemoryPlatformWindows, FirstOpenWindowOfTheClassAndForeignHandles) {
    MemoryPlatform platform;
    EXPECT_EQ(platform.findWindow("Corvel2MainFrame"), std::nullopt);
    // Of two windows of one class the one added first is found; the second shows only after the
    // first has closed.
    const WindowHandle first = platform.addWindow("Corvel2MainFrame");
    const WindowHandle second =
        platform.addWindow("Corvel2MainFrame", WindowBehaviour::NeverCloses);
    EXPECT_NE(first, second);
    EXPECT_EQ(platform.findWindow("Corvel2MainFrame"), first);
    platform.askWindowToClose(first);
    EXPECT_EQ(platform.findWindow("Corvel2MainFrame"), second);
    platform.askWindowToClose(0x7777);  // no such window: nothing happens
    EXPECT_TRUE(platform.windowOpen(second));
    platform.closeWindow(second);
    EXPECT_EQ(platform.findWindow("Corvel2MainFrame"), std::nullopt);
    // The unknown handle is listed too: the log tells what the program asked for, not what
    // happened. closeWindow is the test's own act and adds nothing, though it closes even a window
    // that never closes on request.
    EXPECT_EQ(platform.closeRequests(), (std::vector<WindowHandle>{first, 0x7777}));
}

// ---------------------------------------------------------------------------
// Boxes, the event log, the end of the process
// ---------------------------------------------------------------------------

// A shell open goes through the desktop's shell while one runs, directly
// without it, and nowhere when it fails; each is logged with its way.
TEST(MemoryPlatformEvents, ShellOpensGoTheWayTheSystemAllows) {
    MemoryPlatform platform;
    EXPECT_EQ(platform.shellOpen("C:\\a.txt"), OpenWay::DesktopShell);
    platform.setDesktopShell(false);
    EXPECT_EQ(platform.shellOpen("C:\\b.txt"), OpenWay::Direct);
    // Calls of the operation are counted from the start of the platform, not from this line. Two
    // opens have been made, so 3 means the very next one.
    platform.failCall(Operation::ShellOpen, 3);
    EXPECT_EQ(platform.shellOpen("C:\\c.txt"), OpenWay::NotOpened);
    std::vector<OpenWay> ways;
    for (const Event& event : platform.events())
        if (event.kind == EventKind::ShellOpen) ways.push_back(event.way);
    EXPECT_EQ(ways,
              (std::vector<OpenWay>{OpenWay::DesktopShell, OpenWay::Direct, OpenWay::NotOpened}));
    // The failed open is listed with the others. Whoever needs only the opens that worked has to
    // look at the way in the event log.
    EXPECT_EQ(platform.shellOpens(),
              (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt", "C:\\c.txt"}));
}

TEST(MemoryPlatformEvents, BoxesAreAnsweredFromTheScriptAndLoggedInOrder) {
    MemoryPlatform platform;
    // Two answers for three boxes: the third must find the queue empty. Answers are handed out in
    // order whatever the kind of box, so the error box gets No.
    platform.queueAnswers({Button::Yes, Button::No});
    const std::vector<TextPiece> pieces = {{"Start \"", TextCodePage::Ansi},
                                           {"\x83\x76", TextCodePage::Japanese},
                                           {"\"\r", TextCodePage::Ansi}};
    EXPECT_EQ(platform.messageBox(pieces, "Title", DialogKind::QuestionYesNoCancel), Button::Yes);
    platform.pause(200);
    platform.shellOpen("C:\\x\\readme.txt");
    EXPECT_EQ(platform.messageBox({{"two", TextCodePage::Ansi}}, "Error", DialogKind::ErrorOk),
              Button::No);
    EXPECT_EQ(platform.answersLeft(), 0u);
    EXPECT_FALSE(platform.hadUnexpectedMessageBox());
    // Without an answer left the box gives None and is marked as unexpected. This lets a test find
    // a box it did not foresee instead of having an answer made up for it.
    EXPECT_EQ(platform.messageBox({{"three", TextCodePage::Ansi}}, "Error", DialogKind::ErrorOk),
              Button::None);
    EXPECT_TRUE(platform.hadUnexpectedMessageBox());
    platform.pause(300);
    platform.endProcess(0);

    const auto& boxes = platform.messageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Title");
    // The pieces are joined as bytes with no conversion between their code pages; which page each
    // piece was in remains readable from pieces.
    EXPECT_EQ(shown(boxes[0].text), shown(std::string("Start \"\x83\x76\"\r")));
    ASSERT_EQ(boxes[0].pieces.size(), 3u);
    EXPECT_EQ(boxes[0].pieces[1].codePage, TextCodePage::Japanese);
    EXPECT_EQ(boxes[0].kind, DialogKind::QuestionYesNoCancel);
    EXPECT_EQ(boxes[0].answer, Button::Yes);
    EXPECT_FALSE(boxes[1].unexpected);
    EXPECT_TRUE(boxes[2].unexpected);

    // Boxes, pauses and opens share one log in the order they happened. It is the place to check,
    // for example, that a pause came between two boxes.
    const std::vector<EventKind> kinds = {
        EventKind::MessageBox, EventKind::Pause, EventKind::ShellOpen, EventKind::MessageBox,
        EventKind::MessageBox, EventKind::Pause, EventKind::EndProcess};
    ASSERT_EQ(platform.events().size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(platform.events()[i].kind, kinds[i]) << "event " << i;
    }
    // An event holds only the index of its box. Event 3 is the second box, hence index 1 into
    // messageBoxes.
    EXPECT_EQ(platform.events()[3].boxIndex, 1u);
    EXPECT_EQ(platform.pauses(), (std::vector<unsigned>{200, 300}));
    EXPECT_EQ(platform.totalPause(), 500u);
    EXPECT_EQ(platform.shellOpens(), std::vector<std::string>{"C:\\x\\readme.txt"});
    EXPECT_EQ(platform.exitCode(), 0u);
    // Ending the process is not itself a call after the end.
    EXPECT_TRUE(platform.callsAfterEnd().empty());
}

// One run of every kind of change and of pauses, twice: kept as by default,
// and with the changes handed to a function and the pauses only summed. The
// function sees exactly the changes the default keeps, in order; nothing of
// either is kept while the switches are off, and both are kept again after.
TEST(MemoryPlatformEvents, ChangesHandedOnAndPausesSummedKeepNothingButGiveTheSame) {
    // Returns nothing, as the ASSERT macros require. A failed one leaves only this function, not
    // the test, and then shows up in the count of changes.
    const auto run = [](MemoryPlatform& platform) {
        platform.pause(100);
        ASSERT_TRUE(platform.copyFile("C:\\t\\f.txt", "C:\\t\\d\\Copy.txt"));
        // The same target in another case, so it replaces the file just made; this gives a change
        // for a replacement beside the one for a new file.
        ASSERT_TRUE(platform.copyFile("C:\\t\\f.txt", "c:\\T\\D\\copy.TXT"));
        ASSERT_TRUE(platform.writeProfileString("s", "k", "v", "C:\\t\\d\\r.ini"));
        ASSERT_TRUE(platform.setAttributes("C:\\t\\d\\copy.txt", kAttributeReadOnly));
        // Deleted only after both copies, which read from it.
        ASSERT_TRUE(platform.deleteFile("C:\\t\\f.txt"));
        ASSERT_TRUE(platform.createFolder("C:\\t\\New"));
        platform.removeFolder("C:\\t\\new");
        platform.pause(250);
        platform.writeRegistryTexts(RegistryRoot::LocalMachine, "Software\\A\\B", {{"V", "x"}});
        platform.deleteRegistryKey(RegistryRoot::LocalMachine, "Software\\A\\B");
        platform.queueAnswer(Button::Ok);
        platform.messageBox({{"m", TextCodePage::Ansi}}, "t", DialogKind::ErrorOk);
        platform.pause(50);
    };
    const auto same = [](const std::vector<Change>& a, const std::vector<Change>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind) << "change " << i;
            EXPECT_EQ(a[i].root, b[i].root) << "change " << i;
            EXPECT_EQ(a[i].path, b[i].path) << "change " << i;
            EXPECT_EQ(a[i].valueName, b[i].valueName) << "change " << i;
        }
    };
    MemoryPlatform kept = fileWorld();
    // Changes are counted from here on, so the comparison does not depend on whether building the
    // machine leaves any.
    const std::size_t base = kept.changes().size();
    run(kept);
    // Two copies, the profile file, the attributes, the deletion, and the folder made and removed
    // give seven. The registry adds five: the keys Software, A and B, the value, and the deletion
    // of B.
    ASSERT_EQ(kept.changes().size() - base, 12u) << "every kind of change, the registry's included";
    EXPECT_EQ(kept.pauses(), (std::vector<unsigned>{100, 250, 50}));

    MemoryPlatform handed = fileWorld();
    const std::size_t before = handed.changes().size();
    // One change and one pause are made before the switches, to show that turning them off keeps
    // what was logged earlier and only stops what comes after.
    ASSERT_TRUE(handed.createFolder("C:\\t\\kept"));
    handed.pause(7);
    std::vector<Change> given;
    // Takes given by reference, so given has to outlive the function's stay in the platform.
    handed.setChangeSink([&](const Change& change) { given.push_back(change); });
    handed.setPauseLogging(false);
    run(handed);
    same(given, std::vector<Change>(kept.changes().begin() + static_cast<std::ptrdiff_t>(base),
                                    kept.changes().end()));
    ASSERT_EQ(handed.changes().size(), before + 1) << "only the change made before is kept";
    EXPECT_EQ(handed.changes().back().path, "C:\\t\\kept");
    EXPECT_EQ(handed.pauses(), std::vector<unsigned>{7}) << "only the pause logged before";
    // 7 + 100 + 250 + 50 = 407: the sum goes on although the single pauses are not kept.
    EXPECT_EQ(handed.totalPause(), 7u + 100 + 250 + 50);
    // The first pause and the box of the run. The run's three pauses leave no event, so indices
    // into the events shift when pause logging is off.
    ASSERT_EQ(handed.events().size(), 2u) << "the box is still logged";
    EXPECT_EQ(handed.events()[1].kind, EventKind::MessageBox);

    // An empty function ends the handing on, and changes go into the platform's own list again.
    // The folder made next must therefore appear there and not in given.
    handed.setChangeSink(nullptr);
    handed.setPauseLogging(true);
    const std::size_t handedOn = given.size();
    ASSERT_TRUE(handed.createFolder("C:\\t\\again"));
    handed.pause(9);
    EXPECT_EQ(given.size(), handedOn);
    EXPECT_EQ(handed.changes().back().path, "C:\\t\\again");
    EXPECT_EQ(handed.pauses(), (std::vector<unsigned>{7, 9}));
    EXPECT_EQ(handed.totalPause(), 7u + 100 + 250 + 50 + 9);
}

TEST(MemoryPlatformEvents, CallsAfterTheEndAreFaultsWithoutEffect) {
    MemoryPlatform platform;
    platform.addFile("C:\\a.txt", "a");
    platform.queueAnswer(Button::Ok);
    EXPECT_FALSE(platform.ended());
    platform.endProcess(3);
    EXPECT_TRUE(platform.ended());

    // An answer is queued, yet the box gives None and takes nothing from the queue. After the end
    // a box is neither shown nor listed, only noted as a call after the end.
    EXPECT_EQ(platform.messageBox({{"late", TextCodePage::Ansi}}, "t", DialogKind::ErrorOk),
              Button::None);
    EXPECT_FALSE(platform.deleteFile("C:\\a.txt"));
    EXPECT_EQ(platform.attributes("C:\\a.txt"), std::nullopt);
    platform.pause(100);
    // A second end is noted like the other late calls and does not replace the exit code 3 of the
    // first.
    platform.endProcess(4);

    EXPECT_EQ(
        platform.callsAfterEnd(),
        (std::vector<Operation>{Operation::MessageBox, Operation::DeleteFile, Operation::Attributes,
                                Operation::Pause, Operation::EndProcess}));
    EXPECT_TRUE(platform.fileExists("C:\\a.txt"));
    EXPECT_EQ(platform.answersLeft(), 1u);
    EXPECT_TRUE(platform.messageBoxes().empty());
    // The one event is the end itself.
    EXPECT_EQ(platform.events().size(), 1u);
    EXPECT_EQ(platform.exitCode(), 3u);
}

// ---------------------------------------------------------------------------
// Failure injection
// ---------------------------------------------------------------------------

// Each operation that can fail, called where it would succeed; true when the
// call succeeded and had its effect.
struct Attempt {
    Operation operation;
    // Gives true only if both the result and the effect are there. A call that reported failure
    // but had acted, or the reverse, is then caught by the checks on changes and entries around
    // it.
    std::function<bool(MemoryPlatform&)> call;
};

// Holds just what the attempts need in order to succeed, with one answer queued for the one box.
// Each use gets a new machine, since attempts such as the deletion alter it.
MemoryPlatform injectionWorld() {
    MemoryPlatform platform;
    platform.addFile("C:\\p\\f.ini", "[G]\r\nk=v\r\n");
    platform.addFolder("C:\\p\\empty");
    platform.setRegistryText(RegistryRoot::CurrentUser, "Software\\A", "V", "x");
    platform.setDesktopFolder(std::string("C:\\Desk"));
    platform.setLanguage("JPN");
    platform.addWindow("Frame");
    platform.queueAnswer(Button::Yes);
    return platform;
}

const std::vector<Attempt>& attempts() {
    // Built once and handed out by reference. The functions in it take the machine as argument and
    // keep no state, so tests can share the list.
    static const std::vector<Attempt> list = {
        {Operation::ReadProfileString,
         [](MemoryPlatform& p) { return p.readProfileString("G", "k", 256, kIni) == "v"; }},
        {Operation::WriteProfileString,
         [](MemoryPlatform& p) {
             return p.writeProfileString("G", "k", "w", kIni) &&
                    p.profileValue(kIni, "G", "k") == "w";
         }},
        {Operation::DeleteProfileKey,
         [](MemoryPlatform& p) {
             return p.deleteProfileKey("G", "k", kIni) && !p.profileValue(kIni, "G", "k");
         }},
        {Operation::ReadRegistryValue,
         [](MemoryPlatform& p) {
             return p.readRegistryText(RegistryRoot::CurrentUser, "Software\\A", "V",
                                       RegistryView::Default) == "x";
         }},
        {Operation::ExpandEnvironment,
         [](MemoryPlatform& p) { return p.expandEnvironment("%SystemDrive%\\x") == "C:\\x"; }},
        {Operation::WriteRegistryTexts,
         [](MemoryPlatform& p) {
             // The call's own result is not used; whether the key exists afterwards tells if the
             // write went through.
             p.writeRegistryTexts(RegistryRoot::CurrentUser, "Software\\B", {{"V", "y"}});
             return p.registryKeyExists(RegistryRoot::CurrentUser, "Software\\B");
         }},
        {Operation::DeleteRegistryKey,
         [](MemoryPlatform& p) {
             p.deleteRegistryKey(RegistryRoot::CurrentUser, "Software\\A");
             return !p.registryKeyExists(RegistryRoot::CurrentUser, "Software\\A");
         }},
        {Operation::ProbeRegistryKey,
         [](MemoryPlatform& p) {
             return p.probeRegistryKey(RegistryRoot::CurrentUser, "Software\\A") == true;
         }},
        {Operation::RegistryKeyContents,
         [](MemoryPlatform& p) {
             const auto contents = p.registryKeyContents(RegistryRoot::CurrentUser, "Software");
             return contents && contents->subkeys == 1 && contents->values == 0;
         }},
        {Operation::Attributes, [](MemoryPlatform& p) { return p.attributes(kIni).has_value(); }},
        {Operation::SetAttributes,
         [](MemoryPlatform& p) {
             // Exactly 0x01: setting read-only alone also takes away the archive flag the placed
             // file had.
             return p.setAttributes(kIni, kAttributeReadOnly) && p.attributesOf(kIni) == 0x01u;
         }},
        {Operation::FindFile, [](MemoryPlatform& p) { return p.findFile(kIni).has_value(); }},
        {Operation::FileIdentity,
         [](MemoryPlatform& p) { return p.fileIdentity("C:\\p\\empty").has_value(); }},
        {Operation::OpenForReading, [](MemoryPlatform& p) { return p.openForReading(kIni).done; }},
        {Operation::FindNames,
         [](MemoryPlatform& p) {
             return p.findNames("C:\\p\\*.ini") == std::vector<std::string>{"f.ini"};
         }},
        {Operation::FullPath, [](MemoryPlatform& p) { return p.fullPath("x").has_value(); }},
        {Operation::CopyFile,
         [](MemoryPlatform& p) {
             return p.copyFile(kIni, "C:\\p\\g.ini") && p.fileExists("C:\\p\\g.ini");
         }},
        {Operation::DeleteFile,
         [](MemoryPlatform& p) { return p.deleteFile(kIni) && !p.fileExists(kIni); }},
        {Operation::CreateFolder,
         [](MemoryPlatform& p) {
             return p.createFolder("C:\\p\\new") && p.folderExists("C:\\p\\new");
         }},
        {Operation::RemoveFolder,
         [](MemoryPlatform& p) {
             p.removeFolder("C:\\p\\empty");
             return !p.folderExists("C:\\p\\empty");
         }},
        {Operation::DesktopFolder,
         [](MemoryPlatform& p) { return p.desktopFolder() == "C:\\Desk"; }},
        {Operation::DesktopOwner,
         [](MemoryPlatform& p) {
             const auto owner = p.desktopOwner();
             return owner && owner->kind == DesktopOwnerKind::ProcessAccount &&
                    owner->accountSid == kMemoryAccountSid;
         }},
        {Operation::DesktopOwnerFolder,
         [](MemoryPlatform& p) { return p.desktopOwnerFolder() == "C:\\Desk"; }},
        {Operation::ShellOpen,
         [](MemoryPlatform& p) {
             return p.shellOpen("C:\\x") == OpenWay::DesktopShell && !p.events().empty() &&
                    !p.events().back().failed;
         }},
        {Operation::FindWindow,
         [](MemoryPlatform& p) { return p.findWindow("Frame").has_value(); }},
        {Operation::AskWindowToClose,
         [](MemoryPlatform& p) {
             // The number need not be the handle of the placed window, because a request to an
             // unknown window is noted as well. Only the note is checked.
             p.askWindowToClose(0x1000);
             return !p.closeRequests().empty();
         }},
        {Operation::MessageBox,
         [](MemoryPlatform& p) {
             return p.messageBox({{"q", TextCodePage::Ansi}}, "t", DialogKind::QuestionYesNo) ==
                    Button::Yes;
         }},
        {Operation::UserLanguage, [](MemoryPlatform& p) { return p.userLanguage() == "JPN"; }},
        {Operation::ClaimSetupLock, [](MemoryPlatform& p) { return p.claimSetupLock() == true; }},
    };
    return list;
}

// The desktop's owner is the test's to set apart from the process's
// account; HKEY_USERS is a root of its own, where her hive lies.
TEST(MemoryPlatformDesktopOwner, AnotherAccountHasItsOwnDesktopAndHive) {
    MemoryPlatform platform;
    platform.setDesktopFolder(std::string("C:\\Users\\admin\\Desktop"));
    // As long as no other owner is set, the desktop belongs to the process's account and both
    // functions give the same folder.
    EXPECT_EQ(platform.desktopOwnerFolder(), "C:\\Users\\admin\\Desktop");
    // The second text is the account that owns the desktop, the third the account the process runs
    // under. From here on desktopOwnerFolder follows the owner, while desktopFolder stays with the
    // process.
    platform.setDesktopOwner({DesktopOwnerKind::OtherAccount, "S-1-5-21-7", kMemoryAccountSid},
                             std::string("C:\\Users\\her\\Desktop"));
    const auto owner = platform.desktopOwner();
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->sid, "S-1-5-21-7");
    EXPECT_EQ(platform.desktopOwnerFolder(), "C:\\Users\\her\\Desktop");
    EXPECT_EQ(platform.desktopFolder(), "C:\\Users\\admin\\Desktop");
    // Given without a folder, so the owner's folder is nothing. It does not fall back to the
    // folder of the process's own desktop.
    platform.setDesktopOwner({DesktopOwnerKind::NoDesktop, "", "S-1-5-18"});
    EXPECT_EQ(platform.desktopOwnerFolder(), std::nullopt);

    // Her hive is the key under HKEY_USERS named by her SID. The read through HKEY_CURRENT_USER
    // further down must not find the value, as that root belongs to the process's account.
    platform.setRegistryText(RegistryRoot::Users, "S-1-5-21-7\\Software\\A", "V", "hers");
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::Users, "S-1-5-21-7\\Software\\A", "V",
                                        RegistryView::Default),
              "hers");
    EXPECT_EQ(platform.readRegistryText(RegistryRoot::CurrentUser, "Software\\A", "V",
                                        RegistryView::Default),
              std::nullopt);
    // The first call is the first desktopOwnerFolder above: the set functions are the test's own
    // and leave no record. The last two calls are the registry reads, HKU and then HKCU.
    EXPECT_EQ(platform.calls()[0].result, "C:\\Users\\admin\\Desktop");
    EXPECT_EQ(platform.calls().back().arguments[0], "HKCU");
    EXPECT_EQ(platform.calls()[platform.calls().size() - 2].arguments[0], "HKU");
}

TEST(MemoryPlatformInjection, EveryFailableOperationFailsWithItsFailureValue) {
    std::size_t failable = 0;
    for (std::size_t i = 0; i < kOperationCount; ++i)
        failable += canFail(static_cast<Operation>(i)) ? 1 : 0;
    // A new operation that can fail stops the test here until an attempt for it is added to the
    // list.
    ASSERT_EQ(attempts().size(), failable) << "one attempt per operation that can fail";

    for (const Attempt& attempt : attempts()) {
        SCOPED_TRACE(operationName(attempt.operation));
        ASSERT_TRUE(canFail(attempt.operation));
        // The control run: if the attempt did not succeed on an untouched machine, its failure
        // below would prove nothing.
        MemoryPlatform clean = injectionWorld();
        EXPECT_TRUE(attempt.call(clean)) << "succeeds without injection";

        MemoryPlatform platform = injectionWorld();
        platform.failCall(attempt.operation, 1);
        const auto entries = platform.entries();
        EXPECT_FALSE(attempt.call(platform));
        // The failed call must leave nothing behind. The list is empty rather than equal to an
        // earlier one because placing files and keys for the test is not recorded as a change.
        EXPECT_TRUE(platform.changes().empty());
        EXPECT_EQ(platform.entries(), entries);
        ASSERT_EQ(platform.injectedFailures().size(), 1u);
        EXPECT_EQ(platform.injectedFailures()[0].operation, attempt.operation);
        EXPECT_EQ(platform.callCount(attempt.operation), 1u) << "a failed call still counts";
        // The injection is used up by one call. That the same attempt now works also shows that
        // the failed one left the machine as it was and took no answer from the queue.
        EXPECT_TRUE(attempt.call(platform)) << "the second call goes through";
    }
    // A failed box uses no answer and is marked.
    MemoryPlatform platform = injectionWorld();
    platform.failCall(Operation::MessageBox, 1);
    platform.messageBox({{"q", TextCodePage::Ansi}}, "t", DialogKind::QuestionYesNo);
    // A program that asks again after a failed box therefore gets the answer meant for the first
    // one.
    EXPECT_EQ(platform.answersLeft(), 1u);
    ASSERT_EQ(platform.messageBoxes().size(), 1u);
    EXPECT_TRUE(platform.messageBoxes()[0].failed);
    // Failed and unexpected are kept apart: a box that fails by injection says nothing about
    // whether the test foresaw it.
    EXPECT_FALSE(platform.messageBoxes()[0].unexpected);
}

// ---------------------------------------------------------------------------
// The call record, the answerer and the call budget
// ---------------------------------------------------------------------------

TEST(MemoryPlatformCalls, EveryCallIsRecordedWithItsArgumentsAndResult) {
    MemoryPlatform platform = injectionWorld();
    // Lets the first fullPath call give a result and the second fail, so the record shows both
    // forms of the same operation.
    platform.failCall(Operation::FullPath, 2);
    platform.readProfileString("G", "k", 256, kIni);
    platform.writeProfileString("G", "k2", "w", kIni);
    platform.readRegistryText(RegistryRoot::CurrentUser, "Software\\A", "V", RegistryView::Bits64);
    platform.attributes(kIni);
    platform.attributes("C:\\missing");
    platform.fullPath("C:\\p\\.\\f.ini");
    platform.fullPath("C:\\p");
    platform.copyFile(kIni, "C:\\p\\g.ini");
    platform.messageBox({{"a", TextCodePage::Ansi}, {"\x83\x76", TextCodePage::Japanese}}, "t",
                        DialogKind::QuestionYesNo);
    platform.pause(200);
    platform.endProcess(0);
    platform.desktopFolder();

    struct Row {
        Operation operation;
        std::vector<std::string> arguments;
        std::optional<std::string> result;
    };
    // The form of each entry: roots by their short names, the 64-bit view as an argument of its
    // own, numbers in decimal, so attributes 0x20 read 32. The capacity of a profile read is left
    // out. Writes and copies have no result even when they succeed, so a missing result does not
    // by itself mean failure.
    const std::vector<Row> rows = {
        {Operation::ReadProfileString, {"G", "k", kIni}, "v"},
        {Operation::WriteProfileString, {"G", "k2", "w", kIni}, std::nullopt},
        {Operation::ReadRegistryValue, {"HKCU", "Software\\A", "V", "64-bit view"}, "x"},
        {Operation::Attributes, {kIni}, "32"},
        {Operation::Attributes, {"C:\\missing"}, std::nullopt},
        {Operation::FullPath, {"C:\\p\\.\\f.ini"}, kIni},
        {Operation::FullPath, {"C:\\p"}, std::nullopt},  // failed by injection
        {Operation::CopyFile, {kIni, "C:\\p\\g.ini"}, std::nullopt},
        {Operation::MessageBox, {"a\x83\x76", "t"}, std::nullopt},
        {Operation::Pause, {"200"}, std::nullopt},
        {Operation::EndProcess, {"0"}, std::nullopt},
        {Operation::DesktopFolder, {}, std::nullopt},  // after the end: fails
    };
    ASSERT_EQ(platform.calls().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(::testing::Message()
                     << "call " << i << ": " << operationName(rows[i].operation));
        const PlatformCall& call = platform.calls()[i];
        EXPECT_EQ(call.operation, rows[i].operation);
        EXPECT_EQ(call.arguments, rows[i].arguments);
        EXPECT_EQ(call.result, rows[i].result);
    }
    platform.clearCalls();
    EXPECT_TRUE(platform.calls().empty());
    // All twelve calls still count after the record is emptied, so numbers for injected failures
    // keep their meaning across clearCalls.
    EXPECT_EQ(platform.totalCalls(), rows.size()) << "counting goes on";
}

TEST(MemoryPlatformCalls, TheAnswererAnswersShownBoxesByTheirText) {
    MemoryPlatform platform;
    // Would answer the first box if the queue were used; it must still be there at the end of the
    // answerer's turn.
    platform.queueAnswer(Button::Cancel);
    std::vector<std::string> asked;
    platform.setAnswerer([&](const std::string& text, const std::string& caption,
                             DialogKind kind) -> std::optional<Button> {
        asked.push_back(text + "|" + caption + "|" + std::to_string(static_cast<int>(kind)));
        if (text == "q") return Button::No;
        // Giving nothing means that the test does not know this box, which is treated like an
        // empty queue: the answer is None and the box is unexpected.
        return std::nullopt;
    });
    platform.failCall(Operation::MessageBox, 2);
    EXPECT_EQ(platform.messageBox({{"q", TextCodePage::Ansi}}, "t", DialogKind::QuestionYesNo),
              Button::No);
    EXPECT_EQ(platform.messageBox({{"q", TextCodePage::Ansi}}, "t", DialogKind::QuestionYesNo),
              Button::None);
    EXPECT_EQ(platform.messageBox({{"other", TextCodePage::Ansi}}, "e", DialogKind::ErrorOk),
              Button::None);
    // Three boxes were asked for and two reached the answerer, the second having failed before it.
    // The numbers at the end are the enumerators: 2 for QuestionYesNo, 0 for ErrorOk.
    EXPECT_EQ(asked, (std::vector<std::string>{"q|t|2", "other|e|0"}))
        << "a failed box asks nothing";
    EXPECT_TRUE(platform.hadUnexpectedMessageBox());
    EXPECT_FALSE(platform.messageBoxes()[1].unexpected);
    EXPECT_TRUE(platform.messageBoxes()[2].unexpected);
    EXPECT_EQ(platform.answersLeft(), 1u) << "the queue is not used beside an answerer";

    // An empty function takes the answerer away, and the queue is used again: the next box gets
    // the Cancel that has waited since the start.
    platform.setAnswerer({});
    EXPECT_EQ(platform.messageBox({{"q", TextCodePage::Ansi}}, "t", DialogKind::QuestionYesNo),
              Button::Cancel);
}

TEST(MemoryPlatformCalls, BeyondTheBudgetEveryCallIsWithoutEffectAndFailableOnesFail) {
    for (const Attempt& attempt : attempts()) {
        SCOPED_TRACE(operationName(attempt.operation));
        MemoryPlatform platform = injectionWorld();
        // With a budget of 0 the very first call already lies beyond it.
        platform.setCallBudget(0);
        const auto entries = platform.entries();
        EXPECT_FALSE(attempt.call(platform));
        EXPECT_TRUE(platform.callBudgetSpent());
        EXPECT_TRUE(platform.changes().empty());
        EXPECT_EQ(platform.entries(), entries);
        // Unlike an injected failure, which leaves a marked box or open behind, a call beyond the
        // budget leaves no event and no record. It is not counted as a call after the end either,
        // so the two faults can be told apart.
        EXPECT_TRUE(platform.events().empty());
        EXPECT_TRUE(platform.calls().empty()) << "nothing recorded beyond the budget";
        EXPECT_TRUE(platform.callsAfterEnd().empty());
    }
    MemoryPlatform platform;
    platform.setCallBudget(2);
    // Calls that cannot fail use up the budget too: this pause is the first of the two.
    platform.pause(1);
    EXPECT_TRUE(platform.attributes("C:\\"));
    EXPECT_FALSE(platform.callBudgetSpent()) << "two calls fit a budget of two";
    EXPECT_EQ(platform.lowerCase("AB"), "ab") << "what cannot fail still gives its result";
    platform.pause(2);
    // Beyond the budget even the end of the process has no effect, so ended stays false below.
    platform.endProcess(0);
    EXPECT_TRUE(platform.callBudgetSpent());
    EXPECT_EQ(platform.pauses(), std::vector<unsigned>{1});
    EXPECT_FALSE(platform.ended());
    EXPECT_EQ(platform.calls().size(), 2u);
    // The pause and the attributes within the budget, then lowerCase, the second pause and the end
    // beyond it: five are counted although only two are recorded.
    EXPECT_EQ(platform.totalCalls(), 5u);
}

}  // namespace
}  // namespace setup
