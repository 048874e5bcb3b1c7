/*
 * Grants a failed file operation another try: at most 40 pauses of 250, hence 41 tries.
 */
#include "common/in_use_retry.h"

namespace setup {

bool pauseBeforeRetry(PlatformServices& platform, const FileResult& result, unsigned& waited) {
    if (result.done || !result.inUse || waited >= kInUseLimit) return false;
    platform.pause(kInUsePause);
    waited += kInUsePause;
    return true;
}

}  // namespace setup
