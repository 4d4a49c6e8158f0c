#pragma once
// Keys as the window model sees them: a Qt key event becomes a virtual-key
// code, a PC set-1 scan code and the character it produced.

#include <QKeyEvent>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

struct ModelKey {
    uint32_t virtualKey = 0;
    uint32_t scanCode = 0;
    char character = 0;  // 0: the key produces no character
};

// The virtual key of a Qt key (keypad keys when the keypad modifier is set); 0 for none.
uint32_t VirtualKeyOfQtKey(int qtKey, bool keypad);
// The Qt key that gives the virtual key, and whether it lies on the keypad.
int QtKeyOfVirtualKey(uint32_t virtualKey, bool& keypad);

// The model's view of a key event. The scan code is the native one where the
// platform reports one (an X11 key code less 8, for the keys whose codes are
// set-1 codes), else the one the US layout gives the virtual key.
ModelKey TranslateKeyEvent(const QKeyEvent& event);

// A key event as the platform would deliver it, carrying the scan code in the
// X11 form (code + 8) so that TranslateKeyEvent reads it back; for tests that
// need scan codes, which no synthetic Qt event supplies.
std::unique_ptr<QKeyEvent> MakeKeyEvent(bool press, std::string_view text, uint32_t virtualKey,
                                        uint32_t scanCode);

}  // namespace platform
