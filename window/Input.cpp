/*
 * Turns user actions into posted window messages: a click is a button-down and button-up pair, a
 * key stroke is key-down, an optional character and key-up, and typed text is a series of key
 * strokes. Dialog keys go to the top-level window, and page keys go to the first property sheet
 * found beneath it.
 */
#include "window/Input.h"

#include <cctype>

#include "os/System.h"
#include "window/Dialog.h"
#include "window/Keyboard.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/PropertySheet.h"

namespace platform {

void PostClick(Window& window) {
    PostWindowMessage(&window, kWM_LBUTTONDOWN, 0, 0);
    PostWindowMessage(&window, kWM_LBUTTONUP, 0, 0);
}

void PostKeyStroke(Window& window, uint32_t virtualKey, uint32_t scanCode, char character) {
    // KeyData's second argument marks a release; only key-up passes true.
    PostWindowMessage(&window, kWM_KEYDOWN, virtualKey, KeyData(scanCode, false));
    if (character != 0) {
        // Cast through unsigned char so bytes above 127 are not sign-extended into wParam.
        PostWindowMessage(&window, kWM_CHAR, static_cast<unsigned char>(character),
                          KeyData(scanCode, false));
    }
    PostWindowMessage(&window, kWM_KEYUP, virtualKey, KeyData(scanCode, true));
}

void PostDialogKey(Window& from, uint32_t virtualKey) {
    Window* top = from.topLevel();
    if (virtualKey == kVK_RETURN) {
        auto* dialog = dynamic_cast<Dialog*>(top);
        // A top-level window that is not a Dialog gets kIDOK for Enter.
        int command = dialog ? dialog->defaultCommand() : kIDOK;
        PostWindowMessage(top, kWM_COMMAND, MakeWParam(static_cast<uint32_t>(command), kBN_CLICKED),
                          0);
    } else if (virtualKey == kVK_ESCAPE) {
        PostWindowMessage(top, kWM_COMMAND, MakeWParam(kIDCANCEL, kBN_CLICKED), 0);
    }
}

namespace {

PropertySheetWindow* SheetIn(Window& window) {
    // Depth-first in child order: each child is checked before its own descendants, and the first
    // sheet found at any depth wins.
    for (Window* child : window.children()) {
        if (auto* sheet = dynamic_cast<PropertySheetWindow*>(child)) return sheet;
        if (PropertySheetWindow* inner = SheetIn(*child)) return inner;
    }
    return nullptr;
}

}  // namespace

bool HasPageKeySheet(Window& from) { return SheetIn(*from.topLevel()) != nullptr; }

bool PostPageKey(Window& from, bool forward) {
    PropertySheetWindow* sheet = SheetIn(*from.topLevel());
    if (!sheet) return false;
    PostWindowMessage(sheet, PSM_PAGEKEY, forward ? 1 : 0, 0);
    return true;
}

bool KeyForCharacter(char character, KeyOfCharacter& key) {
    unsigned char c = static_cast<unsigned char>(character);
    uint32_t vk = 0;
    if (std::isalpha(c)) {
        // Letters map to their upper-case character value and digits to their own value;
        // punctuation and all other characters have no key.
        vk = static_cast<uint32_t>(std::toupper(c));
    } else if (std::isdigit(c)) {
        vk = c;
    } else if (c == ' ') {
        vk = kVK_SPACE;
    } else {
        return false;
    }
    uint32_t scan = MapVirtualKeyA(vk, kMAPVK_VK_TO_VSC);
    // A virtual key that the keyboard table cannot map to a scan code counts as having no key.
    if (scan == 0) return false;
    key = {vk, scan};
    return true;
}

int PostTypedText(Window& window, std::string_view text) {
    int typed = 0;
    for (char c : text) {
        KeyOfCharacter key;
        // Characters with no key are skipped and not counted, so "a-b" types 2.
        if (!KeyForCharacter(c, key)) continue;
        PostKeyStroke(window, key.virtualKey, key.scanCode, c);
        ++typed;
    }
    return typed;
}

}  // namespace platform
