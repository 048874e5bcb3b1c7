// LoggedPlatform's log of calls: how often each operation was called,
// which calls to fail (by operation or overall), a budget of calls after
// which every call acts as after the process end, and the record of the
// calls with their arguments and results.
//
// It decides a call's outcome and keeps the record; it knows nothing of what
// a call does. Plain values, no system, no global state.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_operations.h"

namespace setup {

// How long an injected failure lasts.
enum class FailMode {
    Once,        // only the chosen call fails
    FromThenOn,  // the chosen call and every later one fail
};

// A failure that was actually injected into a call.
struct InjectedFailure {
    Operation operation;
    std::size_t operationCall;  // 1-based number of the call among this operation's calls
    std::size_t overallCall;    // 1-based number of the call among all platform calls
};

// One platform call as the program made it. result holds the text that came
// back where the operation gives one (profile value, registry text, full
// path, desktop folder, attribute bits in decimal), else nothing.
struct PlatformCall {
    Operation operation = Operation::Pause;
    std::vector<std::string> arguments;
    std::optional<std::string> result;
};

// A point in the log, to look at what came after it (since).
struct CallMark {
    std::size_t total = 0;     // calls counted before it
    std::size_t recorded = 0;  // calls recorded before it
    std::size_t cleared = 0;   // clear() calls before it
};

class CallLog {
public:
    enum class Outcome {
        Run,       // the call does its work
        Fail,      // a failure rule hit it
        AfterEnd,  // after the process end or beyond the budget: no effect
    };

    // Counts the call and records it (unless beyond the budget or recording
    // is off); its outcome. processEnded: endProcess came before it. The
    // arguments are copied only into a record.
    Outcome begin(Operation operation, std::initializer_list<std::string_view> arguments,
                  bool processEnded);
    // Keeps the text result in the last call's record, when it was recorded.
    void keepResult(std::optional<std::string> result);
    // The last call was recorded: a result is worth making for keepResult.
    bool lastRecorded() const { return lastRecorded_; }

    std::size_t count(Operation operation) const;
    std::size_t total() const { return total_; }
    // Calls made after the process end (not those beyond the budget), in order.
    const std::vector<Operation>& afterEnd() const { return afterEnd_; }

    // Fails the nth call (1-based, counted since construction) of the operation.
    void failCall(Operation operation, std::size_t nth, FailMode mode = FailMode::Once);
    // Fails the nth call overall; no effect on an operation that cannot fail.
    void failOverallCall(std::size_t nth, FailMode mode = FailMode::Once);
    void clearFailures() { rules_.clear(); }
    const std::vector<InjectedFailure>& injected() const { return injected_; }

    // Lets this many calls in all run; every later one acts as after the
    // process end, is neither recorded nor kept in afterEnd().
    void setBudget(std::size_t calls) { budget_ = calls; }
    bool budgetSpent() const { return budgetSpent_; }

    // The recorded calls, in order.
    const std::vector<PlatformCall>& calls() const { return calls_; }
    // Forgets the recorded calls; counting goes on.
    void clear();
    void setRecording(bool record) { record_ = record; }

    // Where the log stands now.
    CallMark mark() const;
    // The calls recorded after the mark, in order; empty when clear() came
    // after it (nothing of them is left to give).
    std::span<const PlatformCall> since(const CallMark& mark) const;
    // How many calls were counted after the mark (recorded or not).
    std::size_t countSince(const CallMark& mark) const { return total_ - mark.total; }

private:
    struct FailRule {
        bool overall = false;
        Operation operation = Operation::ReadProfileString;
        std::size_t nth = 0;
        FailMode mode = FailMode::Once;
    };
    std::vector<FailRule> rules_;
    std::size_t counts_[kOperationCount] = {};
    std::size_t total_ = 0;
    std::optional<std::size_t> budget_;
    bool budgetSpent_ = false;
    std::vector<InjectedFailure> injected_;
    std::vector<PlatformCall> calls_;
    std::vector<Operation> afterEnd_;
    bool lastRecorded_ = false;
    bool record_ = true;
    std::size_t clears_ = 0;
};

}  // namespace setup
