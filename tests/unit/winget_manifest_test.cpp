// The pieces behind setup-check --winget: the SHA-256 it and --pack print,
// the ZIP reader over minizip (archives built here byte for byte, damaged
// on purpose),
// the package's values as setup.exe reads them, the elevation of the
// program's own manifest and the values a manifest refuses. The manifests
// themselves are validated against winget's schemas by
// check_winget_schema.py, over archives Python's zipfile makes.
#include "checker/winget_manifest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "checker/sha256.h"
#include "checker/zip_archive.h"
#include "common/run_outcome.h"

namespace setup {
namespace {

// sha256Hex returns an optional, so a hash that could not be made compares unequal to the digest
// and fails its row. The rows pick out the padding cases: no input at all, one block, a length
// pushed into a second block, and a long input.
TEST(Sha256, KnownDigestsInLowerCaseHex) {
    struct Row {
        std::string bytes;
        const char* digest;
    };
    // SHA-256 pads with one byte and an 8-byte length, so 56 + 1 + 8 = 65 bytes overflow a 64-byte
    // block. The million bytes are exactly 15625 blocks, which leaves the padding a block of its
    // own.
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& row : rows) {
        // The trace gives the length, since printing the text itself would put a million
        // characters in a failure message.
        SCOPED_TRACE(row.bytes.size());
        EXPECT_EQ(sha256Hex(row.bytes), row.digest);
    }
}

// Deflate data made by zlib: a fixed-code block and a dynamic one.
const std::string kFixed(
    "\x8B\x76\x4F\xCD\x4B\x2D\x4A\xCC\x89\xE5\xE5\xF2\x4B\xCC\x4D\xB5\xF5\xAD\x54\x08\xC8\x29\x4D"
    "\xCF\xCC\xE3\xE5\x02\x00",
    29);
// This must inflate to exactly what fileList() returns. If either one changes, the other has to be
// made again, or the size and CRC that archiveOf writes no longer match the data.
const std::string kDynamic(
    "\x35\xD1\x31\x6A\x03\x01\x0C\x44\xD1\xDE\xB0\x57\x09\x9E\x99\xF5\xDA\x2E\xDC\xE6\x12\x21\x5D"
    "\x62\x30\x6C\x97\xFB\x43\x8C\xFE\x6C\xA7\x5F\xE9\x21\x7D\x7D\xBE\xF6\xDF\xBF\xEF\xE5\x74\x7E"
    "\x3C\xDF\xD3\xF9\xE3\x67\xDF\x97\x93\x26\x44\x78\xC2\x44\x26\x42\xAC\x13\x2B\x71\x99\xB8\x10"
    "\xDB\xC4\x46\x5C\x27\xAE\xC4\x6D\xE2\x46\xDC\x27\xEE\x5D\x0A\x41\x87\xA1\x88\x2A\x04\x43\x75"
    "\x08\x88\x2A\x11\x14\xD5\x22\x30\xAA\x46\x70\x54\x8F\x00\xA9\x22\x41\x52\x4D\x02\xA5\xAA\x8C"
    "\xCA\x55\x19\x95\x8F\xDB\xF4\x38\x55\x19\x95\xAB\x32\x2A\x57\x65\x54\xAE\xCA\xA8\x5C\x95\x51"
    "\xB9\x2A\xA3\x72\x55\x46\xE5\xAA\x82\x2A\x55\x05\x55\xAA\x0A\xAA\x1C\x3F\xEB\xD3\xAA\x0A\xAA"
    "\x54\x15\x54\xA9\x2A\xA8\x52\x55\x50\xA5\xAA\xA0\x4A\x55\x41\x95\xAA\xFE\x01",
    180);

// The text is 589 bytes long: 9 for the section line, 10 lines of 13 and 30 lines of 15. The
// limits of 1000 and 100 in the archive test lie on either side of that.
std::string fileList() {
    std::string text = "[Files]\r\n";
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + "=file" + std::to_string(i) + ".dll\r\n";
    return text;
}

// The CRC-32 a ZIP archive keeps of a member, by zlib.
std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Writes the low byte first, as ZIP does: 0x04034b50 with width 4 gives 50 4B 03 04. Bits above
// the width are dropped silently, and a width over 4 would shift a 32-bit value too far, which is
// undefined.
void putLittle(std::string& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// What is stored and what it claims to inflate to are separate fields, and nothing checks that
// they agree, so a test can build a damaged member just by filling them in differently. The tests
// initialise it by position, so the order of the fields matters.
struct Member {
    std::string name;
    std::string stored;  // as stored
    // Goes into the headers as it stands: 0 is stored, 8 is deflate and 9 is Deflate64.
    std::uint16_t method = 0;
    // The CRC and the uncompressed size in the headers come from here, never from the stored data.
    std::string bytes;  // what it inflates to
    // Bit 0 marks a member as encrypted. The data itself is left as it is.
    std::uint16_t flags = 0;
};

// A ZIP archive of the members, built here byte for byte, with a comment;
// zip64: the central directory gives every member's sizes as 4 GiB and a
// byte, in a ZIP64 field.
std::string archiveOf(const std::vector<Member>& members, const std::string& comment = "",
                      bool zip64 = false) {
    std::string archive;
    // The central directory grows beside the archive, because it can only be appended once all the
    // members are written.
    std::string directory;
    for (const Member& member : members) {
        // Taken before the local header is added, since the central entry has to point at the
        // start of that header.
        const std::uint32_t at = static_cast<std::uint32_t>(archive.size());
        // The local and the central header share most of their fields in the same order, so one
        // pass writes both. The central one has extra fields, added where the format wants them.
        for (std::string* out : {&archive, &directory}) {
            const bool central = out == &directory;
            putLittle(*out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) putLittle(*out, 20, 2);
            putLittle(*out, 20, 2);
            putLittle(*out, member.flags, 2);
            putLittle(*out, member.method, 2);
            putLittle(*out, 0, 4);  // time and date
            putLittle(*out, crcOf(member.bytes), 4);
            // Only the central header gets the ZIP64 form; the local header keeps the real sizes.
            // A reader that took its sizes from the local header would miss the case.
            const bool large = central && zip64;
            // All ones in a 32-bit size field means that the real value is in the ZIP64 extra
            // field.
            putLittle(*out, large ? 0xFFFFFFFF : static_cast<std::uint32_t>(member.stored.size()),
                      4);
            putLittle(*out, large ? 0xFFFFFFFF : static_cast<std::uint32_t>(member.bytes.size()),
                      4);
            putLittle(*out, static_cast<std::uint32_t>(member.name.size()), 2);
            // Length of the extra field: 2 bytes of id, 2 of length and two 8-byte sizes make 20.
            putLittle(*out, large ? 20 : 0, 2);
            if (central) {
                // Comment length, disk number and internal attributes, then the 4 bytes of
                // external attributes, all zero. The offset of the local header comes last.
                putLittle(*out, 0, 2);
                putLittle(*out, 0, 2);
                putLittle(*out, 0, 2);
                putLittle(*out, 0, 4);
                putLittle(*out, at, 4);
            }
            *out += member.name;
            // The extra field has to follow the name directly, and its 20 bytes must match the
            // length written above.
            if (large) {
                putLittle(*out, 1, 2);  // the ZIP64 field: both sizes
                putLittle(*out, 16, 2);
                for (int size = 0; size < 2; ++size) {
                    putLittle(*out, 1, 4);  // the low half, then the high
                    putLittle(*out, 1, 4);
                }
            }
        }
        // The data goes into the archive alone, straight after the local header, so this stands
        // outside the loop over both headers.
        archive += member.stored;
    }
    // Must be read before the directory is appended, as the end record gives the place where the
    // directory starts.
    const std::uint32_t directoryAt = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    putLittle(archive, 0x06054b50, 4);
    putLittle(archive, 0, 4);
    // The count is written twice: entries on this disk and entries in all, the same for an archive
    // in one piece.
    putLittle(archive, static_cast<std::uint32_t>(members.size()), 2);
    putLittle(archive, static_cast<std::uint32_t>(members.size()), 2);
    putLittle(archive, static_cast<std::uint32_t>(directory.size()), 4);
    putLittle(archive, directoryAt, 4);
    // The comment follows the end record, so a reader has to search backwards for the record. The
    // length must match the comment.
    putLittle(archive, static_cast<std::uint32_t>(comment.size()), 2);
    return archive + comment;
}

Member stored(const std::string& name, const std::string& bytes) {
    return Member{name, bytes, 0, bytes, 0};
}

// The data must be raw deflate, without a zlib header. It is not inflated here, so data that
// doesn't give these bytes makes an archive the reader has to refuse.
Member deflated(const std::string& name, const std::string& data, const std::string& bytes) {
    return Member{name, data, 8, bytes, 0};
}

// First one archive with every kind of member the reader must take, then archives with one fault
// each. The last good member is a stored block inside deflate data: length 3, then its complement
// 0xFFFC.
TEST(ZipArchive, EntriesAndTheirBytes) {
    const std::string archive =
        archiveOf({stored("pkg/", ""), stored("pkg/a.txt", "stored text"),
                   deflated("pkg/b.inf", kDynamic, fileList()),
                   deflated("pkg/c.inf", kFixed, "[General]\r\nName=My Plugin\r\n"),
                   stored("pkg/empty.txt", ""),
                   deflated("pkg/d.txt",
                            std::string("\x01\x03\x00\xFC\xFF"
                                        "abc",
                                        8),
                            "abc")},
                  "an archive comment");
    const auto entries = zipEntries(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 6u);
    EXPECT_TRUE((*entries)[0].isFolder());
    EXPECT_EQ((*entries)[1].name, "pkg/a.txt");
    EXPECT_EQ((*entries)[2].size, fileList().size());
    // The folder and the empty file must give an empty string. Only a refusal gives nullopt, so
    // the two can't be mixed up.
    const std::optional<std::string> expected[] = {
        "", "stored text", fileList(), "[General]\r\nName=My Plugin\r\n", "", "abc"};
    for (std::size_t i = 0; i < entries->size(); ++i) {
        SCOPED_TRACE((*entries)[i].name);
        EXPECT_EQ(zipEntryBytes(archive, (*entries)[i], 1000), expected[i]);
    }
    EXPECT_EQ(zipEntryBytes(archive, (*entries)[2], 100), std::nullopt) << "more than the limit";

    struct Row {
        const char* what;
        std::string archive;
        // Says where the refusal must come: true when zipEntries still lists the member and
        // zipEntryBytes refuses it, false when the whole archive is refused at listing.
        bool listed;
    };
    Member damaged = stored("a.txt", "text");
    damaged.bytes = "texT";  // as long, but its CRC is another text's
    // The row without an end record keeps 60 of 112 bytes. The local part takes 39 and the
    // directory 51, so the cut falls inside the directory.
    const Row refused[] = {
        {"a CRC of other bytes", archiveOf({damaged}), true},
        {"Deflate64", archiveOf({Member{"b.txt", kDynamic, 9, fileList(), 0}}), true},
        {"deflate of block type 3", archiveOf({deflated("a.txt", std::string("\x07", 1), "x")}),
         true},
        {"deflate cut short", archiveOf({deflated("a.txt", kDynamic.substr(0, 90), fileList())}),
         true},
        {"deflate with no final block",
         archiveOf({deflated("a.txt", std::string("\x00\x00\x00\xFF\xFF", 5), "x")}), true},
        {"stored length not its complement",
         archiveOf({deflated("a.txt",
                             std::string("\x01\x03\x00\xFC\xFE"
                                         "abc",
                                         8),
                             "abc")}),
         true},
        {"encrypted", archiveOf({Member{"a.txt", "text", 0, "text", 1}}), false},
        {"sizes in ZIP64 fields", archiveOf({stored("a.txt", "text")}, "", true), false},
        {"no end record", archiveOf({stored("a.txt", "text")}).substr(0, 60), false},
        {"no archive", "just some bytes that are longer than an end record", false},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        const auto listed = zipEntries(row.archive);
        EXPECT_EQ(listed.has_value(), row.listed);
        if (listed) {
            ASSERT_EQ(listed->size(), 1u);
            // The limit of 1 MiB is far above any of these members, so a refusal here can't be due
            // to size.
            EXPECT_EQ(zipEntryBytes(row.archive, (*listed)[0], 1u << 20), std::nullopt);
        }
    }
}

const char kProgram[] = "MZ...<requestedExecutionLevel level=\"requireAdministrator\" />...";

TEST(WingetPackage, ValuesAsSetupReadsThemInTheCodePage) {
    // "プラグイン" in Shift_JIS, quoted as a description file may quote it.
    const std::string inf =
        "[General]\r\nName=\"\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\"\r\nUninstallKey=Key\r\n"
        "Version= 2.1 \r\nPublisher=Works\r\n";
    // The program's name is in mixed case and must still be found. The second description lies in
    // another folder than the program, so it must not count as a second candidate.
    const std::string archive = archiveOf({stored("Folder/Setup.EXE", kProgram),
                                           stored("Folder/p.inf", inf), stored("other.inf", inf)});
    const WingetReading reading = readWingetPackage(archive, CodePage::Japanese);
    ASSERT_TRUE(reading.package.has_value()) << reading.error;
    // The same five characters in UTF-8, with the quotes gone. The blanks around the version are
    // dropped as well.
    EXPECT_EQ(reading.package->name,
              "\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xB0\xE3\x82\xA4\xE3\x83\xB3");
    EXPECT_EQ(reading.package->version, "2.1");
    EXPECT_EQ(reading.package->uninstallKey, "Key");
    EXPECT_EQ(reading.package->nestedInstaller, "Folder/Setup.EXE");
    EXPECT_EQ(reading.package->elevation, "elevatesSelf");
    // The package holds the hash of the whole archive in upper case, while sha256Hex gives lower
    // case. The cast to unsigned char is needed because toupper is undefined for negative values.
    EXPECT_EQ(reading.package->sha256, [&] {
        std::string upper = sha256Hex(archive).value();
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }());

    struct Row {
        const char* what;
        std::string archive;
    };
    const Row refused[] = {
        {"no setup.exe", archiveOf({stored("p.inf", inf)})},
        {"two setup.exe", archiveOf({stored("setup.exe", kProgram), stored("a/setup.exe", kProgram),
                                     stored("p.inf", inf)})},
        {"no description beside it",
         archiveOf({stored("a/setup.exe", kProgram), stored("p.inf", inf)})},
        {"two descriptions",
         archiveOf({stored("setup.exe", kProgram), stored("p.inf", inf), stored("q.INF", inf)})},
        {"no Publisher", archiveOf({stored("setup.exe", kProgram),
                                    stored("p.inf",
                                           "[General]\r\nName=N\r\nUninstallKey=K\r\n"
                                           "Version=1\r\n")})},
    };
    // The one refusal whose wording is checked. The rows below only need some error text and no
    // package.
    EXPECT_EQ(readWingetPackage(
                  archiveOf({stored("setup.exe", kProgram), stored("p.inf", inf)}, "", true),
                  CodePage::Western)
                  .error,
              "not a ZIP archive this checker reads (ZIP64, encrypted or damaged?)");
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        const WingetReading failed = readWingetPackage(row.archive, CodePage::Western);
        EXPECT_FALSE(failed.package.has_value());
        EXPECT_FALSE(failed.error.empty());
    }
}

TEST(WingetPackage, ElevationFollowsTheProgramsManifest) {
    std::ifstream in(SETUP_SOURCE_DIR "/src/driver/resources/setup.manifest.in", std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string manifest((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty text, so this tells a wrong path from a wrong
    // elevation.
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(elevationOf(manifest), "elevatesSelf") << "setup.exe's own manifest";
    EXPECT_EQ(elevationOf("<requestedExecutionLevel level=\"asInvoker\"/>"), "");
    EXPECT_EQ(elevationOf("<requestedExecutionLevel level=\"highestAvailable\"/>"), "");
    // The level counts only inside the element's own tag; the same words after its end give
    // nothing.
    EXPECT_EQ(elevationOf("<requestedExecutionLevel/> level=\"requireAdministrator\""), "");
    EXPECT_EQ(elevationOf("MZ no manifest"), "");
}

TEST(WingetPackage, ValuesNoManifestTakes) {
    // Starts from values that are all accepted and changes one of them, so a refused row can only
    // be due to that value. The first row, with no change, proves the starting point.
    const auto package = [](auto change) {
        WingetPackage made;
        made.identifier = "Works.Plugin";
        made.version = "1.0";
        made.name = "Plugin";
        made.publisher = "Works";
        made.installerUrl = "https://example.com/p.zip";
        made.license = "MIT";
        made.shortDescription = "A plug-in";
        change(made);
        return made;
    };
    struct Row {
        const char* what;
        WingetPackage package;
        bool refused;
    };
    // The identifier rows sit on both sides of the limit on parts: eight pass and nine are
    // refused.
    const Row rows[] = {
        {"all fine", package([](WingetPackage&) {}), false},
        {"eight parts", package([](WingetPackage& p) { p.identifier = "a.b.c.d.e.f.g.h"; }), false},
        {"one part", package([](WingetPackage& p) { p.identifier = "Plugin"; }), true},
        {"nine parts", package([](WingetPackage& p) { p.identifier = "a.b.c.d.e.f.g.h.i"; }), true},
        {"an empty part", package([](WingetPackage& p) { p.identifier = "Works..Plugin"; }), true},
        {"a blank", package([](WingetPackage& p) { p.identifier = "My Works.Plugin"; }), true},
        {"a part of 33",
         package([](WingetPackage& p) { p.identifier = "W." + std::string(33, 'p'); }), true},
        {"a version with a slash", package([](WingetPackage& p) { p.version = "1/2"; }), true},
        {"a version with a blank", package([](WingetPackage& p) { p.version = "1.0 beta"; }),
         false},
        {"a file URL", package([](WingetPackage& p) { p.installerUrl = "file:///p.zip"; }), true},
        {"a bare scheme", package([](WingetPackage& p) { p.installerUrl = "https://"; }), true},
        {"an upper-case scheme",
         package([](WingetPackage& p) { p.installerUrl = "HTTP://x/p.zip"; }), false},
        {"a licence of two", package([](WingetPackage& p) { p.license = "BS"; }), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty error text means that the values are accepted.
        EXPECT_EQ(!wingetValueError(row.package).empty(), row.refused);
    }
}

// Checks both ways, in both languages: an ending an unattended run can have must be in the table,
// and an interactive-only one must not be.
TEST(WingetPackage, TheExitCodeTableHasARowPerUnattendedEnding) {
    for (const bool japanese : {false, true}) {
        const std::string table = exitCodeTable(japanese);
        for (const RunOutcomeRow& row : kRunOutcomes) {
            // The whole table row is searched for, bars and line end included, so a code or a text
            // that merely occurs inside another row does not count.
            const std::string line = "| " + std::to_string(row.exitCode) + " | " +
                                     (japanese ? row.japanese : row.english) + " |\n";
            EXPECT_EQ(table.find(line) != std::string::npos, row.unattended) << line;
        }
    }
}

}  // namespace
}  // namespace setup
