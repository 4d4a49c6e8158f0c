/*
 * Mirrors model windows (dialogs, controls, property sheets) as Qt widgets, and feeds Qt input
 * back to the model as posted window messages. QtRenderer keeps a map from each model Window to a
 * guarded widget pointer. windowEvent is the entry point: widgetFor builds widgets lazily, parent
 * before children; apply, applyTopLevel and applyControl copy model state into them; Destroyed
 * makes forget drop and delete them. ModelInputFilter sits on the input widgets and swallows most
 * mouse and key events, turning them into messages so that state changes only through the model.
 * listChanged and syncList keep list widgets in step line by line, and top-level windows are
 * centred once, made transient for their owner and shown with or without activation.
 */
#include "faces/qt/QtRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "faces/qt/QtFonts.h"
#include "faces/qt/QtImages.h"
#include "faces/qt/QtKeys.h"
#include "faces/qt/QtWidgets.h"
#include "faces/qt/QtWindowHints.h"
#include "window/AccessKeys.h"
#include "window/AccessibleNames.h"
#include "window/Dialog.h"
#include "window/Input.h"
#include "window/MessageQueue.h"
#include "window/PropertySheet.h"

namespace platform {

namespace {

// Dynamic property set on a top-level widget once it has been centred, so later shows leave it
// where it is.
constexpr char kPlacedProperty[] = "tarvikPlaced";

// Reads the model's std::string as UTF-8, as QString::fromStdString does.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// A static text's label: without kSS_NOPREFIX "&&" is an ampersand and a single
// "&" only marks the next letter.
QString StaticLabel(const std::string& text, uint32_t style) {
    if (style & kSS_NOPREFIX) return qs(text);
    std::string shown;
    // Example: "A&&B" skips the first '&' and keeps the second, giving "A&B"; "&Save" gives
    // "Save"; a trailing "&" has no next letter, so "X&" stays "X&".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return qs(shown);
}

bool IsPushButton(const Control& c) {
    return c.kind() == ControlKind::PushButton || c.kind() == ControlKind::DefPushButton;
}

// Qt's fractional widget coordinates are truncated toward zero before being packed into the
// message's LPARAM.
LPARAM PointParam(const QPointF& point) {
    return MakeLParam(static_cast<int>(point.x()), static_cast<int>(point.y()));
}

// The font of the template that lays the window out (a page's own, or its dialog's).
QFont FontOf(const Window& window) {
    // Walks up from the window itself; a Dialog without a template is skipped and the search goes
    // on. The font is fitted to the base units of the dialog that supplied the template.
    for (const Window* w = &window; w; w = w->parent()) {
        auto* dialog = dynamic_cast<const Dialog*>(w);
        if (!dialog) continue;
        const DialogTemplate* t = dialog->dialogTemplate();
        if (t) return FittedFont(t->fontName, t->fontSize, w->baseUnits());
    }
    // No template anywhere up the chain: an unnamed font of size 0 in the window's own base units.
    return FittedFont("", 0, window.baseUnits());
}

Qt::WindowFlags TopLevelFlags(const Window& window) {
    // Every top-level window but the program's main window is a dialog to
    // the window manager.
    const bool dialog = window.owner() || GetMainWindow() != &window;
    // CustomizeWindowHint makes Qt show only the title-bar parts added below. Example: caption and
    // system menu without a minimize box give Dialog, Customize, Title, SystemMenu and CloseButton
    // hints.
    Qt::WindowFlags flags = (dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    uint32_t style = window.style();
    // A title bar only when every bit of kWS_CAPTION is set; any other style is frameless.
    if ((style & kWS_CAPTION) == kWS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (style & kWS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // The minimize button comes only together with the system menu.
    if ((style & kWS_SYSMENU) && (style & kWS_MINIMIZEBOX)) flags |= Qt::WindowMinimizeButtonHint;
    if (window.isTopmost()) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// A list line, with the whole line as its tooltip too.
QListWidgetItem* ListItem(const std::string& line) {
    // Returned without an owner; insertItem or addItem in syncList hands it to the list widget.
    auto* item = new QListWidgetItem(qs(line));
    item->setToolTip(item->text());
    return item;
}

Qt::CheckState QtCheckState(int state) {
    // Any value other than checked or indeterminate, unknown ones included, shows as unchecked.
    switch (state) {
        case kBST_CHECKED:
            return Qt::Checked;
        case kBST_INDETERMINATE:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
    }
}

}  // namespace

// --- input ---------------------------------------------------------------------------

bool ModelInputFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only widgets that map to a Control are filtered; events of plain windows and sheets reach Qt
    // unchanged.
    auto* control = dynamic_cast<Control*>(ModelWindowOf(watched));
    if (!control) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return mouseEvent(*control, event);
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyEvent(*control, watched, event);
        case QEvent::FocusIn: {
            // Keyboard navigation moves the model's focus too; a click does so
            // through the control's own button message.
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Only Tab and Shift+Tab focus changes are mirrored; other reasons, including
            // syncFocus's own OtherFocusReason, are not sent back, so the model's focus is not
            // echoed.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                WindowHandle handle = control->handle();
                // Deferred by handle rather than pointer: if the window is destroyed before the
                // call runs, the lookup yields null and nothing happens. Returning false lets Qt
                // finish its own focus handling.
                defer_([handle] {
                    if (Window* w = FindWindowByHandle(handle)) SetFocus(w);
                });
            }
            return false;
        }
        default:
            return false;
    }
}

bool ModelInputFilter::mouseEvent(Control& control, QEvent* event) {
    // Lists keep Qt's scroll bars; their lines, like every other control,
    // change only through the model.
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A move with a button held is swallowed so Qt cannot drag a selection; plain moves still
    // reach Qt for hovering and tooltips.
    if (event->type() == QEvent::MouseMove) return mouse->buttons() != Qt::NoButton;
    bool left = mouse->button() == Qt::LeftButton;
    bool right = mouse->button() == Qt::RightButton;
    // Middle and other buttons are swallowed without any message.
    if (!left && !right) return true;
    uint32_t message = 0;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            message = left ? kWM_LBUTTONDOWN : kWM_RBUTTONDOWN;
            break;
        case QEvent::MouseButtonDblClick:
            // A right double-click posts another right button down, since only the left button has
            // a double-click message.
            message = left ? kWM_LBUTTONDBLCLK : kWM_RBUTTONDOWN;
            break;
        default:
            message = left ? kWM_LBUTTONUP : kWM_RBUTTONUP;
            break;
    }
    // A disabled control still consumes the event but gets no message. The point is in the
    // widget's own coordinates.
    if (control.isWindowEnabled())
        PostWindowMessage(&control, message, 0, PointParam(mouse->position()));
    return true;
}

bool ModelInputFilter::keyEvent(Control& control, QObject* watched, QEvent* event) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    bool press = event->type() == QEvent::KeyPress;
    // Ctrl+Tab page keys and the context-menu key are tried before the key is translated; either
    // one consumes the event.
    if (PostPageKey(control, *keyEvent)) return true;
    if (auto* widget = qobject_cast<QWidget*>(watched);
        widget && PopUpMenuByKey(*widget, *keyEvent))
        return true;
    ModelKey key = TranslateKeyEvent(*keyEvent);
    // Qt's focus move then raises FocusIn with TabFocusReason, which moves the model's focus too.
    if (key.virtualKey == kVK_TAB) return false;  // Qt moves the focus along the tab stops
    bool clickable = IsPushButton(control) || control.kind() == ControlKind::CheckBox;
    if (key.virtualKey == kVK_RETURN || key.virtualKey == kVK_ESCAPE) {
        if (press) {
            // Return on a push button clicks it; Return elsewhere and Escape go to PostDialogKey.
            // Releases of both are swallowed and post nothing.
            if (key.virtualKey == kVK_RETURN && IsPushButton(control)) {
                PostClick(control);
            } else {
                PostDialogKey(control, key.virtualKey);
            }
        }
        return true;
    }
    // Every other key on a button or check box is swallowed, so Qt's own space handling never
    // toggles it behind the model's back.
    if (clickable) {
        // The space bar presses and releases a button, as the mouse does.
        if (key.virtualKey == kVK_SPACE && !keyEvent->isAutoRepeat())
            PostWindowMessage(&control, press ? kWM_LBUTTONDOWN : kWM_LBUTTONUP, 0, 0);
        return true;
    }
    // Only edits take ordinary keys; lists and other controls swallow them.
    if (control.kind() != ControlKind::Edit) return true;
    // A key with neither a virtual key nor a character is dropped.
    if (key.virtualKey == 0 && key.character == 0) return true;
    if (press) {
        PostWindowMessage(&control, kWM_KEYDOWN, key.virtualKey, KeyData(key.scanCode, false));
        if (key.character != 0) {
            // The character is cast to unsigned char, so a byte above 127 gives a positive wParam
            // rather than a sign-extended negative one.
            PostWindowMessage(&control, kWM_CHAR, static_cast<unsigned char>(key.character),
                              KeyData(key.scanCode, false));
        }
    } else {
        PostWindowMessage(&control, kWM_KEYUP, key.virtualKey, KeyData(key.scanCode, true));
    }
    return true;
}

// --- renderer ------------------------------------------------------------------------

QtRenderer::QtRenderer(DeferCall defer) : input_(std::move(defer)) {}

// Only parentless widgets are deleted here; children go with their parent through Qt's ownership,
// and a null guarded pointer skips widgets already gone.
QtRenderer::~QtRenderer() {
    for (auto& entry : widgets_) {
        if (entry.second && !entry.second->parentWidget()) delete entry.second.data();
    }
}

// Lookup only: never creates a widget.
QWidget* QtRenderer::existingWidget(const Window& window) const {
    auto it = widgets_.find(&window);
    return it == widgets_.end() ? nullptr : it->second.data();
}

QWidget* QtRenderer::widgetFor(Window& window) {
    // A window that no longer exists gets no widget.
    if (!window.exists()) return nullptr;
    if (QWidget* w = existingWidget(window)) return w;
    if (Window* parent = window.parent()) {
        // Making the parent's widget makes its children's too.
        if (!existingWidget(*parent)) {
            // Building the parent builds its whole subtree, this window included, so the lookup
            // after it finds the widget; it stays null if the window is not among the parent's
            // children.
            widgetFor(*parent);
            return existingWidget(window);
        }
        QWidget* parentWidget = existingWidget(*parent);
        // Children of a property sheet live in its pane, not in the sheet widget itself.
        if (auto* sheet = dynamic_cast<SheetWidget*>(parentWidget)) parentWidget = sheet->pane();
        // The widget is made before its children so that they find it as their parent.
        QWidget* w = createWidget(window, parentWidget);
        createChildren(window);
        return w;
    }
    QWidget* w = createTopLevel(window);
    createChildren(window);
    return w;
}

void QtRenderer::createChildren(Window& window) {
    for (Window* child : window.children()) {
        if (!existingWidget(*child)) widgetFor(*child);
    }
}

QWidget* QtRenderer::createTopLevel(Window& window) {
    auto* widget = new TopLevelWidget(window);
    // Closing only hides the widget; it lives until forget deletes it.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setFont(FontOf(window));
    widget->setWindowFlags(TopLevelFlags(window));
    // Registered before apply, so lookups made while applying, such as naming for screen readers,
    // find this widget instead of making a second one.
    widgets_[&window] = widget;
    apply(window, *widget);
    return widget;
}

QWidget* QtRenderer::createWidget(Window& window, QWidget* parentWidget) {
    QWidget* widget = nullptr;
    if (auto* control = dynamic_cast<Control*>(&window)) {
        widget = createControl(*control, parentWidget);
    } else if (auto* sheet = dynamic_cast<PropertySheetWindow*>(&window)) {
        widget = new SheetWidget(*sheet, parentWidget);
    } else {
        widget = new QWidget(parentWidget);
        SetModelHandle(*widget, window.handle());
        widget->setFont(FontOf(window));
    }
    widgets_[&window] = widget;
    apply(window, *widget);
    return widget;
}

QWidget* QtRenderer::createControl(Control& control, QWidget* parent) {
    // inputTarget is the widget that gets the input filter and a tab-stop focus policy; group
    // boxes, progress bars, images, frames and labels never take focus.
    QWidget* widget = nullptr;
    QWidget* inputTarget = nullptr;
    uint32_t style = control.style();
    switch (control.kind()) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(parent);
            // Auto-default is off so Qt never makes a focused button the default; the default
            // comes only from the model in applyControl.
            button->setAutoDefault(false);
            widget = inputTarget = button;
            break;
        }
        case ControlKind::CheckBox:
            widget = inputTarget = new QCheckBox(parent);
            break;
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(true);
            // No Qt context menu, since the edit's text changes only through model messages.
            edit->setContextMenuPolicy(Qt::NoContextMenu);
            widget = inputTarget = edit;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // Every line whole: a line wider than the list wraps, never cut.
            list->setWordWrap(true);
            list->setTextElideMode(Qt::ElideNone);
            list->setResizeMode(QListView::Adjust);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setVerticalScrollBarPolicy((style & kWS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
            list->setFrameShape((style & kWS_BORDER) ? QFrame::Box : QFrame::NoFrame);
            list->setFrameShadow(QFrame::Plain);
            list->setContextMenuPolicy(Qt::NoContextMenu);
            // A list's mouse events arrive at its viewport, so the viewport carries the handle and
            // the filter too; the list itself gets the filter below for keys.
            SetModelHandle(*list->viewport(), control.handle());
            list->viewport()->installEventFilter(&input_);
            widget = inputTarget = list;
            break;
        }
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(parent);
            // Drawn behind the controls it frames, and never in their way.
            group->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget = group;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
        case ControlKind::Icon:
        case ControlKind::Picture: {
            auto* label = new QLabel(parent);
            int resource = static_cast<StaticControl&>(control).imageResource();
            // The pixmap is set now so that place can size the label to it.
            label->setPixmap(control.kind() == ControlKind::Icon ? IconPixmap(resource)
                                                                 : BitmapPixmap(resource));
            widget = label;
            break;
        }
        case ControlKind::Frame: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            uint32_t type = style & kSS_TYPEMASK;
            // Example: kSS_GRAYFRAME gives a plain gray box; kSS_ETCHEDFRAME a sunken black one;
            // other frame types a plain black box.
            frame->setFrameShadow(type == kSS_ETCHEDFRAME ? QFrame::Sunken : QFrame::Plain);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::WindowText, type == kSS_GRAYFRAME    ? Qt::gray
                                                   : type == kSS_WHITEFRAME ? Qt::white
                                                                            : Qt::black);
            frame->setPalette(palette);
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget = frame;
            break;
        }
        case ControlKind::Text:
        default: {
            // Text and any kind not listed: a word-wrapped plain-text label, top-aligned, centred
            // or right-aligned by the static type, left otherwise.
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            uint32_t type = style & kSS_TYPEMASK;
            Qt::Alignment horizontal = type == kSS_CENTER  ? Qt::AlignHCenter
                                       : type == kSS_RIGHT ? Qt::AlignRight
                                                           : Qt::AlignLeft;
            label->setAlignment(horizontal | Qt::AlignTop);
            widget = label;
            break;
        }
    }
    // Every control widget carries the model handle, so the input filter can find its control.
    SetModelHandle(*widget, control.handle());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Mouse and keys reach the model through the input filter; what Qt
        // presses on its own (the access key, a screen reader's action) is a
        // click for the model too.
        const WindowHandle handle = control.handle();
        // Because the filter consumes mouse presses and the space bar, clicked fires only for Qt's
        // own activations, so no click is posted twice. The button is the connection's context, so
        // the connection goes with it, and the handle lookup avoids a dangling pointer.
        QObject::connect(button, &QAbstractButton::clicked, button, [handle] {
            if (Window* window = FindWindowByHandle(handle)) PostClick(*window);
        });
    }
    if (inputTarget) {
        inputTarget->installEventFilter(&input_);
        // TabFocus only: a click never moves Qt's focus; the model's focus is brought back through
        // syncFocus.
        inputTarget->setFocusPolicy((style & kWS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
    } else {
        widget->setFocusPolicy(Qt::NoFocus);
    }
    // Lowered to the bottom of its siblings so it is drawn under the controls it frames, even
    // those made before it.
    if (control.kind() == ControlKind::GroupBox) widget->lower();
    return widget;
}

void QtRenderer::apply(Window& window, QWidget& widget) {
    // Children are placed and filled before visibility is set last, so a widget appears with its
    // contents already in place.
    if (!window.parent()) return applyTopLevel(window, widget);
    place(window, widget);
    widget.setEnabled(window.isEnabled());
    if (auto* control = dynamic_cast<Control*>(&window)) applyControl(*control, widget);
    if (auto* sheet = dynamic_cast<PropertySheetWindow*>(&window))
        static_cast<SheetWidget&>(widget).sync(*sheet);
    widget.setVisible(window.isVisible());
}

void QtRenderer::place(Window& window, QWidget& widget) {
    // Dialog units become pixels with the window's own base units.
    Rect r = DialogRectToPixels(window.rect(), window.baseUnits());
    auto* control = dynamic_cast<Control*>(&window);
    if (control &&
        (control->kind() == ControlKind::Icon || control->kind() == ControlKind::Picture)) {
        // Like the system's static control, an image keeps its own size.
        auto* label = static_cast<QLabel*>(&widget);
        QPixmap pixmap = label->pixmap();
        // A null pixmap keeps the size from the template.
        if (!pixmap.isNull()) {
            r.cx = pixmap.width();
            r.cy = pixmap.height();
        }
    }
    // A page's child sits in the sheet's pane, whose parent is the SheetWidget; the page origin
    // shifts it into the page area. Example: origin (7,30) and child at (10,10) give (17,40).
    if (auto* sheet = dynamic_cast<SheetWidget*>(
            widget.parentWidget() ? widget.parentWidget()->parentWidget() : nullptr)) {
        QPoint origin = sheet->pageOrigin();
        r.x += origin.x();
        r.y += origin.y();
    }
    widget.setGeometry(r.x, r.y, r.cx, r.cy);
}

void QtRenderer::applyControl(Control& control, QWidget& widget) {
    QString text = qs(control.text());
    switch (control.kind()) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto& button = static_cast<QPushButton&>(widget);
            auto& model = static_cast<Button&>(control);
            button.setText(qs(LabelWithAccessKey(control)));
            button.setDefault(model.isDefault());
            button.setDown(model.isPressed());
            break;
        }
        case ControlKind::CheckBox: {
            auto& box = static_cast<QCheckBox&>(widget);
            auto& model = static_cast<CheckBox&>(control);
            // The box's signals stay quiet while model state is copied in, so nothing connected
            // reacts as though the user had acted.
            QSignalBlocker quiet(&box);
            box.setText(qs(LabelWithAccessKey(control)));
            // Tristate is on only while the model holds the indeterminate state, which
            // PartiallyChecked needs.
            box.setTristate(model.getCheck() == kBST_INDETERMINATE);
            box.setCheckState(QtCheckState(model.getCheck()));
            box.setDown(model.isPressed());
            break;
        }
        case ControlKind::Edit: {
            auto& edit = static_cast<QLineEdit&>(widget);
            auto& model = static_cast<Edit&>(control);
            // A password field never hands its text to Qt: only the mask.
            QString shown = qs(model.displayText());
            // Rewritten only when it differs, since setText resets Qt's cursor and emits
            // textChanged.
            if (edit.text() != shown) edit.setText(shown);
            if (model.selectionStart() != model.selectionEnd()) {
                // The selection is passed as start and length. Example: start 2 and end 5 give
                // setSelection(2, 3).
                edit.setSelection(model.selectionStart(),
                                  model.selectionEnd() - model.selectionStart());
            } else {
                edit.setCursorPosition(model.caret());
            }
            break;
        }
        case ControlKind::ListBox: {
            auto& model = static_cast<ListBoxControl&>(control);
            // Reset compares every line, rebuilds on any difference, and scrolls to the model's
            // top index.
            syncList(model, model.model(), ListBox::Change::Reset, -1);
            break;
        }
        case ControlKind::ProgressBar: {
            auto& bar = static_cast<QProgressBar&>(widget);
            auto& model = static_cast<ProgressBar&>(control);
            // Bounds are ordered so a reversed range still works. Example: low 100 and high 0 give
            // a range of 0 to 100.
            bar.setRange(std::min(model.low(), model.high()), std::max(model.low(), model.high()));
            bar.setValue(model.pos());
            break;
        }
        case ControlKind::GroupBox:
            static_cast<QGroupBox&>(widget).setTitle(text);
            break;
        case ControlKind::Text:
            static_cast<QLabel&>(widget).setText(StaticLabel(control.text(), control.style()));
            break;
        default:
            break;
    }
}

void QtRenderer::applyTopLevel(Window& window, QWidget& widget) {
    widget.setWindowTitle(qs(window.text()));
    // Prefers icon(false), then icon(true); zero means none, and with neither the program's icon
    // is used.
    int icon = window.icon(false) ? window.icon(false) : window.icon(true);
    widget.setWindowIcon(icon ? IconOf(icon) : ProgramIcon());
    Qt::WindowFlags flags = TopLevelFlags(window);
    // Changing flags hides a Qt widget, so a shown one is shown again; the new native window then
    // needs its dialog functions reapplied.
    if (widget.windowFlags() != flags) {
        bool shown = widget.isVisible();
        widget.setWindowFlags(flags);
        if (shown) widget.show();
        applyDialogFunctions(window, widget);
    }
    Rect r = DialogRectToPixels(window.rect(), window.baseUnits());
    // A fixed size: the user cannot resize the window.
    widget.setFixedSize(r.cx, r.cy);
    widget.setEnabled(window.isEnabled());
    // Show and hide only when Qt and the model disagree; minimizing or restoring happens only
    // while the window is visible.
    if (window.isVisible() && !widget.isVisible()) showTopLevel(window, widget);
    if (!window.isVisible() && widget.isVisible()) widget.hide();
    if (window.isVisible()) {
        bool minimized = widget.isMinimized();
        if (window.isIconic() && !minimized) widget.showMinimized();
        if (!window.isIconic() && minimized) widget.showNormal();
    }
}

void QtRenderer::nameForScreenReaders(const Window& window) {
    // Lists by the group box around them (made after them), images by what
    // they show: named once the whole window exists.
    for (Window* child : window.children()) {
        auto* control = dynamic_cast<Control*>(child);
        // A child that is not a control counts as text: it is not named, but its own children are
        // still visited.
        const ControlKind kind = control ? control->kind() : ControlKind::Text;
        QWidget* widget = existingWidget(*child);
        if (widget && (kind == ControlKind::ListBox || kind == ControlKind::Icon ||
                       kind == ControlKind::Picture)) {
            widget->setAccessibleName(qs(AccessibleNameOf(*child)));
        }
        nameForScreenReaders(*child);
    }
}

void QtRenderer::showTopLevel(Window& window, QWidget& widget) {
    nameForScreenReaders(window);
    // Centred only at the first show; later shows keep the position.
    if (!widget.property(kPlacedProperty).toBool()) {
        // Centred on the owner when it is on screen, else on the screen.
        QWidget* owner = window.owner() ? existingWidget(*window.owner()) : nullptr;
        QRect area;
        // kDS_CENTER centres on the screen even when the owner is visible. Example: an owner frame
        // at (0,0) sized 800x600 has its centre at (399,299), so a 200x100 window moves to
        // (299,249).
        if (owner && owner->isVisible() && !(window.style() & kDS_CENTER)) {
            area = owner->frameGeometry();
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        // With no owner on screen and no primary screen the area is null: the window stays put but
        // still counts as placed.
        if (!area.isNull())
            widget.move(area.center() - QPoint(widget.width() / 2, widget.height() / 2));
        widget.setProperty(kPlacedProperty, true);
    }
    // The transient parent is set before showing, as the window manager reads it when the window
    // is mapped.
    applyOwner(window, widget);
    // A window shown without activation leaves the keyboard where it is
    // (the window manager is told so on X11).
    const bool activate = window.activatesWhenShown();
    widget.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // Qt hands the attribute to the native window only when it makes it; this
    // one may exist already (the xcb platform reads the property at each show).
    if (QWindow* native = widget.windowHandle())
        native->setProperty("_q_showWithoutActivating", !activate);
    if (window.isIconic()) {
        widget.showMinimized();
    } else {
        widget.show();
        applyDialogFunctions(window, widget);
        // Modal state is set only after the show, for windows that have an owner.
        if (window.owner() && window.isModalForOwner()) SetModalState(widget);
        // The offscreen platform stacks nothing (and says so).
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget.raise();
        if (activate) widget.activateWindow();
    }
}

void QtRenderer::applyOwner(Window& window, QWidget& widget) {
    // Transient for the owner's top-level window (a page's dialog for the main
    // window): the window manager keeps it in front of its owner.
    QWidget* owner = window.owner() ? widgetFor(*window.owner()->topLevel()) : nullptr;
    // winId forces a native window, so windowHandle exists; the owner gets the same below.
    widget.winId();
    if (!widget.windowHandle()) return;
    if (owner) owner->winId();
    QWindow* parent = owner ? owner->windowHandle() : nullptr;
    // Set only when it changes.
    if (widget.windowHandle()->transientParent() != parent)
        widget.windowHandle()->setTransientParent(parent);
}

void QtRenderer::applyDialogFunctions(const Window& window, QWidget& widget) {
    // Only windows Qt treats as dialogs; the close function follows the close-button hint, which
    // needs kWS_SYSMENU.
    if (widget.windowType() == Qt::Dialog) {
        SetDialogFunctions(widget, (TopLevelFlags(window) & Qt::WindowCloseButtonHint) != 0);
    }
}

void QtRenderer::windowEvent(Window& window, WindowEvent event) {
    // Handled before widgetFor, so a destroyed window's widget is dropped without being looked up
    // or made.
    if (event == WindowEvent::Destroyed) return forget(window);
    QWidget* widget = widgetFor(window);
    if (!widget) return;
    switch (event) {
        case WindowEvent::Created:
        case WindowEvent::Shown:
        case WindowEvent::Hidden:
        case WindowEvent::Changed:
            apply(window, *widget);
            // Focus is synced after every change but hiding.
            if (event != WindowEvent::Hidden) syncFocus();
            break;
        case WindowEvent::Painted:
            // Painted at once: also while the program then holds the thread
            // (the logo's pause), so a window just shown is first put on screen.
            if (widget->isVisible()) waitUntilExposed(*widget->window());
            widget->repaint();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            break;
        default:
            break;
    }
}

void QtRenderer::waitUntilExposed(QWidget& top) {
    constexpr int kLongestWaitMs = 500;
    QWindow* window = top.windowHandle();
    if (!window || window->isExposed()) return;
    QElapsedTimer waited;
    waited.start();
    // A timer makes sure the blocking step below returns even if no event comes.
    QTimer tick;
    // Ticks every 50 ms so that WaitForMoreEvents wakes up; the wait ends after at most 500 ms
    // even if the window is never exposed. User input is excluded, so nothing can be clicked
    // during the wait.
    tick.start(kLongestWaitMs / 10);
    while (!window->isExposed() && waited.elapsed() < kLongestWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
}

void QtRenderer::listChanged(Window& control, const ListBox& list, ListBox::Change change,
                             int index) {
    auto* model = dynamic_cast<ListBoxControl*>(&control);
    // widgetFor may create the widget here, and apply then syncs it fully.
    if (model && widgetFor(control)) syncList(*model, list, change, index);
}

void QtRenderer::syncList(ListBoxControl& control, const ListBox& list, ListBox::Change change,
                          int index) {
    auto* widget = dynamic_cast<QListWidget*>(existingWidget(control));
    if (!widget) return;
    int count = list.getCount();
    bool inRange = index >= 0 && index < count;
    // Fast path only when the widget is exactly one line behind or ahead. Example: after an insert
    // at 1 the model has 4 lines and the widget 3, so one item goes in at 1.
    if ((change == ListBox::Change::Added || change == ListBox::Change::Inserted) && inRange &&
        widget->count() == count - 1) {
        widget->insertItem(index, ListItem(list.getText(index)));
    } else if (change == ListBox::Change::Deleted && index >= 0 && index < widget->count() &&
               widget->count() == count + 1) {
        delete widget->takeItem(index);
    }
    // Every line is then compared; any mismatch, including change kinds with no fast path,
    // rebuilds the whole list.
    bool same = widget->count() == count;
    for (int i = 0; same && i < count; ++i) same = widget->item(i)->text() == qs(list.getText(i));
    if (!same) {
        widget->clear();
        for (const std::string& line : list.lines()) widget->addItem(ListItem(line));
    }
    int selection = list.getCurSel();
    if (widget->currentRow() != selection) {
        // Setting the row must not emit currentRowChanged; a selection of -1 clears both the
        // selection and the current row.
        QSignalBlocker quiet(widget);
        if (selection < 0) {
            widget->clearSelection();
            widget->setCurrentRow(-1);
        } else {
            widget->setCurrentRow(selection);
        }
    }
    // Only these changes scroll, so adding and deleting lines keeps Qt's scroll position; a top
    // index outside the list is ignored.
    if (change == ListBox::Change::Selection || change == ListBox::Change::Scrolled ||
        change == ListBox::Change::Reset) {
        int top = list.getTopIndex();
        if (top >= 0 && top < widget->count())
            widget->scrollToItem(widget->item(top), QAbstractItemView::PositionAtTop);
    }
}

void QtRenderer::syncFocus() {
    Window* focus = GetFocus();
    QWidget* widget = focus ? existingWidget(*focus) : nullptr;
    // Hidden widgets are skipped; OtherFocusReason keeps the input filter from sending this focus
    // back to the model.
    if (widget && widget->isVisible() && !widget->hasFocus())
        widget->setFocus(Qt::OtherFocusReason);
}

void QtRenderer::forget(Window& window) {
    auto it = widgets_.find(&window);
    if (it == widgets_.end()) return;
    // A guarded copy is taken before erasing; it is null if the widget already went with its
    // parent.
    QPointer<QWidget> widget = it->second;
    widgets_.erase(it);
    if (!widget) return;
    widget->hide();
    // A child widget goes with its parent; a top-level one after the current event.
    widget->removeEventFilter(&input_);
    // The handle is cleared so the widget no longer points at the gone window in the time before
    // it is deleted.
    SetModelHandle(*widget, 0);
    widget->deleteLater();
}

}  // namespace platform
