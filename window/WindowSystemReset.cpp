#include "window/WindowSystemReset.h"

#include "window/Desktop.h"
#include "window/Dialog.h"
#include "window/MessageQueue.h"
#include "window/Window.h"

namespace platform {

void ResetWindowSystem() {
    // The queue first: ending a running modal dialog posts the message its loop waits for.
    ResetMessageQueue();
    ResetModalDialogStack();
    ResetDesktop();
    ResetWindowRegistry();
}

}  // namespace platform
