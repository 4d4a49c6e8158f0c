/*
 * Translates between Qt key codes and the model's virtual keys in both directions. Letters,
 * digits, F1 to F12 and keypad digits are computed from ranges, and the rest are looked up in two
 * tables, with the keypad table consulted first for keypad keys. TranslateKeyEvent turns a Qt key
 * event into a ModelKey with a set-1 scan code and an ASCII character. MakeKeyEvent builds an
 * event that TranslateKeyEvent reads back, scan code included.
 */
#include "faces/qt/QtKeys.h"

#include "os/System.h"
#include "window/Keyboard.h"
#include "window/Messages.h"

namespace platform {

namespace {

// X11 key codes are Linux input codes plus 8; up to F12 those equal set-1 codes.
constexpr quint32 kX11KeyCodeOffset = 8;
// Native codes from 9 up to 0x58 + 8 are read directly as scan codes; any other code falls back to
// the layout mapping.
constexpr quint32 kLastSet1EqualCode = 0x58;

constexpr uint32_t kNumpad0 = 0x60;
constexpr uint32_t kNumpad9 = 0x69;

// Several Qt keys share one virtual key (a symbol and its shifted form), so a reverse lookup
// returns whichever is listed first.
struct KeyMapping {
    int qtKey;
    uint32_t virtualKey;
};

// Keys off the keypad (letters and digits are computed).
constexpr KeyMapping kMainKeys[] = {
    {Qt::Key_Backspace, kVK_BACK},
    {Qt::Key_Tab, kVK_TAB},
    {Qt::Key_Backtab, kVK_TAB},
    {Qt::Key_Return, kVK_RETURN},
    {Qt::Key_Enter, kVK_RETURN},
    {Qt::Key_Shift, kVK_SHIFT},
    {Qt::Key_Control, kVK_CONTROL},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, kVK_PAUSE},
    {Qt::Key_CapsLock, kVK_CAPITAL},
    {Qt::Key_Escape, kVK_ESCAPE},
    {Qt::Key_Space, kVK_SPACE},
    {Qt::Key_PageUp, kVK_PRIOR},
    {Qt::Key_PageDown, kVK_NEXT},
    {Qt::Key_End, kVK_END},
    {Qt::Key_Home, kVK_HOME},
    {Qt::Key_Left, kVK_LEFT},
    {Qt::Key_Up, kVK_UP},
    {Qt::Key_Right, kVK_RIGHT},
    {Qt::Key_Down, kVK_DOWN},
    {Qt::Key_Print, kVK_SNAPSHOT},
    {Qt::Key_Insert, kVK_INSERT},
    {Qt::Key_Delete, kVK_DELETE},
    {Qt::Key_NumLock, kVK_NUMLOCK},
    {Qt::Key_ScrollLock, kVK_SCROLL},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    // Shifted digits of the main row.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// Keys of the keypad other than its digits.
constexpr KeyMapping kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Slash, 0x6F}, {Qt::Key_Enter, kVK_RETURN},
};

}  // namespace

uint32_t VirtualKeyOfQtKey(int qtKey, bool keypad) {
    // The keypad branch comes first so that a keypad Key_5 gives 0x60 + 5 = 0x65, and a keypad
    // Key_Asterisk gives 0x6A instead of the main row's '8'. Keypad keys missing from the table
    // fall through to the main mapping.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return kNumpad0 + static_cast<uint32_t>(qtKey - Qt::Key_0);
        for (const KeyMapping& m : kKeypadKeys) {
            if (m.qtKey == qtKey) return m.virtualKey;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint32_t>(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint32_t>(qtKey);
    // F1 maps to 0x70 and each following key to one higher, so Key_F3 gives 0x72; F13 and above
    // find no table entry and give 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0x70 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
    for (const KeyMapping& m : kMainKeys) {
        if (m.qtKey == qtKey) return m.virtualKey;
    }
    return 0;
}

int QtKeyOfVirtualKey(uint32_t virtualKey, bool& keypad) {
    keypad = false;
    if (virtualKey >= kNumpad0 && virtualKey <= kNumpad9) {
        keypad = true;
        return Qt::Key_0 + static_cast<int>(virtualKey - kNumpad0);
    }
    for (const KeyMapping& m : kKeypadKeys) {
        // Return is skipped here so that it maps back to the main table's Key_Return without the
        // keypad flag.
        if (m.virtualKey == virtualKey && virtualKey != kVK_RETURN) {
            keypad = true;
            return m.qtKey;
        }
    }
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<int>(virtualKey);
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return Qt::Key_F1 + static_cast<int>(virtualKey - 0x70);
    // Digits were handled above, so the shifted-digit entries never match here; for a shared code
    // the first entry wins, so kVK_TAB gives Key_Tab.
    for (const KeyMapping& m : kMainKeys) {
        if (m.virtualKey == virtualKey) return m.qtKey;
    }
    return Qt::Key_unknown;
}

ModelKey TranslateKeyEvent(const QKeyEvent& event) {
    ModelKey key;
    bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    key.virtualKey = VirtualKeyOfQtKey(event.key(), keypad);
    quint32 native = event.nativeScanCode();
    // X11 code 38 gives scan code 30. A code of 8 or less, or one above 0x58 + 8, uses the virtual
    // key's mapping instead, and the scan code stays 0 when there is no virtual key.
    if (native > kX11KeyCodeOffset && native - kX11KeyCodeOffset <= kLastSet1EqualCode) {
        key.scanCode = native - kX11KeyCodeOffset;
    } else if (key.virtualKey != 0) {
        key.scanCode = MapVirtualKeyA(key.virtualKey, kMAPVK_VK_TO_VSC);
    }
    QString text = event.text();
    // Backspace yields '\b' whatever text Qt reports. Otherwise only a single ASCII character
    // counts; empty, multi-character or non-ASCII text leaves the character 0.
    if (key.virtualKey == kVK_BACK) {
        key.character = '\b';
    } else if (text.size() == 1 && text.at(0).unicode() < 0x80) {
        key.character = static_cast<char>(text.at(0).unicode());
    }
    return key;
}

std::unique_ptr<QKeyEvent> MakeKeyEvent(bool press, std::string_view text, uint32_t virtualKey,
                                        uint32_t scanCode) {
    bool keypad = false;
    int qtKey = QtKeyOfVirtualKey(virtualKey, keypad);
    Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    QString qtText = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // A scan code of 0 stays 0, which TranslateKeyEvent rejects in favour of the layout mapping;
    // scan code 0x1E travels as 0x26.
    quint32 native = scanCode ? scanCode + kX11KeyCodeOffset : 0;
    return std::make_unique<QKeyEvent>(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey,
                                       modifiers, native, virtualKey, 0, qtText);
}

}  // namespace platform
