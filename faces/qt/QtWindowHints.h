#pragma once
// The window manager's hints of a top-level widget on X11: what the window
// lets the user do (_MOTIF_WM_HINTS functions). Qt offers every function to
// a window whose title bar has no buttons; a dialog offers moving, and
// closing where it has a close box, never minimising or maximising.

class QWidget;

namespace platform {

// Sets the hints of a created top-level dialog on X11; elsewhere nothing.
void SetDialogFunctions(QWidget& widget, bool closeBox);

}  // namespace platform
