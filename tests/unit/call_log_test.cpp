// The call log (platform/call_log): counting, failure rules by operation
// and overall, the budget, and the record's mark and since; the first test
// through LoggedPlatform over MemoryPlatform, whose every call goes through
// the log.
#include "memory/call_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/logged_platform.h"
#include "memory/memory_platform.h"

namespace setup {
namespace {

TEST(CallLog, NthCallOnceOrFromThenOn) {
    struct Row {
        const char* name;
        bool overall;
        std::size_t nth;
        FailMode mode;
        std::vector<bool> results;  // of six attributes() calls, each after one pause
    };
    // The calls alternate pause, attributes: overall numbers 2, 4, 6... are attributes.
    const Row rows[] = {
        {"third call once", false, 3, FailMode::Once, {true, true, false, true, true, true}},
        {"third call from then on",
         false,
         3,
         FailMode::FromThenOn,
         {true, true, false, false, false, false}},
        {"first call once", false, 1, FailMode::Once, {false, true, true, true, true, true}},
        {"a call that never comes", false, 9, FailMode::Once, {true, true, true, true, true, true}},
        {"overall call 4 once", true, 4, FailMode::Once, {true, false, true, true, true, true}},
        {"overall call 5 is a pause",
         true,
         5,
         FailMode::Once,
         {true, true, true, true, true, true}},
        {"overall call 5 from then on",
         true,
         5,
         FailMode::FromThenOn,
         {true, true, false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryPlatform machine;
        LoggedPlatform platform(machine);
        if (row.overall) {
            platform.log().failOverallCall(row.nth, row.mode);
        } else {
            platform.log().failCall(Operation::Attributes, row.nth, row.mode);
        }
        std::vector<bool> results;
        for (int i = 0; i < 6; ++i) {
            platform.pause(1);
            results.push_back(platform.attributes("C:\\").has_value());
        }
        EXPECT_EQ(results, row.results);
        EXPECT_EQ(machine.pauses().size(), 6u) << "pauses cannot fail";
        EXPECT_EQ(platform.log().count(Operation::Attributes), 6u);
        EXPECT_EQ(platform.log().count(Operation::Pause), 6u);
        EXPECT_EQ(platform.log().total(), 12u);
        std::size_t failures = 0;
        for (bool ok : results) failures += ok ? 0 : 1;
        ASSERT_EQ(platform.log().injected().size(), failures);
        if (failures > 0) {
            const InjectedFailure& first = platform.log().injected()[0];
            EXPECT_EQ(first.overallCall, first.operationCall * 2);
        }
    }
    MemoryPlatform machine;
    LoggedPlatform platform(machine);
    platform.log().failCall(Operation::Attributes, 1, FailMode::FromThenOn);
    EXPECT_FALSE(platform.attributes("C:\\"));
    platform.log().clearFailures();
    EXPECT_TRUE(platform.attributes("C:\\"));
}

std::vector<Operation> operationsOf(std::span<const PlatformCall> calls) {
    std::vector<Operation> out;
    for (const PlatformCall& call : calls) out.push_back(call.operation);
    return out;
}

TEST(CallLog, SinceAMarkGivesTheCallsRecordedAfterIt) {
    CallLog log;
    log.begin(Operation::Pause, {"1"}, false);
    const CallMark start = log.mark();
    EXPECT_TRUE(log.since(start).empty());
    log.begin(Operation::FullPath, {"a"}, false);
    log.keepResult(std::string("C:\\Work\\a"));
    log.begin(Operation::Attributes, {"b"}, false);
    ASSERT_EQ(log.since(start).size(), 2u);
    EXPECT_EQ(log.since(start)[0].arguments, std::vector<std::string>{"a"});
    EXPECT_EQ(log.since(start)[0].result, "C:\\Work\\a");
    EXPECT_EQ(log.since(start)[1].result, std::nullopt);
    EXPECT_EQ(log.countSince(start), 2u);

    // Calls not recorded still count; since() gives only what was recorded.
    log.setRecording(false);
    log.begin(Operation::Pause, {"2"}, false);
    log.keepResult(std::string("kept nowhere"));
    log.setRecording(true);
    log.begin(Operation::EndProcess, {"0"}, false);
    EXPECT_EQ(operationsOf(log.since(start)),
              (std::vector<Operation>{Operation::FullPath, Operation::Attributes,
                                      Operation::EndProcess}));
    EXPECT_EQ(log.since(start)[1].result, std::nullopt) << "the unrecorded call kept nothing";
    EXPECT_EQ(log.countSince(start), 4u);

    // A clear leaves nothing of the calls after an earlier mark.
    const CallMark late = log.mark();
    log.clear();
    const CallMark afterClear = log.mark();
    log.begin(Operation::Pause, {"3"}, false);
    EXPECT_TRUE(log.since(start).empty());
    EXPECT_TRUE(log.since(late).empty());
    EXPECT_EQ(operationsOf(log.since(afterClear)), std::vector<Operation>{Operation::Pause});
    EXPECT_EQ(log.total(), 6u) << "counting goes on through a clear";
}

// The budget comes before the record, the process end before the failure
// rules: a call beyond the budget is neither recorded nor counted as after
// the end; a call after the end is recorded but never injected a failure.
TEST(CallLog, BudgetThenEndThenFailureRules) {
    CallLog log;
    log.failOverallCall(1, FailMode::FromThenOn);
    log.setBudget(3);
    EXPECT_EQ(log.begin(Operation::Attributes, {}, false), CallLog::Outcome::Fail);
    EXPECT_EQ(log.begin(Operation::Pause, {}, false), CallLog::Outcome::Run)
        << "a pause cannot fail";
    EXPECT_EQ(log.begin(Operation::Attributes, {}, true), CallLog::Outcome::AfterEnd);
    EXPECT_FALSE(log.budgetSpent());
    EXPECT_EQ(log.begin(Operation::Attributes, {}, false), CallLog::Outcome::AfterEnd);
    EXPECT_TRUE(log.budgetSpent());
    EXPECT_EQ(log.injected().size(), 1u);
    EXPECT_EQ(log.afterEnd(), std::vector<Operation>{Operation::Attributes});
    EXPECT_EQ(log.calls().size(), 3u);
    EXPECT_EQ(log.count(Operation::Attributes), 3u);
    EXPECT_EQ(log.total(), 4u);
}

}  // namespace
}  // namespace setup
