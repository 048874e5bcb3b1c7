// The shared profile-string table (tests/cases/profile_cases.h) against the
// real GetPrivateProfileStringA / WritePrivateProfileStringA, through the
// Win32 platform. Each case gets a fresh file in a scratch folder.
#include <gtest/gtest.h>

#include "cases/profile_cases.h"
#include "scratch.h"

namespace setup::platform_tests {
namespace {

using profile_cases::ProfileCase;
using profile_cases::ProfileStep;
using profile_cases::StepKind;

std::string describe(const ProfileStep& step, std::size_t index) {
    const char* kind = step.kind == StepKind::Read    ? "read"
                       : step.kind == StepKind::Write ? "write"
                                                      : "delete";
    return "step " + std::to_string(index) + ": " + kind + " [" + step.section + "] " + step.key;
}

TEST(ProfileStrings, TheSharedCasesHoldOnTheRealFunctions) {
    PlatformServices& platform = win32Platform();
    ScratchFolder scratch;
    std::size_t number = 0;
    for (const ProfileCase& profileCase : profile_cases::profileCases()) {
        SCOPED_TRACE(profileCase.name);
        // A new name per case: Wine caches profile files by name and time.
        const std::string path = scratch / ("case" + std::to_string(number++) + ".inf");
        if (profileCase.initialBytes) {
            ASSERT_TRUE(writeBytes(path, *profileCase.initialBytes));
        }

        // Held open with share mode FILE_SHARE_READ, the file can still be read
        // by the profile functions but neither written nor replaced.
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (profileCase.unwritable) {
            ASSERT_TRUE(profileCase.initialBytes.has_value());
            holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        for (std::size_t i = 0; i < profileCase.steps.size(); ++i) {
            const ProfileStep& step = profileCase.steps[i];
            SCOPED_TRACE(describe(step, i));
            switch (step.kind) {
                case StepKind::Read:
                    EXPECT_EQ(
                        platform.readProfileString(step.section, step.key, step.capacity, path),
                        step.value);
                    break;
                case StepKind::Write:
                    EXPECT_EQ(platform.writeProfileString(step.section, step.key, step.value, path),
                              step.succeeds);
                    break;
                case StepKind::DeleteKey:
                    EXPECT_EQ(platform.deleteProfileKey(step.section, step.key, path),
                              step.succeeds);
                    break;
            }
        }
        if (holder != INVALID_HANDLE_VALUE) {
            CloseHandle(holder);
            EXPECT_EQ(readBytes(path), *profileCase.initialBytes);
        }
    }
}

}  // namespace
}  // namespace setup::platform_tests
