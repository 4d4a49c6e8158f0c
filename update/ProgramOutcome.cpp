/*
 * Treats every failed programming call as one that may have changed the ROM.
 */
#include "update/ProgramOutcome.h"

namespace tarvik {

RunOutcome OutcomeOfFailedProgramming() { return RunOutcome::RomMayHaveChanged; }

}  // namespace tarvik
