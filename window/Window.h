#pragma once
// The window model: every window (dialog, property sheet, page, control) is a
// Window with a handle, a parent or owner, a text, visibility, enabled state,
// a rectangle in dialog units and a window procedure. Renderers draw this
// model; the program changes it only on the main thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "window/DialogUnits.h"
#include "window/Messages.h"

namespace platform {

using WindowHandle = uint32_t;
enum class WindowEvent;

class Window;

// A window procedure installed over a window's own (subclassing). It sees
// every message sent or dispatched to the window and passes on what it does
// not handle itself with window.windowProc(...).
class WindowSubclass {
  public:
    virtual ~WindowSubclass() = default;
    virtual LRESULT windowProc(Window& window, uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

enum ShowCommand : int {
    kSW_HIDE = 0,
    kSW_SHOWNORMAL = 1,
    kSW_SHOWMINIMIZED = 2,
    kSW_SHOW = 5,
    kSW_MINIMIZE = 6,
    kSW_SHOWNA = 8,
    kSW_RESTORE = 9,
};

struct MenuItem {
    std::string text;  // empty for a separator
    uint32_t command = 0;
    bool separator = false;
};

class Window {
  public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // 0 while the window does not exist (not yet created, or destroyed).
    WindowHandle handle() const { return handle_.load(); }
    bool exists() const { return handle() != 0; }
    int controlId() const { return controlId_; }
    Window* parent() const { return parent_; }
    Window* owner() const { return owner_; }
    // A top-level window's owner, and whether it is modal for that owner (its
    // owner takes no input while it shows and never comes in front of it).
    void setOwner(Window* owner, bool modal);
    bool isModalForOwner() const { return modalForOwner_; }
    // The window itself when it has no parent, else its parent's top-level window.
    Window* topLevel();
    const std::vector<Window*>& children() const { return children_; }
    // The first descendant with the control id, or null.
    Window* findChild(int controlId) const;

    const std::string& text() const { return text_; }
    void setText(std::string_view text);

    uint32_t style() const { return style_; }
    uint32_t exStyle() const { return exStyle_; }

    // The window's own visible flag.
    bool isVisible() const { return visible_; }
    // Visible together with every parent (what a user can see).
    bool isWindowVisible() const;
    bool isIconic() const { return iconic_; }
    // kSW_SHOWNA shows the window without activating it: the keyboard stays
    // with whatever window has it until the user activates this one.
    void showWindow(int command);
    bool activatesWhenShown() const { return activateOnShow_; }

    bool isEnabled() const { return enabled_; }
    // Enabled together with every parent (what accepts input).
    bool isWindowEnabled() const;
    void enableWindow(bool enable);

    bool isTopmost() const { return (exStyle_ & 0x8u) != 0; }
    void setTopmost(bool topmost);

    // Position and size in dialog units, relative to the parent's client area
    // (to the screen for a top-level window).
    const Rect& rect() const { return rect_; }
    void setRect(const Rect& rect);
    // The base units of the dialog font that lays this window out.
    BaseUnits baseUnits() const { return units_; }

    // Sends a message at once (through a subclass when one is installed).
    LRESULT sendMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The window's own procedure; a subclass passes messages on to it.
    virtual LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam);
    void setSubclass(WindowSubclass* subclass) { subclass_ = subclass; }
    WindowSubclass* subclass() const { return subclass_; }

    // Paint state: a window that becomes visible or is invalidated gets a
    // kWM_PAINT from the pump once nothing else is pending.
    void invalidate();
    void validate() { needsPaint_ = false; }
    bool needsPaint() const { return needsPaint_; }
    // Only windows that paint themselves (dialogs) get kWM_PAINT.
    virtual bool paintsItself() const { return false; }

    bool hasSystemMenu() const { return (style_ & 0x00080000u) != 0; }
    const std::vector<MenuItem>& systemMenu() const { return systemMenu_; }
    void appendSystemMenuSeparator();
    void appendSystemMenuItem(std::string_view text, uint32_t command);

    // Icon resources of the title bar; 0 for none.
    void setIcon(int resourceId, bool big);
    int icon(bool big) const { return big ? bigIcon_ : smallIcon_; }

    // Destroys the window and its children (the objects stay). Sends kWM_DESTROY.
    void destroyWindow();

  protected:
    struct CreateParams {
        Window* parent = nullptr;
        Window* owner = nullptr;
        int controlId = 0;
        Rect rect;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        std::string text;
        BaseUnits units;
    };
    // Gives the window its handle and place; visible only with kWS_VISIBLE.
    void createWindow(const CreateParams& params);
    void notify(WindowEvent event);
    void setStyleBits(uint32_t bits, bool on);

  private:
    void detachFromParent();

    std::atomic<WindowHandle> handle_{0};
    Window* parent_ = nullptr;
    Window* owner_ = nullptr;
    std::vector<Window*> children_;
    int controlId_ = 0;
    std::string text_;
    uint32_t style_ = 0;
    uint32_t exStyle_ = 0;
    bool visible_ = false;
    bool enabled_ = true;
    bool iconic_ = false;
    bool activateOnShow_ = true;
    bool modalForOwner_ = false;
    bool needsPaint_ = false;
    Rect rect_;
    BaseUnits units_;
    WindowSubclass* subclass_ = nullptr;
    std::vector<MenuItem> systemMenu_;
    int bigIcon_ = 0;
    int smallIcon_ = 0;
};

// The window with the handle, or null when none exists (main thread).
Window* FindWindowByHandle(WindowHandle handle);
// Every existing window, in creation order (main thread).
std::vector<Window*> AllWindows();

// Keyboard focus: kWM_KILLFOCUS to the old window, kWM_SETFOCUS to the new one.
Window* GetFocus();
void SetFocus(Window* window);

// The application's main window (posts of worker threads go there).
void SetMainWindow(Window* window);
Window* GetMainWindow();

// Part of the process reset. A window that exists stays registered: the object
// that owns it removes it when it is destroyed. Once no window exists, the
// focus, the main window and the handle counter start over, so handles are the
// same from one run to the next. True when no window exists.
bool ResetWindowRegistry();

}  // namespace platform
