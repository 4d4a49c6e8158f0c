/*
 * Lets tests see and drive the Qt widgets that a QtDesktop renders. Each query finds a model
 * window's widget through the desktop's renderer and copies its Qt state into a plain view. Each
 * action sends synthetic mouse or key events, triggers menu actions or emits tray signals as a
 * user would cause them. Message boxes and file dialogs are found as visible top-level widgets of
 * their class, and the runWhen helpers poll with timers until one appears. Tray state, the busy
 * cursor and screenshots come from the shared QtDesktopState.
 */
#include "faces/qt/QtProbe.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

#include "faces/qt/QtDesktop.h"
#include "faces/qt/QtDesktopState.h"
#include "faces/qt/QtKeys.h"
#include "faces/qt/QtScreenGrab.h"
#include "faces/qt/QtTabbedText.h"
#include "faces/qt/QtWidgets.h"

namespace platform {

namespace {

// Converts through QString::toStdString, which gives UTF-8.
std::string str(const QString& text) { return text.toStdString(); }

// Mouse events as the window system delivers them: to the top-level window at
// the point, which hands them to the widget there (or to the modal dialog's
// refusal, as for a real click).
bool SendMouse(QWidget* target, QPoint local, Qt::MouseButton button,
               std::initializer_list<QEvent::Type> types) {
    // Nothing is sent for a null or hidden widget, or for one whose top-level has no native window
    // yet.
    if (!target || !target->isVisible()) return false;
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    if (!window) return false;
    // Positions are in the top-level's coordinates because the event goes to its QWindow; local
    // point (5,5) in a widget placed at (10,20) in its window becomes (15,25).
    QPointF inWindow = target->mapTo(top, local);
    QPointF global = target->mapToGlobal(local);
    for (QEvent::Type type : types) {
        // Press and double-click events hold the button, and a release holds none, as a real
        // release reports.
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, inWindow, inWindow, global, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
    return true;
}

bool ClickAt(QWidget* target, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    return SendMouse(target, local, button, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
}

// Returns the first visible top-level widget whose class inherits className, in the order
// topLevelWidgets lists them, or null when there is none.
QWidget* ModalWidgetOf(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits(className)) return w;
    }
    return nullptr;
}

std::string IconName(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Question:
            return "question";
        case QMessageBox::Warning:
            return "exclamation";
        case QMessageBox::Critical:
            return "stop";
        case QMessageBox::Information:
            return "information";
        default:
            // Boxes without an icon, or with a custom one, give an empty name.
            return "";
    }
}

// A button's label as shown: without the '&' that marks its mnemonic.
std::string ShownLabel(const QAbstractButton& button) {
    QString text = button.text();
    text.remove(QLatin1Char('&'));
    return str(text);
}

// The mnemonic letter of a button, 0 for none.
char MnemonicOf(const QAbstractButton& button) {
    const QString text = button.text();
    // Only the first '&' counts: "&Yes" gives 'Y', and a trailing '&' gives 0.
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLatin1() : 0;
}

// Buttons of a box from left to right.
std::vector<QAbstractButton*> ButtonsInOrder(QMessageBox& box) {
    QList<QAbstractButton*> list = box.buttons();
    std::vector<QAbstractButton*> buttons(list.begin(), list.end());
    // Sorts by each button's left edge in box coordinates, so the view reads the buttons as they
    // appear on screen.
    std::sort(buttons.begin(), buttons.end(), [&box](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
    });
    return buttons;
}

}  // namespace

void QtProbe::processEvents() {
    // Deletes widgets scheduled with deleteLater first, which plain processEvents leaves pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void QtProbe::runLater(std::function<void()> code) {
    // A zero-delay timer runs the code on the next pass of the event loop; the application is the
    // timer's context object.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(code));
}

void QtProbe::runAfter(int ms, std::function<void()> code) {
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(code));
}

std::optional<RenderedView> QtProbe::view(Window& window) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    // A window the renderer has no widget for yields no view.
    if (!widget) return std::nullopt;
    RenderedView v;
    v.widgetClass = widget->metaObject()->className();
    QRect g = widget->geometry();
    v.geometry = {g.x(), g.y(), g.width(), g.height()};
    v.visible = widget->isVisible();
    v.enabled = widget->isEnabled();
    v.hasFocus = widget->hasFocus();
    v.fontFamily = str(widget->font().family());
    v.fontPixelSize = widget->font().pixelSize();
    // Title, close box and topmost flag are read only for top-level widgets; the widget-type
    // branches below can override the text.
    if (widget->isWindow()) {
        v.text = str(widget->windowTitle());
        v.closeBox = (widget->windowFlags() & Qt::WindowCloseButtonHint) != 0;
        v.topmost = (widget->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
    }
    QFontMetrics metrics(widget->font());
    if (auto* b = qobject_cast<QPushButton*>(widget)) {
        v.text = str(b->text());
        // Fits only when the text advance is strictly less than the button's width; no margin is
        // allowed for.
        v.textFits = metrics.horizontalAdvance(b->text()) < b->width();
        v.isDefault = b->isDefault();
        v.pressed = b->isDown();
    } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
        v.text = str(c->text());
        v.textFits = c->sizeHint().width() <= c->width();
        v.pressed = c->isDown();
        // A partially checked box gives 2.
        v.checkState = c->checkState() == Qt::Checked     ? 1
                       : c->checkState() == Qt::Unchecked ? 0
                                                          : 2;
    } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        v.text = str(e->text());
    } else if (auto* l = qobject_cast<QListWidget*>(widget)) {
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem* item = l->item(i);
            v.lines.push_back(str(item->text()));
            // Whole: within the list's width, and as tall as the wrapped text needs.
            const QRect shown = l->visualItemRect(item);
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, shown.width(), 0), Qt::TextWordWrap, item->text());
            // Any single item that fails sets textFits false for the whole list.
            if (shown.right() > l->viewport()->width() || needed.height() > shown.height() ||
                needed.width() > shown.width()) {
                v.textFits = false;
            }
        }
        v.currentRow = l->currentRow();
    } else if (auto* p = qobject_cast<QProgressBar*>(widget)) {
        v.minimum = p->minimum();
        v.maximum = p->maximum();
        v.value = p->value();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        v.text = str(label->text());
        if (!label->text().isEmpty()) {
            // A wrapping label fits when the height it needs at its current width fits its height;
            // otherwise its one-line size hint must fit its width.
            v.textFits = label->wordWrap()
                             ? label->heightForWidth(label->width()) <= label->height()
                             : label->sizeHint().width() <= label->width();
        }
        QPixmap pixmap = label->pixmap();
        v.pixmapWidth = pixmap.width();
        v.pixmapHeight = pixmap.height();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        v.text = str(group->title());
        v.textFits = metrics.horizontalAdvance(group->title()) < group->width();
    } else if (auto* sheet = dynamic_cast<SheetWidget*>(widget)) {
        for (int i = 0; i < sheet->tabBar()->count(); ++i)
            v.tabs.push_back(str(sheet->tabBar()->tabText(i)));
        v.currentTab = sheet->tabBar()->currentIndex();
    }
    return v;
}

Window* QtProbe::windowAt(Window& topLevel, int x, int y) {
    QWidget* top = desktop_.state().renderer.widgetFor(topLevel);
    if (!top) return nullptr;
    // The x and y are in the top-level widget's coordinates. The walk starts at the deepest child
    // under the point and climbs parents until one is backed by a model window, so a point on the
    // top-level itself or outside it returns null.
    for (QWidget* w = top->childAt(x, y); w; w = w->parentWidget()) {
        if (Window* window = ModelWindowOf(w)) return window;
    }
    return nullptr;
}

bool QtProbe::click(Window& window) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    // Mouse presses on a list are handled by its viewport, so the click is aimed at the viewport's
    // center.
    if (auto* list = qobject_cast<QListWidget*>(widget)) widget = list->viewport();
    return widget && ClickAt(widget, widget->rect().center());
}

bool QtProbe::doubleClick(Window& window) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    if (!widget) return false;
    // The same event sequence a window system sends for a double click.
    return SendMouse(widget, widget->rect().center(), Qt::LeftButton,
                     {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
}

bool QtProbe::key(Window& window, std::string_view text, uint32_t virtualKey, uint32_t scanCode) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    if (!widget) return false;
    // Press then release go straight to the widget, not through its top-level window.
    for (bool press : {true, false}) {
        std::unique_ptr<QKeyEvent> event = MakeKeyEvent(press, text, virtualKey, scanCode);
        QCoreApplication::sendEvent(widget, event.get());
    }
    return true;
}

bool QtProbe::pageKey(Window& window, bool forward) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    if (!widget) return false;
    // Ctrl+Tab pages forward; backwards Qt reports Shift+Tab as Key_Backtab, so both Shift and the
    // Backtab key are used.
    const Qt::KeyboardModifiers modifiers =
        forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
    const int key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(widget, &event);
    }
    return true;
}

bool QtProbe::closeBox(Window& window) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    // Only a top-level window showing a close button can be closed this way.
    if (!widget || !widget->isWindow() || !(widget->windowFlags() & Qt::WindowCloseButtonHint))
        return false;
    // close() sends a close event just as the title bar's button does.
    widget->close();
    return true;
}

bool QtProbe::clickTab(Window& sheet, int index) {
    auto* widget = dynamic_cast<SheetWidget*>(desktop_.state().renderer.widgetFor(sheet));
    // Out-of-range tab indexes click nothing and return false.
    if (!widget || index < 0 || index >= widget->tabBar()->count()) return false;
    return ClickAt(widget->tabBar(), widget->tabBar()->tabRect(index).center());
}

std::vector<std::string> QtProbe::contextMenu(Window& window) {
    std::vector<std::string> items;
    auto* top = dynamic_cast<TopLevelWidget*>(desktop_.state().renderer.widgetFor(window));
    // Builds a fresh system menu with no parent, reads it, and deletes it again.
    QMenu* menu = top ? top->buildSystemMenu(nullptr) : nullptr;
    if (!menu) return items;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) items.push_back(str(action->text()));
    }
    delete menu;
    return items;
}

bool QtProbe::chooseContextMenuItem(Window& window, std::string_view text) {
    auto* top = dynamic_cast<TopLevelWidget*>(desktop_.state().renderer.widgetFor(window));
    QMenu* menu = top ? top->buildSystemMenu(nullptr) : nullptr;
    if (!menu) return false;
    bool chosen = false;
    for (QAction* action : menu->actions()) {
        // Only the first action whose text matches is triggered, which runs its handler as a
        // choice from the menu would.
        if (!action->isSeparator() && str(action->text()) == text) {
            action->trigger();
            chosen = true;
            break;
        }
    }
    delete menu;
    return chosen;
}

void QtProbe::runWhenMessageBoxShown(std::function<void()> code) {
    constexpr int kLookAgainMs = 10;
    // Looks again every 10 ms through a new timer, not a loop, and keeps looking for as long as no
    // box appears; the lambda captures this, so the probe must outlive the polling.
    QTimer::singleShot(kLookAgainMs, QCoreApplication::instance(), [this, code = std::move(code)] {
        if (ModalWidgetOf("QMessageBox")) {
            code();
        } else {
            runWhenMessageBoxShown(code);
        }
    });
}

void QtProbe::runWhenFileDialogShown(std::function<void()> code) {
    constexpr int kLookAgainMs = 10;
    // Polls for a file dialog the same way the message-box helper polls for a box.
    QTimer::singleShot(kLookAgainMs, QCoreApplication::instance(), [this, code = std::move(code)] {
        if (ModalWidgetOf("QFileDialog")) {
            code();
        } else {
            runWhenFileDialogShown(code);
        }
    });
}

std::optional<MessageBoxView> QtProbe::messageBox() {
    auto* box = qobject_cast<QMessageBox*>(ModalWidgetOf("QMessageBox"));
    if (!box) return std::nullopt;
    MessageBoxView v;
    v.caption = str(box->windowTitle());
    // The text is read from kPlainTextProperty rather than from the label.
    v.text = str(box->property(kPlainTextProperty).toString());
    for (QAbstractButton* b : ButtonsInOrder(*box)) {
        v.buttons.push_back(ShownLabel(*b));
        const char letter = MnemonicOf(*b);
        // One character per button, '-' where there is no mnemonic: buttons "&Yes", "&No" and
        // "Cancel" give "YN-".
        v.mnemonics += letter ? letter : '-';
    }
    if (box->defaultButton()) v.defaultButton = ShownLabel(*box->defaultButton());
    if (box->escapeButton()) v.escapeButton = ShownLabel(*box->escapeButton());
    v.icon = IconName(box->icon());
    // The owner is the top-level window of the box's parent widget.
    if (box->parentWidget()) v.ownerTitle = str(box->parentWidget()->window()->windowTitle());
    return v;
}

std::optional<int> QtProbe::messageBoxTextX(std::string_view text) {
    auto* box = qobject_cast<QMessageBox*>(ModalWidgetOf("QMessageBox"));
    // Looks for the label by the object name Qt gives a message box's text label.
    auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
    if (!label) return std::nullopt;
    // The label lays its text out as this document does; a plain label
    // draws no tabs.
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    if (label->textFormat() == Qt::RichText) {
        document.setHtml(label->text());
    } else {
        // Plain text loses its tabs, since the label draws none, so offsets match what it shows.
        document.setPlainText(QString(label->text()).remove(QLatin1Char('\t')));
    }
    // QTextDocument::find with default flags matches case-insensitively and returns the first
    // occurrence.
    QTextCursor found = document.find(QString::fromUtf8(text.data(), qsizetype(text.size())));
    if (found.isNull()) return std::nullopt;
    const QTextBlock block = found.block();
    // The match's offset within its own block, as the block's layout counts positions.
    const int inBlock = found.selectionStart() - block.position();
    // Asking for the block's place lays the document out.
    const QRectF blockRect = document.documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid()) return std::nullopt;
    // The block's left edge plus the x of the match within its line, in label pixels with no
    // document margin.
    return int(blockRect.x() + line.cursorToX(inBlock));
}

bool QtProbe::clickMessageBoxButton(std::string_view label) {
    auto* box = qobject_cast<QMessageBox*>(ModalWidgetOf("QMessageBox"));
    if (!box) return false;
    for (QAbstractButton* b : box->buttons()) {
        // Labels compare without their '&'; the first matching button is clicked at its center.
        if (ShownLabel(*b) == label) return ClickAt(b, b->rect().center());
    }
    return false;
}

bool QtProbe::pressEscapeInMessageBox() {
    QWidget* box = ModalWidgetOf("QMessageBox");
    if (!box) return false;
    for (bool press : {true, false}) {
        // Built with MakeKeyEvent so the Escape press and release carry a scan code, as real key
        // events do.
        std::unique_ptr<QKeyEvent> event = MakeKeyEvent(press, "\x1b", 0x1B, 0x01);
        QCoreApplication::sendEvent(box, event.get());
    }
    return true;
}

bool QtProbe::pressAltInMessageBox(char letter) {
    QWidget* box = ModalWidgetOf("QMessageBox");
    if (!box) return false;
    // The letter is upper-cased and offset from Key_A: 'n' gives Key_A + 13, Key_N.
    const int key = Qt::Key_A + (QChar::fromLatin1(letter).toUpper().toLatin1() - 'A');
    // Shortcuts answer in the active window only, as on screen.
    QApplication::setActiveWindow(box);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::AltModifier, QString(QChar::fromLatin1(letter)));
        // Goes to the box's focus widget when it has one, else to the box itself.
        QCoreApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &event);
    }
    return true;
}

bool QtProbe::saveMessageBoxScreenshot(const std::string& path) {
    QWidget* box = ModalWidgetOf("QMessageBox");
    // False when there is no box or the PNG fails to save.
    return box && GrabAsShown(*box).save(QString::fromStdString(path), "PNG");
}

std::optional<FileDialogView> QtProbe::fileDialog() {
    auto* dialog = qobject_cast<QFileDialog*>(ModalWidgetOf("QFileDialog"));
    if (!dialog) return std::nullopt;
    FileDialogView v;
    for (const QString& filter : dialog->nameFilters()) v.filters.push_back(str(filter));
    v.defaultSuffix = str(dialog->defaultSuffix());
    // True only for the ExistingFile mode.
    v.fileMustExist = dialog->fileMode() == QFileDialog::ExistingFile;
    v.directory = str(dialog->directory().absolutePath());
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const QString title = list->model()->headerData(i, Qt::Horizontal).toString();
            // The title with room for the sort arrow and the section's margins.
            if (header->sectionSize(i) < metrics.horizontalAdvance(title) + 2 * metrics.height())
                v.cutColumns.push_back(str(title));
        }
    }
    return v;
}

bool QtProbe::answerFileDialog(const std::optional<std::string>& path) {
    auto* dialog = qobject_cast<QFileDialog*>(ModalWidgetOf("QFileDialog"));
    if (!dialog) return false;
    if (!path) {
        // No path means the dialog is cancelled.
        dialog->reject();
        return true;
    }
    dialog->selectFile(QString::fromStdString(*path));
    // The dialog's own acceptance: it checks that the file exists.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    return true;
}

bool QtProbe::trayShown() { return desktop_.state().tray.shown(); }

bool QtProbe::busyCursorShown() {
    const QCursor* cursor = QApplication::overrideCursor();
    // Only the top override cursor is checked.
    return cursor && cursor->shape() == Qt::WaitCursor;
}

bool QtProbe::trayUsesStandIn() { return desktop_.state().tray.standIn() != nullptr; }

std::string QtProbe::trayTip() {
    const auto& icon = desktop_.state().tray.icon();
    // Empty when no icon is set.
    return icon ? icon->tip : std::string();
}

bool QtProbe::trayDoubleClick() {
    QtTray& tray = desktop_.state().tray;
    if (QWidget* standIn = tray.standIn()) {
        return SendMouse(standIn, standIn->rect().center(), Qt::LeftButton,
                         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    }
    if (QSystemTrayIcon* icon = tray.systemIcon()) {
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        return true;
    }
    return false;
}

bool QtProbe::trayRightClick() {
    QtTray& tray = desktop_.state().tray;
    if (QWidget* standIn = tray.standIn())
        return ClickAt(standIn, standIn->rect().center(), Qt::RightButton);
    if (QSystemTrayIcon* icon = tray.systemIcon()) {
        emit icon->activated(QSystemTrayIcon::Context);
        return true;
    }
    return false;
}

void QtProbe::allowSystemTray(bool allowed) { desktop_.state().tray.setSystemTrayAllowed(allowed); }

bool QtProbe::saveScreenshot(Window& window, const std::string& path) {
    QWidget* widget = desktop_.state().renderer.widgetFor(window);
    if (!widget) return false;
    // Pending events are handled first so that the grab shows the widget's latest state.
    processEvents();
    return GrabAsShown(*widget).save(QString::fromStdString(path), "PNG");
}

bool QtProbe::saveTrayScreenshot(const std::string& path) {
    QPixmap picture = GrabTrayArea(desktop_.state().tray);
    // A null grab, such as one with no tray area to show, returns false without writing a file.
    return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}

}  // namespace platform
