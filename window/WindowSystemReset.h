#pragma once
// The window system's part of the process reset.

namespace platform {

// Puts the window system's process-wide records back to their start: posted
// messages and window timers, the modal dialog stack (a dialog still running
// modally is ended with cancel; its loop then leaves), the installed desktop
// (a message box handed over to it is answered as cancelled), and the window
// registry as far as no live window owns it (see ResetWindowRegistry).
void ResetWindowSystem();

}  // namespace platform
