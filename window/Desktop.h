#pragma once
// The one interface that shows windows and asks the user. Implementations:
// Qt windows, the text console, and the scripted desktop of the tests.
//
// The window model (Window, Dialog, controls) calls the desktop on the main
// thread whenever something a user could see changes; the message pump calls
// waitForInput when it has nothing to deliver. A renderer draws the model and
// feeds input back by posting window messages (never by calling handlers), so
// that every handler runs from the pump.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window/ListBox.h"

namespace platform {

class Window;
class Dialog;

struct MessageBoxRequest {
    Window* owner = nullptr;
    std::string text;
    std::string caption;  // already resolved (never empty)
    unsigned type = 0;    // MessageBoxType bits
    // Shown beside the text, never in its place: a cause and what to do, or
    // what the user must know before answering; empty for none.
    std::string note;
};

// Open-file dialog flags.
enum OpenFileFlags : uint32_t {
    kOFN_NOCHANGEDIR = 0x00000008,
    kOFN_PATHMUSTEXIST = 0x00000800,
    kOFN_FILEMUSTEXIST = 0x00001000,
    kOFN_CREATEPROMPT = 0x00002000,
    kOFN_NOTESTFILECREATE = 0x00010000,
};

struct OpenFileRequest {
    Window* owner = nullptr;
    std::string defaultExtension;  // with its dot, e.g. ".bin"
    std::string filterName;        // e.g. "BinFiles"
    std::string filterPattern;     // e.g. "*.bin"
    std::string initialFileName;   // empty: none
    uint32_t flags = 0;
};

enum class TrayOperation { Add, Delete };

struct TrayIconData {
    Window* window = nullptr;
    unsigned id = 0;
    int iconResource = 0;
    uint32_t callbackMessage = 0;
    std::string tip;  // at most kTrayTipChars characters
};
inline constexpr size_t kTrayTipChars = 63;

enum class WindowEvent {
    Created,    // the window and its controls exist (hidden unless visible by style)
    Shown,      // became visible
    Hidden,     // became invisible
    Changed,    // text, state, enabled, position or content changed
    Painted,    // painted at once (UpdateWindow): a renderer draws now
    Destroyed,  // about to go away; the object is still valid during the call
};

// What the pump knows while it waits.
struct WaitContext {
    Dialog* modal = nullptr;             // innermost modal dialog, if any
    std::optional<uint64_t> deadlineMs;  // clock time of the next timer, if any
    // The program is at work (its windows disabled, no modal dialog waiting):
    // only what a user does now is delivered, no answer meant for later.
    bool busy = false;
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Shows a message box and returns the chosen button (kIDOK, kIDCANCEL, kIDYES, kIDNO).
    virtual int messageBox(const MessageBoxRequest& box) = 0;

    // Something about a window changed; renderers draw the model.
    virtual void windowEvent(Window& window, WindowEvent event) {
        (void)window;
        (void)event;
    }
    // A line was added to, removed from or selected in a list box control.
    virtual void listChanged(Window& control, const ListBox& list, ListBox::Change change,
                             int index) {
        (void)control;
        (void)list;
        (void)change;
        (void)index;
    }

    // Called by the pump when no message is pending. Returns true when the
    // desktop delivered something (posted input, ran an action, ended a modal
    // dialog); false when it has nothing to give before the deadline, and the
    // pump then waits on the clock for a posted message or the next timer.
    // A desktop must not return false forever while a modal dialog waits with
    // no deadline: end it with cancel instead.
    virtual bool waitForInput(const WaitContext& context) = 0;
    // Wakes a waitForInput that blocks; may be called from any thread.
    virtual void wake() {}

    // The open-file dialog: the chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> openFileDialog(const OpenFileRequest& request) {
        (void)request;
        return std::nullopt;
    }

    // Adds or deletes the notification-area icon. Returns the system's result.
    virtual bool trayIcon(TrayOperation operation, const TrayIconData& icon) {
        (void)operation;
        (void)icon;
        return true;
    }
    // Shows text as a notification of the icon that icon names (window and
    // id), beside it; the tip stays. False when that icon is not shown or the
    // desktop has no notifications.
    virtual bool trayNotice(const TrayIconData& icon, std::string_view title,
                            std::string_view text) {
        (void)icon;
        (void)title;
        (void)text;
        return false;
    }

    virtual void beep(uint32_t type) { (void)type; }
    // The program is at work and takes no input (or no longer): a busy cursor
    // over its windows.
    virtual void showBusy(bool busy) { (void)busy; }
    // True when the desktop may be asked only from the thread that set it;
    // message boxes asked from another thread are then handed to that thread.
    virtual bool needsUiThread() const { return false; }
};

// The desktop the program talks to; never null: without SetDesktop a desktop
// that cancels every question and every modal dialog answers.
Desktop& CurrentDesktop();
// The calling thread becomes the thread the desktop belongs to.
void SetDesktop(Desktop* desktop);
// No desktop installed, the calling thread its thread; a message box handed
// over from another thread is answered as if nobody were there (part of the
// process reset).
void ResetDesktop();

// Runs, on the desktop's thread, the message boxes that other threads have
// handed over; the message pump calls it whenever it looks for a message.
void RunHandedOverMessageBoxes();

}  // namespace platform
