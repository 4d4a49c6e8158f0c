#include "window/Controls.h"

#include <algorithm>
#include <cstdlib>

#include "window/Desktop.h"
#include "window/MessageQueue.h"

namespace platform {

// --- Control -----------------------------------------------------------------

Control::Control(const ControlTemplate& tmpl) : tmpl_(tmpl), kind_(tmpl.kind) {}

Control::~Control() { destroyWindow(); }

void Control::create(Window& dialog, BaseUnits units) {
    CreateParams p;
    p.parent = &dialog;
    p.controlId = tmpl_.id;
    p.rect = {tmpl_.x, tmpl_.y, tmpl_.cx, tmpl_.cy};
    p.style = tmpl_.style;
    p.exStyle = tmpl_.exStyle;
    p.text = tmpl_.text;
    p.units = units;
    createWindow(p);
}

// --- Button ------------------------------------------------------------------

void Button::click() {
    if (!exists() || !isWindowEnabled()) return;
    onClicked();
    PostWindowMessage(parent(), kWM_COMMAND,
                      MakeWParam(static_cast<uint32_t>(controlId()), kBN_CLICKED),
                      static_cast<LPARAM>(handle()));
}

void Button::setDefault(bool isDefault) {
    if (kind() != ControlKind::PushButton && kind() != ControlKind::DefPushButton) return;
    setStyleBits(kBS_DEFPUSHBUTTON, isDefault);
}

LRESULT Button::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kWM_LBUTTONDOWN:
        case kWM_LBUTTONDBLCLK:
            if (isWindowEnabled()) {
                pressed_ = true;
                SetFocus(this);
                notify(WindowEvent::Changed);
            }
            return 0;
        case kWM_LBUTTONUP:
            if (pressed_) {
                pressed_ = false;
                notify(WindowEvent::Changed);
                click();
            }
            return 0;
        default:
            return Control::windowProc(message, wParam, lParam);
    }
}

// --- CheckBox ----------------------------------------------------------------

void CheckBox::setCheck(int state) {
    if (state < kBST_UNCHECKED || state > kBST_INDETERMINATE) state = kBST_UNCHECKED;
    if (state_ == state) return;
    state_ = state;
    notify(WindowEvent::Changed);
}

void CheckBox::onClicked() {
    if (isAutomatic()) setCheck(state_ == kBST_CHECKED ? kBST_UNCHECKED : kBST_CHECKED);
}

// --- Edit --------------------------------------------------------------------

std::string Edit::displayText() const {
    if (!isPassword()) return text();
    return std::string(text().size(), kPasswordMask);
}

int Edit::visibleChars() const {
    int width = DialogXToPixels(rect().cx, baseUnits());
    int charWidth = std::max(1, baseUnits().charWidth);
    return std::max(1, (width - 4) / charWidth);
}

bool Edit::hasFocus() const { return GetFocus() == this; }

void Edit::setSel(int start, int end) {
    int length = static_cast<int>(text().size());
    if (end < 0 || end > length) end = length;
    if (start < 0) start = end;  // -1 removes the selection
    start = std::min(start, length);
    selStart_ = std::min(start, end);
    selEnd_ = std::max(start, end);
    caret_ = end;
    notify(WindowEvent::Changed);
}

void Edit::replaceSel(std::string_view inserted) {
    std::string t = text();
    int start = std::clamp(selStart_, 0, static_cast<int>(t.size()));
    int end = std::clamp(selEnd_, start, static_cast<int>(t.size()));
    t.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
    int caret = start + static_cast<int>(inserted.size());
    setTextKeepingEdit(std::move(t));
    moveCaret(caret);
}

void Edit::setTextKeepingEdit(std::string t) {
    // Window::setText notifies; the caret is placed by the caller.
    Window::setText(t);
}

void Edit::moveCaret(int position) {
    int length = static_cast<int>(text().size());
    caret_ = std::clamp(position, 0, length);
    selStart_ = selEnd_ = caret_;
    if (style() & kES_AUTOHSCROLL) scrollCaret();
    notify(WindowEvent::Changed);
}

void Edit::scrollCaret() {
    int fit = visibleChars();
    if (caret_ < firstVisible_) firstVisible_ = caret_;
    if (caret_ > firstVisible_ + fit) firstVisible_ = caret_ - fit;
    firstVisible_ = std::clamp(firstVisible_, 0, std::max(0, static_cast<int>(text().size())));
    notify(WindowEvent::Changed);
}

LRESULT Edit::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kWM_CHAR: {
            uint32_t ch = static_cast<uint32_t>(wParam);
            if (ch == kVK_BACK) {
                if (selStart_ != selEnd_) {
                    replaceSel("");
                } else if (caret_ > 0) {
                    selStart_ = caret_ - 1;
                    selEnd_ = caret_;
                    replaceSel("");
                }
                return 0;
            }
            if (ch < 0x20 || ch > 0xFF || ch == 0x7F) return 0;
            replaceSel(std::string(1, static_cast<char>(ch)));
            return 0;
        }
        case kWM_KEYDOWN:
            switch (static_cast<uint32_t>(wParam)) {
                case kVK_LEFT:
                    moveCaret(selStart_ != selEnd_ ? selStart_ : caret_ - 1);
                    return 0;
                case kVK_RIGHT:
                    moveCaret(selStart_ != selEnd_ ? selEnd_ : caret_ + 1);
                    return 0;
                case kVK_HOME:
                    moveCaret(0);
                    return 0;
                case kVK_END:
                    moveCaret(static_cast<int>(text().size()));
                    return 0;
                case kVK_DELETE:
                    if (selStart_ == selEnd_ && caret_ < static_cast<int>(text().size())) {
                        selStart_ = caret_;
                        selEnd_ = caret_ + 1;
                    }
                    replaceSel("");
                    return 0;
                default:
                    return 0;
            }
        case kWM_SETFOCUS:
            notify(WindowEvent::Changed);
            return 0;
        case kWM_LBUTTONDOWN: {
            SetFocus(this);
            int x = static_cast<int>(static_cast<int16_t>(LowWord(static_cast<uintptr_t>(lParam))));
            int charWidth = std::max(1, baseUnits().charWidth);
            moveCaret(firstVisible_ + (std::max(0, x - 2) + charWidth / 2) / charWidth);
            return 0;
        }
        case kEM_SETSEL:
            setSel(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
            return 0;
        case kEM_GETSEL:
            return static_cast<LRESULT>(
                MakeWParam(static_cast<uint32_t>(selStart_), static_cast<uint32_t>(selEnd_)));
        case kEM_SCROLLCARET:
            scrollCaret();
            return 1;
        default:
            return Control::windowProc(message, wParam, lParam);
    }
}

// --- ListBoxControl ----------------------------------------------------------

namespace {

int visibleLinesOf(const ControlTemplate& tmpl) {
    // Item height is the font's character height; 2 pixels of border.
    BaseUnits units;
    int height = DialogYToPixels(tmpl.cy, units) - 2;
    return std::max(1, height / std::max(1, units.charHeight));
}

}  // namespace

ListBoxControl::ListBoxControl(const ControlTemplate& tmpl)
    : Control(tmpl), model_((tmpl.style & kLBS_SORT) != 0, visibleLinesOf(tmpl)) {
    model_.onChange = [this](const ListBox& list, ListBox::Change change, int index) {
        if (!exists()) return;
        CurrentDesktop().listChanged(*this, list, change, index);
    };
}

// --- ProgressBar -------------------------------------------------------------

void ProgressBar::setRange32(int32_t low, int32_t high) {
    low_ = low;
    high_ = high;
    pos_ = std::clamp(pos_, std::min(low_, high_), std::max(low_, high_));
    notify(WindowEvent::Changed);
}

int32_t ProgressBar::setPos(int32_t position) {
    int32_t previous = pos_;
    pos_ = std::clamp(position, std::min(low_, high_), std::max(low_, high_));
    if (pos_ != previous) notify(WindowEvent::Changed);
    return previous;
}

int32_t ProgressBar::setStep(int32_t step) {
    int32_t previous = step_;
    step_ = step;
    return previous;
}

int32_t ProgressBar::stepIt() {
    int32_t previous = pos_;
    int64_t next = static_cast<int64_t>(pos_) + step_;
    if (next > high_) next = low_;
    if (next < low_) next = high_;
    pos_ = static_cast<int32_t>(next);
    if (pos_ != previous) notify(WindowEvent::Changed);
    return previous;
}

// --- StaticControl -----------------------------------------------------------

int StaticControl::imageResource() const {
    if (kind() != ControlKind::Icon && kind() != ControlKind::Picture) return 0;
    return std::atoi(tmpl().text.c_str());
}

std::unique_ptr<Control> CreateControl(const ControlTemplate& tmpl) {
    switch (tmpl.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return std::make_unique<Button>(tmpl);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBox>(tmpl);
        case ControlKind::Edit:
            return std::make_unique<Edit>(tmpl);
        case ControlKind::ListBox:
            return std::make_unique<ListBoxControl>(tmpl);
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressBar>(tmpl);
        default:
            return std::make_unique<StaticControl>(tmpl);
    }
}

}  // namespace platform
