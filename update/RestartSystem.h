#pragma once
// Asks the system to restart the machine so that a new BIOS takes effect.

namespace tarvik {

// 1 when the restart request was handed to the system, 0 when it failed (after
// a box naming the system function that failed).
int RestartSystem();

}  // namespace tarvik
