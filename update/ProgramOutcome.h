#pragma once
// What a programming run's end means for the ROM, as the exit status tells it.

#include "core/RunOutcome.h"

namespace tarvik {

// A programming call that reported failure. The call does not tell whether the
// BIOS wrote part of the ROM before it failed, so the ROM may have changed.
RunOutcome OutcomeOfFailedProgramming();

}  // namespace tarvik
