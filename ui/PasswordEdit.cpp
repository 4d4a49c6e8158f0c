/*
 * Subclasses the password edit control, so every message to it passes through windowProc. Each
 * accepted letter or digit adds a scan code and backspace drops one; withheld keys are swallowed.
 * Focus or a click restarts entry, and destruction wipes the text. keyCount and scanCodes are the
 * state the dialog copies, and the destructor unbinds before it wipes.
 */
#include "ui/PasswordEdit.h"

#include <string>

#include "os/System.h"
#include "window/Keyboard.h"

namespace tarvik {

namespace {

constexpr uint32_t kBackspace = 0x08;

bool IsLetterOrDigitKey(uint32_t virtualKey) {
    // Virtual-key codes of digits and letters equal their uppercase ASCII codes.
    return (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z');
}

// The field holds at most eight characters, a text short enough to live inside
// the window object: writing mask characters over it overwrites them in place.
void WipeText(platform::Window& field) {
    field.setText(std::string(field.text().size(), platform::Edit::kPasswordMask));
    field.setText("");
}

}  // namespace

bool IsWithheldPasswordKey(uint32_t virtualKey) {
    switch (virtualKey) {
        case platform::kVK_SHIFT:
        case platform::kVK_CONTROL:
        case platform::kVK_PAUSE:
        case platform::kVK_CAPITAL:
        case platform::kVK_PRIOR:
        case platform::kVK_NEXT:
        case platform::kVK_END:
        case platform::kVK_HOME:
        case platform::kVK_LEFT:
        case platform::kVK_UP:
        case platform::kVK_RIGHT:
        case platform::kVK_DOWN:
        case platform::kVK_SNAPSHOT:
        case platform::kVK_INSERT:
        case platform::kVK_NUMLOCK:
        case platform::kVK_SCROLL:
            return true;
        default:
            return false;
    }
}

CPasswordEdit::~CPasswordEdit() {
    bind(nullptr);
    wipe();
}

void CPasswordEdit::bind(platform::Edit* edit) {
    // The subclass is removed only while it is still this one, so a handler installed over it
    // later is not dropped.
    if (edit_ && edit_->subclass() == this) edit_->setSubclass(nullptr);
    edit_ = edit;
    if (edit_) edit_->setSubclass(this);
}

void CPasswordEdit::wipe() {
    keyCount = 0;
    for (uint8_t& code : scanCodes) code = 0;
    if (edit_) WipeText(*edit_);
}

platform::LRESULT CPasswordEdit::windowProc(platform::Window& window, uint32_t message,
                                            platform::WPARAM wParam, platform::LPARAM lParam) {
    switch (message) {
        case platform::kWM_CHAR:
            return onChar(window, wParam, lParam);
        case platform::kWM_KEYDOWN:
            // A withheld key beeps on key-down, and its key-up is swallowed too.
            if (!IsWithheldPasswordKey(static_cast<uint32_t>(wParam))) break;
            platform::MessageBeep(platform::MB_BEEP_EXCLAMATION);
            return 0;
        case platform::kWM_KEYUP:
            if (IsWithheldPasswordKey(static_cast<uint32_t>(wParam))) return 0;
            break;
        case platform::kWM_DESTROY: {
            // The control object outlives its window: nothing typed stays in it.
            platform::LRESULT result = window.windowProc(message, wParam, lParam);
            // The base handler runs first; the text is then overwritten and the field unbound, so
            // edit_ no longer names the dying control.
            WipeText(window);
            bind(nullptr);
            return result;
        }
        case platform::kWM_SETFOCUS:
        case platform::kWM_LBUTTONDOWN: {
            platform::LRESULT result = window.windowProc(message, wParam, lParam);
            // Restarting zeroes the count and selects all the text, so the next key replaces what
            // was shown and the codes match the new text.
            if (window.isWindowVisible()) restartEntry(window);
            return result;
        }
        default:
            break;
    }
    return window.windowProc(message, wParam, lParam);
}

platform::LRESULT CPasswordEdit::onChar(platform::Window& window, platform::WPARAM wParam,
                                        platform::LPARAM lParam) {
    // With no key recorded, backspace falls through and is swallowed like any other non-letter.
    if (keyCount > 0 && wParam == kBackspace) {
        --keyCount;
        return window.windowProc(platform::kWM_CHAR, wParam, lParam);
    }
    // For example, with keyCount 8 a further key never reaches the control.
    if (keyCount >= kMaxKeys) return 0;
    const uint32_t scanCode = platform::ScanCodeOf(lParam);
    // The scan code is mapped back to a virtual key, so the test is by key, not by the character
    // typed.
    if (!IsLetterOrDigitKey(platform::MapVirtualKeyA(scanCode, platform::kMAPVK_VSC_TO_VK)))
        return 0;
    scanCodes[keyCount] = static_cast<uint8_t>(scanCode);
    ++keyCount;
    return window.windowProc(platform::kWM_CHAR, wParam, lParam);
}

void CPasswordEdit::restartEntry(platform::Window& window) {
    keyCount = 0;
    window.windowProc(platform::kEM_SETSEL, 0, -1);
    window.windowProc(platform::kEM_SCROLLCARET, 0, 0);
}

}  // namespace tarvik
