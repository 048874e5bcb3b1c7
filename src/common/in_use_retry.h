// Tries again a file operation that failed because another process had the
// file open for a moment (a scanner or an indexer that opened a file just
// written, a Tavik that has just closed): after a short pause, for up to 10 s
// of pauses in all. Success and every other failure end the tries at once,
// so a run without such failures pauses no more than without this rule.
//
// The one policy for copies, deletions and description-file writes; it
// shows no message: the caller reports the failure that remains.
#pragma once

#include "platform/platform_services.h"

namespace setup {

inline constexpr unsigned kInUsePause = 250;
inline constexpr unsigned kInUseLimit = 10000;  // pauses in all, in milliseconds

// After a failed try: pauses and tells true when the failure was "in use"
// and the limit not yet reached; else false. waited counts the pauses so far.
bool pauseBeforeRetry(PlatformServices& platform, const FileResult& result, unsigned& waited);

// Calls attempt (which gives a FileResult) until it is done or the policy
// gives up; the last try's result (still in use when the tries ran out).
template <typename Attempt>
FileResult retryWhileInUse(PlatformServices& platform, Attempt attempt) {
    unsigned waited = 0;
    FileResult result;
    do {
        result = attempt();
    } while (pauseBeforeRetry(platform, result, waited));
    return result;
}

}  // namespace setup
