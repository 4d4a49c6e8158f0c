/*
 * Decides which push button the Enter key acts on in a dialog, preferring the focused push button
 * and otherwise the control whose id is the dialog's default command, and posts that press.
 */
#include "window/EnterKey.h"

#include "window/Input.h"
#include "window/MessageQueue.h"

namespace platform {

Control* FocusedPushButton(const Dialog& dialog) {
    Window* focus = GetFocus();
    // Focus held by no window, or by a window under another top-level window, means no focused
    // button in this dialog.
    if (!focus || focus->topLevel() != &dialog) return nullptr;
    auto* control = dynamic_cast<Control*>(focus);
    if (!control) return nullptr;
    bool pushButton =
        control->kind() == ControlKind::PushButton || control->kind() == ControlKind::DefPushButton;
    if (!pushButton || !control->isWindowVisible() || !control->isWindowEnabled()) return nullptr;
    return control;
}

Control* EnterKeyButton(const Dialog& dialog) {
    if (Control* focused = FocusedPushButton(dialog)) return focused;
    // Unlike the focused case, this fallback is not checked for being enabled; only visibility and
    // push-button kind are.
    auto* button = dynamic_cast<Control*>(dialog.findChild(dialog.defaultCommand()));
    if (!button || !button->isWindowVisible()) return nullptr;
    const bool pushButton =
        button->kind() == ControlKind::PushButton || button->kind() == ControlKind::DefPushButton;
    return pushButton ? button : nullptr;
}

void PostEnterKey(Dialog& dialog) {
    if (Control* button = FocusedPushButton(dialog)) {
        PostClick(*button);
        return;
    }
    // Without a focused button the command is posted directly as kBN_CLICKED, so it reaches the
    // dialog even when that id has no control.
    PostWindowMessage(&dialog, kWM_COMMAND,
                      MakeWParam(static_cast<uint32_t>(dialog.defaultCommand()), kBN_CLICKED), 0);
}

}  // namespace platform
