#pragma once
// The one interface that shows windows and asks the user. Implementations:
// Qt windows, the text console, and the scripted desktop of the tests.

#include <string>
#include <string_view>

namespace platform {

class Window;

struct MessageBoxRequest {
    Window* owner = nullptr;
    std::string text;
    std::string caption;  // already resolved (never empty)
    unsigned type = 0;    // MessageBoxType bits
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows a message box and returns the chosen button (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int messageBox(const MessageBoxRequest& box) = 0;
};

// The desktop the program talks to; never null once SetDesktop has run.
Desktop& CurrentDesktop();
void SetDesktop(Desktop* desktop);

}  // namespace platform
