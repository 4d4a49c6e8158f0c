#pragma once
// Whether the notebook boots from what its flash ROM holds: "yes"; "recovery"
// when it comes up from its boot block only (a write interrupted below the boot
// block, a ROM without an F segment or of another model): flash calls work,
// other service calls do not; "no" when a write was interrupted inside the
// boot block: nothing runs, the flash driver cannot be opened.

#include <string>

namespace machine {

enum class Boots { Yes, Recovery, No };

struct BootState {
    Boots boots = Boots::Yes;
    std::string reason;  // empty for Yes
};

// Judges the machine directory's ROM, its write marker and its model.
BootState AssessBoot(const std::string& dir);

// "boots: yes", "boots: recovery (reason)" or "boots: no (reason)".
std::string BootLine(const BootState& state);

}  // namespace machine
