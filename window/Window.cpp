/*
 * Tracks every existing window in a mutex-guarded registry, which also holds the focus window and
 * the main window and hands out handles. createWindow registers a window and links it under its
 * parent. destroyWindow tears down its children first, then unregisters it. State changes reach
 * the current desktop through notify, which fires only for existing windows, except for the
 * Destroyed event. Messages go through sendMessage, which gives a subclass the first say.
 */
#include "window/Window.h"

#include <algorithm>
#include <mutex>

#include "window/Desktop.h"
#include "window/MessageQueue.h"
#include "window/ResourceScript.h"

namespace platform {

namespace {

// The first handle; each later window gets the previous one plus 4, until ResetWindowRegistry
// starts over.
constexpr WindowHandle kFirstWindowHandle = 0x10010;

struct WindowRegistry {
    std::mutex mutex;
    std::vector<Window*> windows;  // existing windows, in creation order
    WindowHandle nextHandle = kFirstWindowHandle;
    Window* focus = nullptr;
    Window* mainWindow = nullptr;
};

WindowRegistry& registry() {
    static WindowRegistry instance;
    return instance;
}

}  // namespace

Window::Window() = default;

// Destroys the window if it still exists and unlinks it from its parent. It then clears each
// child's parent pointer so no child points at freed memory.
Window::~Window() {
    destroyWindow();
    detachFromParent();
    for (Window* child : children_) child->parent_ = nullptr;
    WindowRegistry& r = registry();
    if (r.mainWindow == this) r.mainWindow = nullptr;
}

void Window::createWindow(const CreateParams& params) {
    // Calling this on a window that already exists does nothing.
    if (exists()) return;
    WindowRegistry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        handle_ = r.nextHandle;
        // Handles step by 4, so the first two windows get 0x10010 and 0x10014.
        r.nextHandle += 4;
        r.windows.push_back(this);
    }
    // destroyWindow leaves the parent link in place, so a re-created window leaves its old
    // parent's child list before it joins the new one.
    detachFromParent();
    parent_ = params.parent;
    // Only top-level windows keep an owner; a child's owner is always null.
    owner_ = params.parent ? nullptr : params.owner;
    modalForOwner_ = false;
    if (parent_) parent_->children_.push_back(this);
    controlId_ = params.controlId;
    rect_ = params.rect;
    // Visibility and enabling live in their own flags, so those two bits are removed from the
    // stored style.
    style_ = params.style & ~(kWS_VISIBLE | kWS_DISABLED);
    exStyle_ = params.exStyle;
    text_ = params.text;
    units_ = params.units;
    enabled_ = (params.style & kWS_DISABLED) == 0;
    visible_ = (params.style & kWS_VISIBLE) != 0;
    iconic_ = false;
    // A window created visible starts out needing a paint.
    needsPaint_ = visible_;
    notify(WindowEvent::Created);
}

void Window::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Window::destroyWindow() {
    if (!exists()) return;
    // Children first, newest first.
    std::vector<Window*> kids = children_;
    // Works on a copy, so handlers that change children_ during the teardown cannot break the
    // loop.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->destroyWindow();
    // WM_DESTROY is sent while the handle is still valid, so handlers can still find the window by
    // its handle.
    sendMessage(kWM_DESTROY);
    notify(WindowEvent::Destroyed);
    KillAllTimers(this);
    WindowRegistry& r = registry();
    if (r.focus == this) r.focus = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        r.windows.erase(std::remove(r.windows.begin(), r.windows.end(), this), r.windows.end());
        // From here on FindWindowByHandle no longer finds this window.
        handle_ = 0;
    }
    visible_ = false;
    needsPaint_ = false;
}

Window* Window::topLevel() {
    Window* w = this;
    while (w->parent_) w = w->parent_;
    return w;
}

// Checks direct children before searching deeper, so a direct child wins over a grandchild with
// the same id.
Window* Window::findChild(int controlId) const {
    for (Window* child : children_) {
        if (child->controlId_ == controlId) return child;
    }
    for (Window* child : children_) {
        if (Window* found = child->findChild(controlId)) return found;
    }
    return nullptr;
}

void Window::setText(std::string_view text) {
    if (text_ == text) return;
    text_ = std::string(text);
    notify(WindowEvent::Changed);
}

bool Window::isWindowVisible() const {
    // Visible only if this window and every ancestor are both visible and existing.
    for (const Window* w = this; w; w = w->parent_) {
        if (!w->visible_ || !w->exists()) return false;
    }
    return true;
}

bool Window::isWindowEnabled() const {
    // Unlike visibility, existence is not checked: only the enabled flags along the parent chain
    // count.
    for (const Window* w = this; w; w = w->parent_) {
        if (!w->enabled_) return false;
    }
    return true;
}

void Window::showWindow(int command) {
    // Every command except SW_HIDE shows. Minimize commands set the iconic state, SW_SHOWNORMAL
    // and SW_RESTORE clear it, and other commands keep it.
    bool show = command != kSW_HIDE;
    bool iconic = iconic_;
    if (command == kSW_SHOWMINIMIZED || command == kSW_MINIMIZE) iconic = true;
    if (command == kSW_SHOWNORMAL || command == kSW_RESTORE) iconic = false;
    // SW_SHOWNA shows without activation; hiding leaves the activation choice unchanged.
    if (show) activateOnShow_ = command != kSW_SHOWNA;
    bool visibilityChanges = show != visible_;
    // Sent before the flags change, so a handler still sees the old visibility.
    if (visibilityChanges) sendMessage(kWM_SHOWWINDOW, show ? 1 : 0, 0);
    bool iconicChanges = iconic != iconic_;
    visible_ = show;
    iconic_ = iconic;
    if (show && (visibilityChanges || iconicChanges)) invalidate();
    // Only one event is sent: a visibility change wins over an iconic change.
    if (visibilityChanges) {
        notify(show ? WindowEvent::Shown : WindowEvent::Hidden);
    } else if (iconicChanges) {
        notify(WindowEvent::Changed);
    }
}

void Window::setOwner(Window* owner, bool modal) {
    // Child windows cannot be owned, and a window cannot own itself.
    if (parent_ || owner == this) return;
    if (owner_ == owner && modalForOwner_ == modal) return;
    owner_ = owner;
    // A null owner never counts as modal.
    modalForOwner_ = owner && modal;
    if (exists()) notify(WindowEvent::Changed);
}

void Window::enableWindow(bool enable) {
    if (enabled_ == enable) return;
    enabled_ = enable;
    notify(WindowEvent::Changed);
}

void Window::setTopmost(bool topmost) {
    // Example: turning topmost on when the bit is already set leaves ex equal to exStyle_, and
    // nothing is notified.
    uint32_t ex = topmost ? (exStyle_ | kWS_EX_TOPMOST) : (exStyle_ & ~kWS_EX_TOPMOST);
    if (ex == exStyle_) return;
    exStyle_ = ex;
    notify(WindowEvent::Changed);
}

void Window::setRect(const Rect& rect) {
    if (rect_ == rect) return;
    rect_ = rect;
    notify(WindowEvent::Changed);
}

void Window::setStyleBits(uint32_t bits, bool on) {
    uint32_t style = on ? (style_ | bits) : (style_ & ~bits);
    if (style == style_) return;
    style_ = style;
    notify(WindowEvent::Changed);
}

LRESULT Window::sendMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The subclass gets the window itself, so it can fall back on the window's own procedure.
    if (subclass_) return subclass_->windowProc(*this, message, wParam, lParam);
    return windowProc(message, wParam, lParam);
}

LRESULT Window::windowProc(uint32_t message, WPARAM wParam, LPARAM) {
    switch (message) {
        case kWM_PAINT:
            validate();
            return 0;
        case kWM_CLOSE:
            destroyWindow();
            return 0;
        case kWM_SYSCOMMAND:
            // Only the command bits count; the low four bits of wParam are masked off.
            switch (static_cast<uint32_t>(wParam) & 0xFFF0u) {
                case kSC_CLOSE:
                    // Close is ignored without a system menu; it goes through sendMessage so a
                    // subclass can intercept WM_CLOSE.
                    if (hasSystemMenu()) sendMessage(kWM_CLOSE);
                    return 0;
                case kSC_MINIMIZE:
                    showWindow(kSW_MINIMIZE);
                    return 0;
                case kSC_RESTORE:
                    showWindow(kSW_RESTORE);
                    return 0;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

void Window::invalidate() {
    if (!exists()) return;
    needsPaint_ = true;
    // Wakes the message queue so the pending paint is noticed.
    WakeMessageQueue();
}

void Window::appendSystemMenuSeparator() {
    // A separator entry has empty text, command 0 and its flag set.
    systemMenu_.push_back({std::string(), 0, true});
    notify(WindowEvent::Changed);
}

void Window::appendSystemMenuItem(std::string_view text, uint32_t command) {
    systemMenu_.push_back({std::string(text), command, false});
    notify(WindowEvent::Changed);
}

void Window::setIcon(int resourceId, bool big) {
    (big ? bigIcon_ : smallIcon_) = resourceId;
    notify(WindowEvent::Changed);
}

void Window::notify(WindowEvent event) {
    // Destroyed is passed on even when the window no longer exists, so the desktop always hears of
    // the teardown.
    if (exists() || event == WindowEvent::Destroyed) CurrentDesktop().windowEvent(*this, event);
}

Window* FindWindowByHandle(WindowHandle handle) {
    // Handle 0 marks a destroyed window and never matches.
    if (handle == 0) return nullptr;
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    for (Window* w : r.windows) {
        if (w->handle() == handle) return w;
    }
    return nullptr;
}

std::vector<Window*> AllWindows() {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Returns a copy, so callers can iterate without holding the lock.
    return r.windows;
}

bool ResetWindowRegistry() {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Refuses while any window exists, so a reused handle can never clash with a live window.
    if (!r.windows.empty()) return false;
    r.nextHandle = kFirstWindowHandle;
    r.focus = nullptr;
    r.mainWindow = nullptr;
    return true;
}

Window* GetFocus() { return registry().focus; }

void SetFocus(Window* window) {
    WindowRegistry& r = registry();
    // Focus on a window that does not exist is ignored; null clears the focus.
    if (window && !window->exists()) return;
    Window* old = r.focus;
    if (old == window) return;
    r.focus = window;
    if (old) old->sendMessage(kWM_KILLFOCUS, window ? window->handle() : 0, 0);
    // Skipped if the WM_KILLFOCUS handler moved the focus elsewhere.
    if (window && r.focus == window) window->sendMessage(kWM_SETFOCUS, old ? old->handle() : 0, 0);
}

// Destroying the window does not clear this; only the destructor resets it.
void SetMainWindow(Window* window) { registry().mainWindow = window; }

Window* GetMainWindow() { return registry().mainWindow; }

}  // namespace platform
