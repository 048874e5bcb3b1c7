// The shared description-file cases against MemoryPlatform: the same table
// the Windows runner checks against the real profile functions under Wine.
// A file that cannot be written is tried in each of the fake's three ways
// (held open, immutable, read-only).
#include "cases/profile_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "memory/memory_platform.h"
#include "support/shown_bytes.h"

namespace setup {
namespace {

using profile_cases::ProfileCase;
using profile_cases::ProfileStep;
using profile_cases::StepKind;

// Must stay above kFile, which is built from it: globals in one file are initialized in the order
// they are defined.
const std::string kFolder = "C:\\Cases\\";
const std::string kFile = kFolder + "case.inf";

// The ways runCase can make the file unwritable, with None for cases that may write.
enum class Refusal { None, HeldOpen, Immutable, ReadOnly };

const char* refusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            return "writable";
        case Refusal::HeldOpen:
            return "held open";
        case Refusal::Immutable:
            return "immutable";
        case Refusal::ReadOnly:
            return "read-only";
    }
    return "?";
}

// Runs the steps in order on one platform, so a later read sees what earlier steps wrote. A failed
// ASSERT leaves only this function, and the caller goes on with its next run.
void runCase(const ProfileCase& testCase, Refusal refusal) {
    MemoryPlatform platform;
    platform.addFolder(kFolder);
    // A case without initialBytes starts with no file at all, which is not the same as an empty
    // one.
    if (testCase.initialBytes) platform.addFile(kFile, *testCase.initialBytes);
    // Starts true so that None passes the assertion below; the other cases replace it with the
    // result of marking the file.
    bool refused = true;
    switch (refusal) {
        case Refusal::None:
            break;
        case Refusal::HeldOpen:
            refused = platform.setHeldOpen(kFile);
            break;
        case Refusal::Immutable:
            refused = platform.setImmutable(kFile);
            break;
        case Refusal::ReadOnly:
            refused = platform.setReadOnly(kFile);
            break;
    }
    ASSERT_TRUE(refused) << "the file is there to be made unwritable";

    for (std::size_t i = 0; i < testCase.steps.size(); ++i) {
        const ProfileStep& step = testCase.steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " [" + step.section + "] " + shown(step.key));
        switch (step.kind) {
            case StepKind::Read:
                EXPECT_EQ(
                    shown(platform.readProfileString(step.section, step.key, step.capacity, kFile)),
                    shown(step.value))
                    << "capacity " << step.capacity;
                break;
            case StepKind::Write:
                EXPECT_EQ(platform.writeProfileString(step.section, step.key, step.value, kFile),
                          step.succeeds)
                    << "writing " << shown(step.value);
                break;
            case StepKind::DeleteKey:
                EXPECT_EQ(platform.deleteProfileKey(step.section, step.key, kFile), step.succeeds);
                break;
        }
    }
    // The contents must equal the initial bytes, and the platform must have recorded no change, so
    // a write that puts the same bytes back is caught too.
    if (refusal != Refusal::None) {
        EXPECT_EQ(platform.fileContents(kFile), testCase.initialBytes)
            << "an unwritable file stays";
        EXPECT_TRUE(platform.changes().empty());
    }
}

TEST(ProfileCases, MemoryPlatformGivesWhatWineGave) {
    // The loop below would pass without checking anything if the table were empty.
    ASSERT_FALSE(profile_cases::profileCases().empty());
    for (const ProfileCase& testCase : profile_cases::profileCases()) {
        const Refusal refusals[] = {Refusal::HeldOpen, Refusal::Immutable, Refusal::ReadOnly};
        if (!testCase.unwritable) {
            SCOPED_TRACE(testCase.name);
            runCase(testCase, Refusal::None);
            continue;
        }
        // The file is marked after it is added, so without initial bytes there would be nothing to
        // mark. Being fatal here, this ends the test and leaves the remaining cases unrun.
        ASSERT_TRUE(testCase.initialBytes) << testCase.name << ": an unwritable file must exist";
        for (Refusal refusal : refusals) {
            SCOPED_TRACE(std::string(testCase.name) + " (" + refusalName(refusal) + ")");
            runCase(testCase, refusal);
        }
    }
}

}  // namespace
}  // namespace setup
