#pragma once
// The OS services' part of the process reset.

namespace platform {

// Puts the platform's process-wide records back to their start: enabled
// privileges and the beep count, open device handles, service-manager handles,
// and the simulated notebook's BIOS request log and
// physical-memory windows.
void ResetPlatformState();

}  // namespace platform
