#pragma once
// Draws the window model with real USER32 windows. One real window for each
// model window, made when the window is created (or when an event first names
// a window made before the renderer), brought up to date on every change and
// destroyed when the model window goes. Dialogs, pages and property sheets are
// windows of the renderer's own class; controls are the system's classes with
// the template's styles.

#include <windows.h>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "window/Controls.h"
#include "window/Desktop.h"
#include "window/ListBox.h"
#include "window/PropertySheet.h"
#include "window/Window.h"

namespace platform {

class Win32Renderer {
  public:
    Win32Renderer();
    ~Win32Renderer();
    Win32Renderer(const Win32Renderer&) = delete;
    Win32Renderer& operator=(const Win32Renderer&) = delete;

    void windowEvent(Window& window, WindowEvent event);
    void listChanged(Window& control, const ListBox& list, ListBox::Change change, int index);

    // The real window that shows the model window, made on demand; null for a
    // window that does not exist.
    HWND hwndFor(Window& window);
    // The real window already made for the model window, or null.
    HWND existingHwnd(const Window& window) const;
    // Gives the real keyboard focus to the model's focus window.
    void syncFocus();

  private:
    HWND createTopLevel(Window& window);
    HWND createChild(Window& window, HWND parent);
    HWND createControl(Control& control, HWND parent);
    HWND createSheet(PropertySheetWindow& sheet, HWND parent);
    void createChildren(Window& window);
    void apply(Window& window, HWND hwnd);
    void applyControl(Control& control, HWND hwnd);
    void applyTopLevel(Window& window, HWND hwnd);
    void applySheet(PropertySheetWindow& sheet, HWND hwnd);
    void place(Window& window, HWND hwnd);
    void showTopLevel(Window& window, HWND hwnd);
    void syncList(ListBoxControl& control, const ListBox& list, ListBox::Change change, int index);
    void forget(Window& window);

    std::unordered_map<const Window*, HWND> windows_;
    // The tab control of each property sheet.
    std::unordered_map<const Window*, HWND> tabs_;
    // How many of a top-level window's own system-menu items its real menu holds.
    std::unordered_map<const Window*, size_t> menuItems_;
    // Top-level windows placed on screen once (later shows keep their place).
    std::unordered_set<const Window*> placed_;
};

}  // namespace platform
