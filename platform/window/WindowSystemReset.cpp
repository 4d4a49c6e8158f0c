#include "platform/window/WindowSystemReset.h"

#include "platform/window/Desktop.h"
#include "platform/window/Dialog.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace platform {

void ResetWindowSystem() {
    // The queue first: ending a running modal dialog posts the message its loop waits for.
    ResetMessageQueue();
    ResetModalDialogStack();
    ResetDesktop();
    ResetWindowRegistry();
}

}  // namespace platform
