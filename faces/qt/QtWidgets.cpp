/*
 * Links Qt widgets to model windows through a dynamic property that holds the window handle,
 * resolved each time with FindWindowByHandle. TopLevelWidget turns the close box, Enter and
 * Escape, Ctrl+Tab and the context-menu key or click into posted model messages, and builds its
 * menu from the model's system-menu items. SheetWidget mirrors a property sheet's tabs: a tab the
 * user picks is set back at once and asked for with kPSM_SETCURSEL, so the shown tab changes only
 * when sync copies the model's active page. The accessibility factory is installed once per
 * process.
 */
#include "faces/qt/QtWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QVariant>

#include "faces/qt/QtKeys.h"
#include "window/Dialog.h"
#include "window/Input.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace platform {

namespace {

// Name of the dynamic property that holds the handle.
constexpr char kHandleProperty[] = "tarvikWindow";
// Margin of a page inside the sheet's pane, in pixels.
constexpr int kPageMargin = 4;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Stored as quint32; a second call replaces the first handle.
void SetModelHandle(QObject& object, WindowHandle handle) {
    object.setProperty(kHandleProperty, QVariant::fromValue<quint32>(handle));
}

// Null for a null object, for an object without the property, or when the handle no longer finds a
// window.
Window* ModelWindowOf(const QObject* object) {
    if (!object) return nullptr;
    QVariant value = object->property(kHandleProperty);
    return value.isValid() ? FindWindowByHandle(value.value<quint32>()) : nullptr;
}

// Only Ctrl+Tab and Ctrl+Backtab count. A release or other non-press event posts nothing but
// answers whether a sheet would take the key, so it is consumed like its press. Shift+Tab and
// Backtab go backward.
bool PostPageKey(Window& from, const QKeyEvent& event) {
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    if (!tab || !(event.modifiers() & Qt::ControlModifier)) return false;
    if (event.type() != QEvent::KeyPress) return HasPageKeySheet(from);
    const bool forward = event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier);
    return PostPageKey(from, forward);
}

// --- TopLevelWidget ------------------------------------------------------------------

TopLevelWidget::TopLevelWidget(Window& window) { SetModelHandle(*this, window.handle()); }

// Separators become menu separators. Each action captures the handle and the command by value, not
// the MenuItem, so it does not depend on the model's menu after it is built.
QMenu* TopLevelWidget::buildSystemMenu(QWidget* menuParent) {
    Window* window = ModelWindowOf(this);
    if (!window || window->systemMenu().empty()) return nullptr;
    auto* menu = new QMenu(menuParent);
    WindowHandle handle = window->handle();
    for (const MenuItem& item : window->systemMenu()) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        uint32_t command = item.command;
        menu->addAction(qs(item.text), menu, [handle, command] {
            PostWindowMessage(handle, kWM_SYSCOMMAND, command, 0);
        });
    }
    return menu;
}

void TopLevelWidget::closeEvent(QCloseEvent* event) {
    // The model decides whether the window closes; its widget goes when it does.
    event->ignore();
    // Without a model window nothing is posted, and the widget stays open.
    if (Window* window = ModelWindowOf(this))
        PostWindowMessage(window, kWM_SYSCOMMAND, kSC_CLOSE, 0);
}

// The order matters: the menu key first, then the page keys, then Enter and Escape to the dialog,
// and the base class only for the rest. Enter and Escape are consumed only when a model window
// exists.
void TopLevelWidget::keyPressEvent(QKeyEvent* event) {
    if (PopUpMenuByKey(*this, *event)) {
        event->accept();
        return;
    }
    Window* window = ModelWindowOf(this);
    if (window && PostPageKey(*window, *event)) {
        event->accept();
        return;
    }
    ModelKey key = TranslateKeyEvent(*event);
    if (window && (key.virtualKey == kVK_RETURN || key.virtualKey == kVK_ESCAPE)) {
        PostDialogKey(*window, key.virtualKey);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// When there is no menu, nothing shows and the event is left alone.
void TopLevelWidget::contextMenuEvent(QContextMenuEvent* event) {
    popUpSystemMenu(event->globalPos());
}

// Each popup builds a new menu, so WA_DeleteOnClose frees it when it closes.
bool TopLevelWidget::popUpSystemMenu(const QPoint& globalPos) {
    QMenu* menu = buildSystemMenu(this);
    if (!menu) return false;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    // From the keyboard the first item is chosen already: Enter takes it.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        menu->setActiveAction(action);
        break;
    }
    return true;
}

namespace {

// Only TopLevelWidget gets this interface; for other objects null lets Qt choose its default.
// Qt::Dialog widgets read as dialogs and the others as frames.
QAccessibleInterface* TopLevelAccessible(const QString& className, QObject* object) {
    (void)className;
    auto* top = dynamic_cast<TopLevelWidget*>(object);
    if (!top) return nullptr;
    return new QAccessibleWidget(
        top, top->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

// The static flag keeps repeated calls from installing the factory again.
void InstallTopLevelAccessibility() {
    static bool installed = false;
    if (installed) return;
    QAccessible::installFactory(TopLevelAccessible);
    installed = true;
}

// Only key presses count. The menu opens at the centre of the focused widget in screen
// coordinates. False when the focus's window is not a TopLevelWidget or has no menu.
bool PopUpMenuByKey(QWidget& focus, const QKeyEvent& event) {
    const bool menuKey = event.key() == Qt::Key_Menu ||
                         (event.key() == Qt::Key_F10 && (event.modifiers() & Qt::ShiftModifier));
    if (!menuKey || event.type() != QEvent::KeyPress) return false;
    auto* top = dynamic_cast<TopLevelWidget*>(focus.window());
    return top && top->popUpSystemMenu(focus.mapToGlobal(focus.rect().center()));
}

// --- SheetWidget ---------------------------------------------------------------------

SheetWidget::SheetWidget(PropertySheetWindow& sheet, QWidget* parent)
    : QWidget(parent), handle_(sheet.handle()), tabs_(new QTabBar(this)), pane_(new QFrame(this)) {
    // handle_ lets onTabChosen find the sheet afresh each time rather than keeping a pointer to
    // it.
    SetModelHandle(*this, sheet.handle());
    // The sheet covers what lies under it, as the system's sheets do (the
    // frame that marks its place in a template among them).
    setAutoFillBackground(true);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    pane_->setFrameShape(QFrame::StyledPanel);
    pane_->setFrameShadow(QFrame::Raised);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { onTabChosen(index); });
    sync(sheet);
}

QPoint SheetWidget::pageOrigin() const { return {kPageMargin, kPageMargin}; }

// The blocker keeps currentChanged from reaching onTabChosen while the model's state is copied in.
// Surplus tabs go from the end, then captions are renamed or added; for example, three tabs and
// two pages remove tab 2 and rename tabs 0 and 1.
void SheetWidget::sync(const PropertySheetWindow& sheet) {
    QSignalBlocker quiet(tabs_);
    while (tabs_->count() > sheet.pageCount()) tabs_->removeTab(tabs_->count() - 1);
    for (int i = 0; i < sheet.pageCount(); ++i) {
        QString caption = qs(sheet.page(i)->caption());
        if (i < tabs_->count()) {
            tabs_->setTabText(i, caption);
        } else {
            tabs_->addTab(caption);
        }
    }
    tabs_->setCurrentIndex(sheet.activeIndex());
    layoutParts();
}

// Reverts under a blocker, then posts only for a real tab different from the active page; Qt
// reports -1 when no tab is current.
void SheetWidget::onTabChosen(int index) {
    // The tab shown stays the model's until the model has switched pages.
    Window* window = FindWindowByHandle(handle_);
    auto* sheet = dynamic_cast<PropertySheetWindow*>(window);
    if (!sheet) return;
    {
        QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(sheet->activeIndex());
    }
    if (index >= 0 && index != sheet->activeIndex())
        PostWindowMessage(sheet, kPSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SheetWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// The pane starts one pixel above the tab bar's bottom and is lowered, so the tabs draw over its
// top edge. For example, a height of 100 and tabs 25 high give a pane at y 24 that is 76 high,
// never less than 0.
void SheetWidget::layoutParts() {
    int tabHeight = tabs_->sizeHint().height();
    tabs_->setGeometry(0, 0, width(), tabHeight);
    pane_->setGeometry(0, tabHeight - 1, width(), std::max(0, height() - tabHeight + 1));
    pane_->lower();
}

}  // namespace platform
