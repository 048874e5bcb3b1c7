// The pieces behind setup-check --winget: SHA-256, inflate, the ZIP reader,
// the package's values as setup.exe reads them, the elevation of the
// program's own manifest and the values a manifest refuses. The manifests
// themselves are validated against winget's schemas by
// check_winget_schema.py, over archives Python's zipfile makes.
#include "checker/winget_manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "checker/sha256.h"
#include "checker/zip_archive.h"
#include "driver/run_outcome.h"

namespace setup {
namespace {

TEST(Sha256, KnownDigests) {
    struct Row {
        std::string bytes;
        const char* digest;
    };
    const Row rows[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {std::string(1000000, 'a'),
         "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.size());
        EXPECT_EQ(sha256Hex(row.bytes), row.digest);
    }
}

// Deflate data made by zlib: a fixed-code block and a dynamic one.
const std::string kFixed(
    "\x8B\x76\x4F\xCD\x4B\x2D\x4A\xCC\x89\xE5\xE5\xF2\x4B\xCC\x4D\xB5\xF5\xAD\x54\x08\xC8\x29\x4D"
    "\xCF\xCC\xE3\xE5\x02\x00",
    29);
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

std::string fileList() {
    std::string text = "[Files]\r\n";
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + "=file" + std::to_string(i) + ".dll\r\n";
    return text;
}

TEST(Inflate, BlocksOfEveryKindAndDamagedData) {
    struct Row {
        const char* what;
        std::string data;
        std::size_t limit;
        std::optional<std::string> bytes;
    };
    const Row rows[] = {
        {"fixed codes", kFixed, 1000, std::string("[General]\r\nName=My Plugin\r\n")},
        {"dynamic codes", kDynamic, 1000, fileList()},
        {"stored",
         std::string("\x01\x03\x00\xFC\xFF"
                     "abc",
                     8),
         10, std::string("abc")},
        {"stored, empty", std::string("\x01\x00\x00\xFF\xFF", 5), 10, std::string()},
        {"stored, length not matching its complement",
         std::string("\x01\x03\x00\xFC\xFE"
                     "abc",
                     8),
         10, std::nullopt},
        {"stored, cut short",
         std::string("\x01\x05\x00\xFA\xFF"
                     "abc",
                     8),
         10, std::nullopt},
        {"block type 3", std::string("\x07", 1), 10, std::nullopt},
        {"cut short", kDynamic.substr(0, 90), 1000, std::nullopt},
        {"no final block", std::string("\x00\x00\x00\xFF\xFF", 5), 10, std::nullopt},
        {"empty", "", 10, std::nullopt},
        {"more than the limit", kDynamic, 100, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(inflate(row.data, row.limit), row.bytes);
    }
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
}

void putLittle(std::string& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Member {
    std::string name;
    std::string stored;  // as stored
    std::uint16_t method = 0;
    std::string bytes;  // what it inflates to
    std::uint16_t flags = 0;
};

// A ZIP archive of the members, built here byte for byte, with a comment.
std::string archiveOf(const std::vector<Member>& members, const std::string& comment = "") {
    std::string archive;
    std::string directory;
    for (const Member& member : members) {
        const std::uint32_t at = static_cast<std::uint32_t>(archive.size());
        for (std::string* out : {&archive, &directory}) {
            const bool central = out == &directory;
            putLittle(*out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) putLittle(*out, 20, 2);
            putLittle(*out, 20, 2);
            putLittle(*out, member.flags, 2);
            putLittle(*out, member.method, 2);
            putLittle(*out, 0, 4);  // time and date
            putLittle(*out, crc32(member.bytes), 4);
            putLittle(*out, static_cast<std::uint32_t>(member.stored.size()), 4);
            putLittle(*out, static_cast<std::uint32_t>(member.bytes.size()), 4);
            putLittle(*out, static_cast<std::uint32_t>(member.name.size()), 2);
            putLittle(*out, 0, 2);
            if (central) {
                putLittle(*out, 0, 2);
                putLittle(*out, 0, 2);
                putLittle(*out, 0, 2);
                putLittle(*out, 0, 4);
                putLittle(*out, at, 4);
            }
            *out += member.name;
        }
        archive += member.stored;
    }
    const std::uint32_t directoryAt = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    putLittle(archive, 0x06054b50, 4);
    putLittle(archive, 0, 4);
    putLittle(archive, static_cast<std::uint32_t>(members.size()), 2);
    putLittle(archive, static_cast<std::uint32_t>(members.size()), 2);
    putLittle(archive, static_cast<std::uint32_t>(directory.size()), 4);
    putLittle(archive, directoryAt, 4);
    putLittle(archive, static_cast<std::uint32_t>(comment.size()), 2);
    return archive + comment;
}

Member stored(const std::string& name, const std::string& bytes) {
    return Member{name, bytes, 0, bytes, 0};
}

TEST(ZipArchive, EntriesAndTheirBytes) {
    const std::string archive = archiveOf({stored("pkg/", ""), stored("pkg/a.txt", "stored text"),
                                           Member{"pkg/b.inf", kDynamic, 8, fileList(), 0}},
                                          "an archive comment");
    const auto entries = zipEntries(archive);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_TRUE((*entries)[0].isFolder());
    EXPECT_EQ((*entries)[1].name, "pkg/a.txt");
    EXPECT_EQ(zipEntryBytes(archive, (*entries)[1]), "stored text");
    EXPECT_EQ(zipEntryBytes(archive, (*entries)[2]), fileList());

    struct Row {
        const char* what;
        std::string archive;
        bool listed;
    };
    Member damaged = stored("a.txt", "text");
    damaged.bytes = "texT";                              // as long, but its CRC is another text's
    Member shrunk{"b.txt", kDynamic, 9, fileList(), 0};  // Deflate64
    const Row refused[] = {
        {"a CRC of other bytes", archiveOf({damaged}), true},
        {"another method", archiveOf({shrunk}), true},
        {"encrypted", archiveOf({Member{"a.txt", "text", 0, "text", 1}}), false},
        {"no end record", archiveOf({stored("a.txt", "text")}).substr(0, 60), false},
        {"no archive", "just some bytes that are longer than an end record", false},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        const auto listed = zipEntries(row.archive);
        EXPECT_EQ(listed.has_value(), row.listed);
        if (listed) {
            ASSERT_EQ(listed->size(), 1u);
            EXPECT_EQ(zipEntryBytes(row.archive, (*listed)[0]), std::nullopt);
        }
    }
}

const char kProgram[] = "MZ...<requestedExecutionLevel level=\"requireAdministrator\" />...";

TEST(WingetPackage, ValuesAsSetupReadsThemInTheCodePage) {
    // "プラグイン" in Shift_JIS, quoted as a description file may quote it.
    const std::string inf =
        "[General]\r\nName=\"\x83\x76\x83\x89\x83\x4F\x83\x43\x83\x93\"\r\nUninstallKey=Key\r\n"
        "Version= 2.1 \r\nPublisher=Works\r\n";
    const std::string archive = archiveOf({stored("Folder/Setup.EXE", kProgram),
                                           stored("Folder/p.inf", inf), stored("other.inf", inf)});
    const WingetReading reading = readWingetPackage(archive, CodePage::Japanese);
    ASSERT_TRUE(reading.package.has_value()) << reading.error;
    EXPECT_EQ(reading.package->name,
              "\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xB0\xE3\x82\xA4\xE3\x83\xB3");
    EXPECT_EQ(reading.package->version, "2.1");
    EXPECT_EQ(reading.package->uninstallKey, "Key");
    EXPECT_EQ(reading.package->nestedInstaller, "Folder/Setup.EXE");
    EXPECT_EQ(reading.package->elevation, "elevatesSelf");
    EXPECT_EQ(reading.package->sha256, sha256Hex(archive));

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
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        const WingetReading failed = readWingetPackage(row.archive, CodePage::Western);
        EXPECT_FALSE(failed.package.has_value());
        EXPECT_FALSE(failed.error.empty());
    }
}

TEST(WingetPackage, ElevationFollowsTheProgramsManifest) {
    std::ifstream in(SETUP_SOURCE_DIR "/src/driver/resources/setup.manifest.in", std::ios::binary);
    const std::string manifest((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(elevationOf(manifest), "elevatesSelf") << "setup.exe's own manifest";
    EXPECT_EQ(elevationOf("<requestedExecutionLevel level=\"asInvoker\"/>"), "");
    EXPECT_EQ(elevationOf("<requestedExecutionLevel level=\"highestAvailable\"/>"), "");
    EXPECT_EQ(elevationOf("<requestedExecutionLevel/> level=\"requireAdministrator\""), "");
    EXPECT_EQ(elevationOf("MZ no manifest"), "");
}

TEST(WingetPackage, ValuesNoManifestTakes) {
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
        EXPECT_EQ(!wingetValueError(row.package).empty(), row.refused);
    }
}

TEST(WingetPackage, TheExitCodeTableHasARowPerUnattendedEnding) {
    for (const bool japanese : {false, true}) {
        const std::string table = exitCodeTable(japanese);
        for (const RunOutcomeRow& row : kRunOutcomes) {
            const std::string line = "| " + std::to_string(row.exitCode) + " | " +
                                     (japanese ? row.japanese : row.english) + " |\n";
            EXPECT_EQ(table.find(line) != std::string::npos, row.unattended) << line;
        }
    }
}

}  // namespace
}  // namespace setup
