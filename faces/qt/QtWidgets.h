#pragma once
// The Qt widgets that show the window model's dialogs and property sheets, and
// the link from a widget back to its model window.

#include <QFrame>
#include <QTabBar>
#include <QWidget>

#include "window/PropertySheet.h"
#include "window/Window.h"

class QKeyEvent;
class QMenu;

namespace platform {

// Every widget of a model window carries the window's handle (never a pointer,
// so that a late Qt event for a destroyed window finds nothing).
void SetModelHandle(QObject& object, WindowHandle handle);
Window* ModelWindowOf(const QObject* object);

// Ctrl+Tab and Ctrl+Shift+Tab go to the property sheet of the window's
// top-level window (PSM_PAGEKEY); false for other keys or without a sheet.
bool PostPageKey(Window& from, const QKeyEvent& event);

// The context-menu key and Shift+F10 open the top-level window's context menu
// (its system-menu items) at the widget that has the focus, as a right click
// on the window does. False for other keys, or when there is no such menu.
bool PopUpMenuByKey(QWidget& focus, const QKeyEvent& event);

// Screen readers see a top-level window as a frame (the main window) or a
// dialog; installed once with the desktop.
void InstallTopLevelAccessibility();

// A top-level window: the close box asks the model (kWM_SYSCOMMAND kSC_CLOSE),
// Enter and Escape reach the dialog, and the context menu offers the items the
// program added to the system menu (no desktop here has a system menu to extend).
class TopLevelWidget : public QWidget {
  public:
    explicit TopLevelWidget(Window& window);

    // The context menu with the window's system-menu items; null when it has none.
    // Choosing an item posts kWM_SYSCOMMAND with its command.
    QMenu* buildSystemMenu(QWidget* menuParent);
    // Shows that menu at the point (screen coordinates); false without one.
    bool popUpSystemMenu(const QPoint& globalPos);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A property sheet: a tab bar over a framed pane that holds the pages. A tab
// chosen by the user is asked for with kPSM_SETCURSEL; the tab shown follows the
// model's active page.
class SheetWidget : public QWidget {
  public:
    SheetWidget(PropertySheetWindow& sheet, QWidget* parent);

    QTabBar* tabBar() const { return tabs_; }
    QFrame* pane() const { return pane_; }
    // Offset of a page inside the pane, in pixels.
    QPoint pageOrigin() const;
    // Tab captions from the pages, and the active page's tab.
    void sync(const PropertySheetWindow& sheet);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutParts();
    void onTabChosen(int index);

    WindowHandle handle_;
    QTabBar* tabs_;
    QFrame* pane_;
};

}  // namespace platform
