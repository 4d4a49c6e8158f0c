#pragma once
// What the Enter key presses in a dialog: the push button that has the focus,
// as a dialog box does for a button that has the keyboard focus; otherwise the
// dialog's default command. Every desktop answers Enter the same way.

#include "window/Dialog.h"

namespace platform {

// The push button of the dialog that has the focus, or null.
Control* FocusedPushButton(const Dialog& dialog);

// The push button Enter presses: the focused one, else the one of the
// dialog's default command; null when that command has no visible button.
Control* EnterKeyButton(const Dialog& dialog);

// Presses what Enter presses in the dialog (posts the click or the command).
void PostEnterKey(Dialog& dialog);

}  // namespace platform
