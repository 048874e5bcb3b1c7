// Reads and writes of the description file: capacities, trimming and the
// fixed pause after each access.
#include "description/description_file.h"

#include <gtest/gtest.h>

#include "memory/memory_platform.h"

namespace setup {
namespace {

const char kPath[] = "D:\\Src\\p.inf";

// The 300-letter value is longer than the General, Files and Delete limits, so it comes back as
// 255, 259 and 255 letters, while DelFiles returns it whole. The pause depends on the section, not
// on the result: blank and missing values wait just as long.
TEST(DescriptionFile, ReadsAreCutThenTrimmedAndPaused) {
    const std::string longValue(300, 'v');
    struct Row {
        std::string section;
        std::size_t capacity;
        std::string value;
        unsigned pause;
    };
    // The last row spells the section in lower case and expects the same 500 ms, so the pause is
    // chosen without regard to case.
    const Row rows[] = {
        {"General", kCapacityGeneral, std::string(255, 'v'), 200},
        {"Files", kCapacityFiles, std::string(259, 'v'), 500},
        {"Delete", kCapacityDelete, std::string(255, 'v'), 500},
        {"DelFiles", kCapacityDelFiles, longValue, 300},
        {"files", kCapacityFiles, std::string(259, 'v'), 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.section);
        MemoryPlatform platform;
        platform.addFile(kPath, "[" + row.section + "]\r\nk=" + longValue +
                                    "\r\nblank=  \t \r\n"
                                    "padded= \t a b \t\r\n");
        DescriptionFile description(platform, kPath);
        EXPECT_EQ(description.readValue(row.section.c_str(), "k", row.capacity), row.value);
        EXPECT_EQ(description.readValue(row.section.c_str(), "K", row.capacity), row.value);
        EXPECT_EQ(description.readValue(row.section.c_str(), "padded", row.capacity), "a b");
        EXPECT_EQ(description.readValue(row.section.c_str(), "blank", row.capacity), "");
        EXPECT_EQ(description.readValue(row.section.c_str(), "missing", row.capacity), "");
        // A section without a pause of its own gets 500 ms, even though nothing is found.
        EXPECT_EQ(description.readValue("NoSection", "k", row.capacity), "");
        EXPECT_EQ(platform.pauses(), (std::vector<unsigned>{row.pause, row.pause, row.pause,
                                                            row.pause, row.pause, 500}));
    }
}

TEST(DescriptionFile, CutFallsBeforeTheTrim) {
    MemoryPlatform platform;
    // 254 letters, a blank, then more: cut at 255 leaves a trailing blank.
    platform.addFile(kPath, "[General]\r\nName=" + std::string(254, 'n') + " tail\r\n");
    DescriptionFile description(platform, kPath);
    // The cut leaves 254 letters and the blank, and the trim then removes the blank. Trimming
    // first would leave it in place, giving 255 characters.
    EXPECT_EQ(description.readValue("General", "Name", kCapacityGeneral), std::string(254, 'n'));
}

// The refused write pauses too, hence three pauses for three calls. Writes to DelFiles wait 500
// ms, although reads of it wait 300.
TEST(DescriptionFile, WritesAndDeletesPauseAndReportRefusal) {
    MemoryPlatform platform;
    platform.addFile(kPath, "[General]\r\nName=x\r\n");
    DescriptionFile description(platform, kPath);
    EXPECT_TRUE(description.writeValue("DelFiles", "0", "C:\\T\\PlugIns\\a.dll"));
    EXPECT_EQ(platform.profileValue(kPath, "DelFiles", "0"), "C:\\T\\PlugIns\\a.dll");
    EXPECT_TRUE(description.deleteValue("DelFiles", "0"));
    EXPECT_EQ(platform.profileValue(kPath, "DelFiles", "0"), std::nullopt);
    platform.setImmutable(kPath);
    EXPECT_FALSE(description.writeValue("DelFiles", "0", "x"));
    EXPECT_EQ(platform.pauses(), (std::vector<unsigned>{500, 500, 500}));
}

}  // namespace
}  // namespace setup
