#pragma once
// The window manager's hints of a top-level widget on X11: what the window
// lets the user do (_MOTIF_WM_HINTS functions). Qt offers every function to
// a window whose title bar has no buttons; a dialog offers moving, and
// closing where it has a close box, never minimising or maximising.

class QWidget;

namespace platform {

// Sets the hints of a created top-level dialog on X11; elsewhere nothing.
void SetDialogFunctions(QWidget& widget, bool closeBox);

// Asks the window manager to treat a shown window as modal for the window it
// is transient for (_NET_WM_STATE_MODAL) on X11; elsewhere nothing. Qt's own
// modality is not used: it would drop the owner's close requests unseen,
// which the program answers itself.
void SetModalState(QWidget& widget);

}  // namespace platform
