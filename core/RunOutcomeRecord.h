#pragma once
// The outcome of the programming runs of one process, for its exit status.

#include "core/RunOutcome.h"

namespace tarvik {

// Done until a run ends. A run that reached the flash decides the outcome
// (Done when the ROM was verified, RomMayHaveChanged otherwise); a run that
// changed nothing counts only while no earlier run reached the flash.
class RunOutcomeRecord {
  public:
    void note(RunOutcome run);
    RunOutcome outcome() const { return outcome_; }
    // A run asked the BIOS to write the flash: its outcome outweighs any
    // failure after it.
    bool flashReached() const { return flashReached_; }

  private:
    RunOutcome outcome_ = RunOutcome::Done;
    bool flashReached_ = false;
};

}  // namespace tarvik
