#pragma once
// Draws the window model with Qt widgets and feeds the user's input back as
// window messages. One widget for each model window, made when the window is
// created (or when an event first names a window made before the renderer),
// brought up to date on every change and removed when the window goes.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <unordered_map>

#include "window/Controls.h"
#include "window/Desktop.h"
#include "window/ListBox.h"
#include "window/Window.h"

namespace platform {

// A model call that must not run inside a Qt event handler; the desktop runs
// it from its wait, between two messages of the pump.
using DeferCall = std::function<void(std::function<void()>)>;

// Turns mouse and key events on control widgets into window messages.
class ModelInputFilter : public QObject {
  public:
    explicit ModelInputFilter(DeferCall defer) : defer_(std::move(defer)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool mouseEvent(Control& control, QEvent* event);
    bool keyEvent(Control& control, QObject* watched, QEvent* event);
    DeferCall defer_;
};

class QtRenderer {
  public:
    explicit QtRenderer(DeferCall defer);
    ~QtRenderer();

    void windowEvent(Window& window, WindowEvent event);
    void listChanged(Window& control, const ListBox& list, ListBox::Change change, int index);

    // The widget that shows the window, made on demand; null for a window that
    // does not exist.
    QWidget* widgetFor(Window& window);
    // The widget already made for the window, or null.
    QWidget* existingWidget(const Window& window) const;

  private:
    QWidget* createWidget(Window& window, QWidget* parentWidget);
    QWidget* createControl(Control& control, QWidget* parentWidget);
    QWidget* createTopLevel(Window& window);
    void createChildren(Window& window);
    void apply(Window& window, QWidget& widget);
    void applyControl(Control& control, QWidget& widget);
    void applyTopLevel(Window& window, QWidget& widget);
    void place(Window& window, QWidget& widget);
    void showTopLevel(Window& window, QWidget& widget);
    void applyOwner(Window& window, QWidget& widget);
    void nameForScreenReaders(const Window& window);
    // A shown dialog's window-manager functions: move, and close with a close box.
    void applyDialogFunctions(const Window& window, QWidget& widget);
    void syncList(ListBoxControl& control, const ListBox& list, ListBox::Change change, int index);
    void syncFocus();
    // Lets the window system put a newly shown window on screen (bounded wait).
    void waitUntilExposed(QWidget& top);
    void forget(Window& window);

    std::unordered_map<const Window*, QPointer<QWidget>> widgets_;
    ModelInputFilter input_;
};

}  // namespace platform
