#pragma once
// Input as a user makes it, posted to the window model: clicks and key
// strokes (key down, character, key up, with the scan code in the key data).
// Renderers and the scripted desktop use these so that every handler, and a
// subclass of the target, sees the same messages a real window would.

#include <cstdint>
#include <string_view>

#include "window/Window.h"

namespace platform {

// A left-button press and release on the window (a click on a button).
void PostClick(Window& window);
// One key stroke: kWM_KEYDOWN, kWM_CHAR (when character is not 0) and kWM_KEYUP.
void PostKeyStroke(Window& window, uint32_t virtualKey, uint32_t scanCode, char character);

// Enter and Escape as a dialog takes them: the default command and cancel,
// posted to the top-level window of the window that had the key.
void PostDialogKey(Window& from, uint32_t virtualKey);
// Ctrl+Tab (forward) and Ctrl+Shift+Tab go to the property sheet of the
// window's top-level window as PSM_PAGEKEY; false when it holds no sheet.
bool PostPageKey(Window& from, bool forward);
bool HasPageKeySheet(Window& from);

// The US-layout key of a character: letters, digits and the space bar.
struct KeyOfCharacter {
    uint32_t virtualKey = 0;
    uint32_t scanCode = 0;
};
bool KeyForCharacter(char character, KeyOfCharacter& key);

// Types the text into the window, one key stroke for each character that has
// a key (see KeyForCharacter); returns the number of characters typed.
int PostTypedText(Window& window, std::string_view text);

}  // namespace platform
