#pragma once
// A look into the Qt desktop for tests and the screenshot tool, free of Qt
// types: what the widget of a model window shows, input delivered to widgets
// as Qt events (mouse, keys with scan codes, the close box, tabs, the context
// menu), the open message box and file dialog, the tray, and screenshots.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/DialogUnits.h"
#include "window/Window.h"

namespace platform {

class QtDesktop;

struct RenderedView {
    std::string widgetClass;  // the Qt class, e.g. "QPushButton"
    std::string text;         // title, caption, label or the text the field shows
    Rect geometry;            // pixels: relative to the parent widget; a window's client area
    bool visible = false;     // shown on screen (with every parent)
    bool enabled = false;
    bool isDefault = false;  // a default push button
    bool pressed = false;
    int checkState = 0;  // 0, 1, 2 as the model counts
    std::vector<std::string> lines;
    int currentRow = -1;
    int minimum = 0, maximum = 0, value = 0;
    std::vector<std::string> tabs;
    int currentTab = -1;
    int pixmapWidth = 0, pixmapHeight = 0;
    bool hasFocus = false;
    bool textFits = true;   // the text shows whole in the widget's size (one line, or wrapped)
    bool closeBox = false;  // a top-level window's title bar offers a close box
    bool topmost = false;
    std::string fontFamily;
    int fontPixelSize = 0;
};

struct MessageBoxView {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
    std::string defaultButton;
    std::string escapeButton;  // empty: Escape and the close box do nothing
    std::string mnemonics;     // each button's Alt letter in order, '-' for none
    std::string icon;          // "question", "exclamation", "stop", "information" or empty
    std::string ownerTitle;    // empty: no owner
};

struct FileDialogView {
    std::vector<std::string> filters;
    std::string defaultSuffix;
    bool fileMustExist = false;
    std::string directory;
    // Columns of the file list whose title does not show whole, by title.
    std::vector<std::string> cutColumns;
};

class QtProbe {
  public:
    explicit QtProbe(QtDesktop& desktop) : desktop_(desktop) {}

    // Handles what Qt has queued (paints, deferred deletes, timers of runLater).
    void processEvents();
    // Runs the code from Qt's event loop: inside the next wait of the pump or
    // the next modal Qt dialog.
    void runLater(std::function<void()> code);
    // The same, once ms milliseconds have passed.
    void runAfter(int ms, std::function<void()> code);

    std::optional<RenderedView> view(Window& window);
    // The model window whose widget lies at the point of the top-level window's client area.
    Window* windowAt(Window& topLevel, int x, int y);

    // A left click (press and release) at the middle of the window's widget.
    bool click(Window& window);
    bool doubleClick(Window& window);
    // A key press and release on the widget, with the platform's scan code.
    bool key(Window& window, std::string_view text, uint32_t virtualKey, uint32_t scanCode);
    // Ctrl+Tab (forward) or Ctrl+Shift+Tab pressed and released on the window's widget.
    bool pageKey(Window& window, bool forward);
    // The title bar's close box of a top-level window.
    bool closeBox(Window& window);
    // A click on the sheet's tab.
    bool clickTab(Window& sheet, int index);
    // The items of the window's context menu, and choosing one by its text.
    std::vector<std::string> contextMenu(Window& window);
    bool chooseContextMenuItem(Window& window, std::string_view text);

    // The message box shown now, if any; clicking its button; Escape.
    // Runs the code once a message box is on screen (from the box's own loop).
    void runWhenMessageBoxShown(std::function<void()> code);
    std::optional<MessageBoxView> messageBox();
    // Where the first occurrence of text starts in the open box's text, in
    // pixels from the text's left edge; nothing when it is not there.
    std::optional<int> messageBoxTextX(std::string_view text);
    bool clickMessageBoxButton(std::string_view label);
    bool pressEscapeInMessageBox();
    // Alt and the letter pressed and released in the open box.
    bool pressAltInMessageBox(char letter);
    bool saveMessageBoxScreenshot(const std::string& path);

    std::optional<FileDialogView> fileDialog();
    // Runs the code once an open-file dialog is on screen (from its own loop).
    void runWhenFileDialogShown(std::function<void()> code);
    // Picks the file (through the dialog's own acceptance checks) or cancels.
    bool answerFileDialog(const std::optional<std::string>& path);

    // The notification area.
    bool trayShown();
    bool trayUsesStandIn();
    std::string trayTip();
    bool trayDoubleClick();
    bool trayRightClick();
    // Makes the next icons stand-ins even where a system tray exists.
    void allowSystemTray(bool allowed);

    // Whether the busy cursor shows over the program's windows.
    bool busyCursorShown();

    // Saves what the window's widget shows as a PNG file: on a display with a
    // window manager the whole window from the screen, frame included.
    bool saveScreenshot(Window& window, const std::string& path);
    // Saves the notification area around the program's icon as a PNG file.
    bool saveTrayScreenshot(const std::string& path);

  private:
    QtDesktop& desktop_;
};

}  // namespace platform
