#pragma once

// How a run of the program ended, as its exit status tells scripts.
enum class RunOutcome {
    // The ROM was programmed and verified, or nothing was asked of the flash
    // (help, an ended watch).
    Done = 0,
    // The ROM was left as it was: cancel, a refusal, a wrong password, a bad word.
    NothingChanged = 1,
    // The ROM may have changed and is not verified: run the program again.
    RomMayHaveChanged = 2,
};

inline int ExitStatus(RunOutcome outcome) { return static_cast<int>(outcome); }
