/*
 * Builds dialog windows and their controls from templates looked up by id, and runs them either
 * modelessly through create or modally through doModal. doModal pushes the dialog onto a
 * process-wide modal stack, disables the owner's top-level window and pumps messages until
 * endDialog sets ended_. endDialog wakes that pump by posting kWM_NULL so the loop rechecks its
 * flag. ResetModalDialogStack and InnermostModalDialog walk the same stack from its innermost
 * entry. windowProc routes each message to an overridable handler, and DataExchange moves values
 * between controls and members in the direction updateData chooses.
 */
#include "window/Dialog.h"

#include <algorithm>

#include "window/Desktop.h"
#include "window/DialogUnits.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/Resources.h"

namespace platform {

namespace {

// A function-local static, so the stack is built on first use; it holds plain pointers and owns
// nothing, which is why the destructor and doModal both erase a dialog's entry.
std::vector<Dialog*>& modalStack() {
    static std::vector<Dialog*> stack;
    return stack;
}

}  // namespace

void ResetModalDialogStack() {
    // Innermost first; each loop leaves when its pump sees the message endDialog posts.
    auto& stack = modalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->isModalRunning()) (*it)->endDialog(kIDCANCEL);
    }
    // Cleared at once: each run ended above still unwinds its own doModal, whose erase then finds
    // nothing left to remove.
    stack.clear();
}

// Skips dialogs that have called endDialog but whose doModal has not yet returned, because
// isModalRunning is false once ended_ is set.
Dialog* InnermostModalDialog() {
    auto& stack = modalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->isModalRunning()) return *it;
    }
    return nullptr;
}

// --- DataExchange -------------------------------------------------------------

void DataExchange::check(int controlId, int32_t& value) {
    // A missing control, or one that is not a CheckBox, leaves value untouched in both directions.
    CheckBox* box = dialog_.checkBox(controlId);
    if (!box) return;
    if (save_) {
        // Every state other than kBST_CHECKED saves as 0.
        value = box->getCheck() == kBST_CHECKED ? 1 : 0;
    } else {
        box->setCheck(value ? kBST_CHECKED : kBST_UNCHECKED);
    }
}

void DataExchange::text(int controlId, std::string& value) {
    Control* c = dialog_.control(controlId);
    if (!c) return;
    if (save_) {
        value = c->text();
    } else {
        c->setText(value);
        // Only an Edit also gets setSel(0, 0) after its text is replaced; other controls just get
        // the text.
        if (Edit* e = dialog_.edit(controlId)) e->setSel(0, 0);
    }
}

// --- Dialog ------------------------------------------------------------------

Dialog::Dialog(int templateId, Window* owner) : templateId_(templateId), requestedOwner_(owner) {}

Dialog::~Dialog() {
    destroyWindow();
    auto& stack = modalStack();
    // Removes this dialog from the modal stack so InnermostModalDialog and ResetModalDialogStack
    // never reach a destroyed object.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

const DialogTemplate* Dialog::dialogTemplate() const { return FindDialogTemplate(templateId_); }

bool Dialog::buildFromTemplate(Window* parent, Window* owner, bool forceHidden) {
    // A window that already exists is kept as it is: the template is not read again and
    // kWM_INITDIALOG is not sent again.
    if (exists()) return true;
    const DialogTemplate* t = dialogTemplate();
    if (!t) return false;
    BaseUnits units = BaseUnitsForFont(t->fontName, t->fontSize);
    CreateParams p;
    p.parent = parent;
    p.owner = owner;
    p.rect = {t->x, t->y, t->cx, t->cy};
    p.style = forceHidden ? (t->style & ~kWS_VISIBLE) : t->style;
    p.exStyle = t->exStyle;
    p.text = t->caption;
    p.units = units;
    // The visible style takes effect after initialisation, as for a real dialog.
    bool visibleByStyle = (p.style & kWS_VISIBLE) != 0;
    p.style &= ~kWS_VISIBLE;
    // ended_ is cleared before any handler runs, so an endDialog called from onInitDialog during
    // this build is still seen by doModal afterwards.
    ended_ = false;
    controls_.clear();
    createWindow(p);
    for (const ControlTemplate& ct : t->controls) {
        std::unique_ptr<Control> c = CreateControl(ct);
        // Each control is created against this window with the same base units as the dialog
        // itself.
        c->create(*this, units);
        controls_.push_back(std::move(c));
    }
    // A nonzero kWM_INITDIALOG result, that is onInitDialog returning true, gives the focus to the
    // first enabled, visible tab-stop control; otherwise the focus is left unchanged.
    if (sendMessage(kWM_INITDIALOG) != 0) focusFirstTabStop();
    // exists() is checked again because a handler run during initialisation may have destroyed the
    // window.
    if (visibleByStyle && exists()) showWindow(kSW_SHOW);
    return exists();
}

void Dialog::focusFirstTabStop() {
    for (const auto& c : controls_) {
        if ((c->style() & kWS_TABSTOP) && c->isVisible() && c->isEnabled()) {
            SetFocus(c.get());
            return;
        }
    }
}

bool Dialog::create(Window* owner) {
    if (owner) requestedOwner_ = owner;
    const DialogTemplate* t = dialogTemplate();
    if (!t) return false;
    // A child-style template gets the requested owner as its parent; any other template becomes a
    // top-level window with it as owner.
    bool child = (t->style & kWS_CHILD) != 0;
    return buildFromTemplate(child ? requestedOwner_ : nullptr, child ? nullptr : requestedOwner_,
                             false);
}

int Dialog::doModal() {
    // A second modal run of the same dialog is refused with -1, the same value a missing template
    // gives.
    if (exists() && modalRunning_) return -1;
    // The owner is the top-level window of the requested owner, or the main window when none was
    // requested; a dialog is never its own owner.
    Window* owner = requestedOwner_ ? requestedOwner_->topLevel() : GetMainWindow();
    if (owner == this) owner = nullptr;
    bool reenableOwner = false;
    // Only an owner that is enabled now gets disabled and later re-enabled, so an owner already
    // disabled by an outer modal run stays disabled when this run ends.
    if (owner && owner->exists() && owner->isEnabled()) {
        owner->enableWindow(false);
        reenableOwner = true;
    }
    modalRunning_ = true;
    ended_ = false;
    result_ = -1;
    // Pushed before building, so this dialog is already innermost while kWM_INITDIALOG runs.
    modalStack().push_back(this);
    // Built hidden and without a parent; the run shows it itself with modalShowCommand, unless
    // initialisation has already ended it.
    bool built = buildFromTemplate(nullptr, owner, true);
    if (built && !ended_) showWindow(modalShowCommand());
    // The loop ends when endDialog sets ended_, whose posted kWM_NULL gives the pump a message to
    // return with, or when a handler destroys the window.
    while (built && !ended_ && exists()) {
        Message m;
        GetWindowMessage(m);
        DispatchWindowMessage(m);
    }
    // The window is hidden before the owner is re-enabled and only then destroyed; result_ stays
    // -1 if the window went away without endDialog.
    if (exists()) showWindow(kSW_HIDE);
    if (reenableOwner) owner->enableWindow(true);
    destroyWindow();
    auto& stack = modalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    modalRunning_ = false;
    // A missing template gives -1 whatever result_ holds.
    return built ? result_ : -1;
}

void Dialog::endDialog(int result) {
    // During a modal run this only records the result; doModal hides and destroys the window after
    // its pump returns.
    if (modalRunning_) {
        result_ = result;
        ended_ = true;
        PostWindowMessage(this, kWM_NULL);
        WakeMessageQueue();
        return;
    }
    // Outside a modal run the dialog is only hidden, never destroyed, and result is not used.
    if (exists()) showWindow(kSW_HIDE);
}

// A linear search in template order, so when ids repeat the first control wins.
Control* Dialog::control(int controlId) const {
    for (const auto& c : controls_) {
        if (c->controlId() == controlId) return c.get();
    }
    return nullptr;
}

// Each typed accessor returns null both for an absent id and for a control of another type.
Button* Dialog::button(int controlId) const { return dynamic_cast<Button*>(control(controlId)); }

CheckBox* Dialog::checkBox(int controlId) const {
    return dynamic_cast<CheckBox*>(control(controlId));
}

Edit* Dialog::edit(int controlId) const { return dynamic_cast<Edit*>(control(controlId)); }

ListBoxControl* Dialog::listBoxControl(int controlId) const {
    return dynamic_cast<ListBoxControl*>(control(controlId));
}

ListBox* Dialog::listBox(int controlId) const {
    ListBoxControl* c = listBoxControl(controlId);
    return c ? &c->model() : nullptr;
}

ProgressBar* Dialog::progressBar(int controlId) const {
    return dynamic_cast<ProgressBar*>(control(controlId));
}

// Check boxes are skipped because they derive from Button; every other button is set or cleared,
// so an id that matches no button clears them all.
void Dialog::setDefaultButton(int controlId) {
    for (const auto& c : controls_) {
        if (Button* b = dynamic_cast<Button*>(c.get())) {
            if (dynamic_cast<CheckBox*>(b)) continue;
            b->setDefault(b->controlId() == controlId);
        }
    }
}

int Dialog::defaultButton() const {
    for (const auto& c : controls_) {
        Button* b = dynamic_cast<Button*>(c.get());
        if (b && !dynamic_cast<CheckBox*>(b) && b->isDefault()) return b->controlId();
    }
    return 0;
}

// Example: with no default button, Enter's command is kIDOK.
int Dialog::defaultCommand() const {
    int id = defaultButton();
    return id ? id : kIDOK;
}

int Dialog::checkDlgButton(int controlId) const {
    CheckBox* box = checkBox(controlId);
    // An absent id, or one that is not a check box, reads as kBST_UNCHECKED.
    return box ? box->getCheck() : kBST_UNCHECKED;
}

void Dialog::setCheck(int controlId, int state) {
    if (CheckBox* box = checkBox(controlId)) box->setCheck(state);
}

std::string Dialog::dlgItemText(int controlId) const {
    Control* c = control(controlId);
    return c ? c->text() : std::string();
}

void Dialog::setDlgItemText(int controlId, std::string_view text) {
    if (Control* c = control(controlId)) c->setText(text);
}

void Dialog::enableControl(int controlId, bool enable) {
    if (Control* c = control(controlId)) c->enableWindow(enable);
}

bool Dialog::updateData(bool saveAndValidate) {
    // One DataExchange per pass, carrying the direction that doDataExchange reads from saving().
    DataExchange dx(*this, saveAndValidate);
    doDataExchange(dx);
    return true;
}

bool Dialog::onInitDialog() {
    // Loads members into controls before the dialog can be seen, since buildFromTemplate holds
    // back the visible style until after kWM_INITDIALOG.
    updateData(false);
    return true;
}

void Dialog::onCommand(int id, int) {
    // Other commands and the notify code are ignored by default.
    if (id == kIDOK) onOK();
    if (id == kIDCANCEL) onCancel();
}

void Dialog::onOK() {
    if (!updateData(true)) return;
    endDialog(kIDOK);
}

void Dialog::onCancel() { endDialog(kIDCANCEL); }

// Closing acts as a click on cancel, so an onCommand override sees it as well.
void Dialog::onClose() { onCommand(kIDCANCEL, kBN_CLICKED); }

LRESULT Dialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kWM_NULL:
            // The wake-up message endDialog posts needs no handling; it only makes the pump loop
            // check ended_ again.
            return 0;
        case kWM_INITDIALOG:
            return onInitDialog() ? 1 : 0;
        case kWM_COMMAND:
            // The low word of wParam carries the command id and the high word the notify code.
            onCommand(static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam)));
            return 0;
        case kWM_PAINT:
            // Validate first: a handler that pumps must not be painted again.
            validate();
            onPaint();
            return 0;
        case kWM_TIMER:
            onTimer(static_cast<unsigned>(wParam));
            return 0;
        case kWM_SYSCOMMAND:
            // A system command that onSysCommand leaves unhandled goes on to the base window
            // procedure.
            if (onSysCommand(static_cast<uint32_t>(wParam))) return 0;
            return Window::windowProc(message, wParam, lParam);
        case kWM_CLOSE:
            onClose();
            return 0;
        case kWM_SHOWWINDOW:
            onShowWindow(wParam != 0);
            return 0;
        case kWM_ACTIVATE:
            onActivate(LowWord(wParam) != 0);
            return 0;
        case kWM_DESTROY:
            onDestroy();
            return 0;
        default: {
            LRESULT result = 0;
            // onMessage sees the message first; result is used only when it returns true.
            if (onMessage(message, wParam, lParam, result)) return result;
            return Window::windowProc(message, wParam, lParam);
        }
    }
}

}  // namespace platform
