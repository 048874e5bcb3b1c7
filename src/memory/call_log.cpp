// LoggedPlatform's log of calls; see call_log.h.
#include "memory/call_log.h"

#include <utility>

namespace setup {

// The budget comes first: a call beyond it is not even recorded, so that a
// run that would not end keeps no growing record.
CallLog::Outcome CallLog::begin(Operation operation,
                                std::initializer_list<std::string_view> arguments,
                                bool processEnded) {
    // Counted before any early return, so calls refused below still move the numbers that fail
    // rules are matched against.
    ++total_;
    const std::size_t count = ++counts_[static_cast<std::size_t>(operation)];
    // Stops keepResult from writing over an earlier call's result when this call isn't recorded.
    lastRecorded_ = false;
    if (budget_ && total_ > *budget_) {
        budgetSpent_ = true;
        return Outcome::AfterEnd;
    }
    if (record_) {
        calls_.push_back({operation, std::vector<std::string>(arguments.begin(), arguments.end()),
                          std::nullopt});
        lastRecorded_ = true;
    }
    if (processEnded) {
        afterEnd_.push_back(operation);
        return Outcome::AfterEnd;
    }
    // The call has its number already, so a Once rule for overall call 3 never fires if call 3 is
    // an operation that cannot fail.
    if (!canFail(operation)) return Outcome::Run;
    for (const FailRule& rule : rules_) {
        if (!rule.overall && rule.operation != operation) continue;
        const std::size_t number = rule.overall ? total_ : count;
        // With nth 2, Once fails call 2 alone; the other mode fails calls 2, 3 and onwards.
        const bool hit = rule.mode == FailMode::Once ? number == rule.nth : number >= rule.nth;
        if (hit) {
            injected_.push_back({operation, count, total_});
            return Outcome::Fail;
        }
    }
    return Outcome::Run;
}

void CallLog::keepResult(std::optional<std::string> result) {
    if (lastRecorded_) calls_.back().result = std::move(result);
}

std::size_t CallLog::count(Operation operation) const {
    return counts_[static_cast<std::size_t>(operation)];
}

void CallLog::failCall(Operation operation, std::size_t nth, FailMode mode) {
    rules_.push_back({false, operation, nth, mode});
}

void CallLog::failOverallCall(std::size_t nth, FailMode mode) {
    // The operation here is a filler, since begin ignores it when overall is set.
    rules_.push_back({true, Operation::ReadProfileString, nth, mode});
}

void CallLog::clear() {
    // Counts and rules stay, so call numbering runs on across a clear.
    calls_.clear();
    ++clears_;
}

CallMark CallLog::mark() const { return CallMark{total_, calls_.size(), clears_}; }

std::span<const PlatformCall> CallLog::since(const CallMark& mark) const {
    // A mark from before a clear yields an empty span, as its index refers to discarded entries.
    if (mark.cleared != clears_ || mark.recorded > calls_.size()) return {};
    // Views calls_ directly, so a later recorded call or a clear can invalidate it.
    return std::span<const PlatformCall>(calls_).subspan(mark.recorded);
}

}  // namespace setup
