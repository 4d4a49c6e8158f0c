#include "platform/window/ScriptedDesktop.h"

#include "platform/window/Dialog.h"
#include "platform/window/MessageBox.h"

namespace platform {

// With no queued answer a box takes its default button: OK, or Yes.
int ScriptedDesktop::messageBox(const MessageBoxRequest& box) {
    int answer;
    if (!boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
    } else {
        answer = (box.type & MB_BUTTONMASK) == MB_YESNO ? IDYES : IDOK;
    }
    boxes_.push_back({box.owner, box.text, box.caption, box.type, answer});
    return answer;
}

bool ScriptedDesktop::waitForInput(const WaitContext& context) {
    if (!context.modal) return false;
    context.modal->endDialog(IDCANCEL);
    return true;
}

}  // namespace platform
