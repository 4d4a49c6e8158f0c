#pragma once
// The setup password check at start-up: the BIOS judges the scan codes typed
// into the "Password Check" dialog.

namespace tarvik {

// Most keys the password dialog takes.
inline constexpr int kPasswordKeys = 8;

// True when start-up may go on. False when the BIOS refused the typed keys: the
// user was told, startupStatus bit 0x40 is set and the driver channel (which
// the caller opened) is closed. The typed keys are wiped once they were handed
// over, whatever the outcome.
bool CheckSetupPassword();

}  // namespace tarvik
