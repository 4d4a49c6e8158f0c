/*
 * Keeps the desktop that SetDesktop installs and sends each MessageBox through it; until one is
 * installed, a fallback desktop answers IDCANCEL to every box.
 */
#include "platform/window/MessageBox.h"

#include "platform/System.h"
#include "platform/window/Desktop.h"

namespace platform {

namespace {
Desktop* currentDesktop = nullptr;
}

Desktop& CurrentDesktop() {
    static class : public Desktop {
        int messageBox(const MessageBoxRequest&) override { return IDCANCEL; }
    } nobody;
    // SetDesktop(nullptr) returns to the fallback.
    return currentDesktop ? *currentDesktop : nobody;
}

void SetDesktop(Desktop* desktop) { currentDesktop = desktop; }

int MessageBox(Window* owner, std::string_view text, const char* caption, unsigned type) {
    MessageBoxRequest box;
    box.owner = owner;
    box.text = std::string(text);
    // A null caption becomes the program's base name, so the desktop always gets a caption.
    box.caption = caption ? std::string(caption) : ProgramBaseName();
    box.type = type;
    return CurrentDesktop().messageBox(box);
}

}  // namespace platform
