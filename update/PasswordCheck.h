#pragma once
// The setup password check at start-up: the BIOS judges the scan codes typed
// into the "Password Check" dialog.

#include "core/PasswordEntry.h"

namespace tarvik {

// Most keys the password dialog takes.
inline constexpr int kPasswordKeys = 8;

// True when start-up may go on. False when the BIOS refused the typed keys: the
// user was told, startupStatus bit 0x40 is set and the driver channel (which
// the caller opened) is closed. The dialog's keys arrive in typed, which the
// caller owns (a cancelled dialog leaves it empty); they are wiped there and in
// the dialog once they were handed over, whatever the outcome.
bool CheckSetupPassword(PasswordEntry& typed);

}  // namespace tarvik
