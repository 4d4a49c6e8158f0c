/*
 * Folds each run's outcome into the record: NothingChanged counts only until a run reaches the
 * flash, and any other outcome marks the flash reached and wins.
 */
#include "core/RunOutcomeRecord.h"

namespace tarvik {

void RunOutcomeRecord::note(RunOutcome run) {
    if (run == RunOutcome::NothingChanged) {
        if (!flashReached_) outcome_ = run;
        return;
    }
    flashReached_ = true;
    outcome_ = run;
}

}  // namespace tarvik
