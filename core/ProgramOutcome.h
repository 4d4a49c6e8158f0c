#pragma once
// How a programming run left the flash ROM, as the run returns it.

#include "core/RunOutcome.h"

namespace tarvik {

enum class ProgramOutcome {
    // The run ended before the BIOS was asked to program: refused, cancelled,
    // a failed check.
    NotProgrammed,
    // Programmed, and the ROM read back holds exactly what was asked.
    Verified,
    // The BIOS was asked, but the ROM read back is byte for byte the old one.
    NothingProgrammed,
    // The ROM is partly written, or could not be verified: do not restart, run
    // the program again.
    RomMayHaveChanged,
};

inline RunOutcome ExitOutcome(ProgramOutcome outcome) {
    switch (outcome) {
        case ProgramOutcome::Verified:
            return RunOutcome::Done;
        case ProgramOutcome::RomMayHaveChanged:
            return RunOutcome::RomMayHaveChanged;
        case ProgramOutcome::NotProgrammed:
        case ProgramOutcome::NothingProgrammed:
            break;
    }
    return RunOutcome::NothingChanged;
}

}  // namespace tarvik
