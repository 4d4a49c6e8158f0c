/*
 * Implements the test desktop: script methods append Actions to a queue, and waitForInput, called
 * each time a pump waits, pops one action, finds its window and performs it, or ends the waiting
 * modal dialog with cancel when the queue is empty. Desktop calls from the program are answered
 * from the box and file queues and logged in the record vectors, which tests read and clearRecords
 * empties. Tray actions depend on the icon last added through trayIcon.
 */
#include "tests/support/ScriptedDesktop.h"

#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/Input.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace platform {

namespace {

std::string describe(const ScriptedDesktop::Target& t) {
    return t.templateId ? "dialog " + std::to_string(t.templateId) : "\"" + t.caption + "\"";
}

// A non-zero templateId chooses matching by id; a Target with id 0 is matched by its caption,
// which is empty.
bool matches(const Dialog& d, const ScriptedDesktop::Target& t) {
    return t.templateId ? d.templateId() == t.templateId : d.text() == t.caption;
}

}  // namespace

// --- script ------------------------------------------------------------------------

void ScriptedDesktop::add(Action action) { actions_.push_back(std::move(action)); }

void ScriptedDesktop::click(Target dialog, int controlId) {
    add({"click " + std::to_string(controlId) + " in " + describe(dialog), dialog, controlId,
         [](Window& w) { PostClick(w); }});
}

void ScriptedDesktop::setText(Target dialog, int controlId, std::string text) {
    add({"set text of " + std::to_string(controlId) + " in " + describe(dialog), dialog, controlId,
         [text](Window& w) {
             w.setText(text);
             if (auto* edit = dynamic_cast<Edit*>(&w)) edit->setSel(-1, -1);
         }});
}

void ScriptedDesktop::typeText(Target dialog, int controlId, std::string text) {
    add({"type into " + std::to_string(controlId) + " in " + describe(dialog), dialog, controlId,
         [text](Window& w) {
             // SetFocus only when needed, so an already focused control sees no repeated focus
             // change.
             if (GetFocus() != &w) SetFocus(&w);
             PostTypedText(w, text);
         }});
}

void ScriptedDesktop::typeKey(Target dialog, int controlId, uint32_t virtualKey, uint32_t scanCode,
                              char character) {
    add({"key " + std::to_string(virtualKey) + " into " + std::to_string(controlId) + " in " +
             describe(dialog),
         dialog, controlId, [=](Window& w) {
             if (GetFocus() != &w) SetFocus(&w);
             PostKeyStroke(w, virtualKey, scanCode, character);
         }});
}

void ScriptedDesktop::command(Target dialog, int commandId) {
    // wParam carries the command id with kBN_CLICKED as notification, as a button click would
    // send.
    postMessage(dialog, kWM_COMMAND, MakeWParam(static_cast<uint32_t>(commandId), kBN_CLICKED), 0);
}

void ScriptedDesktop::systemCommand(Target dialog, uint32_t command) {
    postMessage(dialog, kWM_SYSCOMMAND, command, 0);
}

void ScriptedDesktop::close(Target dialog) { postMessage(dialog, kWM_CLOSE, 0, 0); }

void ScriptedDesktop::selectPage(Target dialog, int pageIndex) {
    add({"select page " + std::to_string(pageIndex) + " in " + describe(dialog), dialog, 0,
         [pageIndex](Window& w) {
             for (Window* child : w.children()) {
                 PostWindowMessage(child, kPSM_SETCURSEL, static_cast<WPARAM>(pageIndex), 0);
             }
         }});
}

void ScriptedDesktop::postMessage(Target dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
    add({"post " + std::to_string(message) + " to " + describe(dialog), dialog, 0,
         [=](Window& w) { PostWindowMessage(&w, message, wParam, lParam); }});
}

void ScriptedDesktop::trayDoubleClick() {
    Action a{"double-click the tray icon", std::nullopt, 0, nullptr};
    a.tray = true;
    // The icon is read when the action runs; findTarget yields no window without an icon, so
    // perform is only called while trayIcon_ holds one.
    a.perform = [this](Window& w) {
        PostWindowMessage(&w, trayIcon_->callbackMessage, trayIcon_->id, kWM_LBUTTONDBLCLK);
    };
    add(std::move(a));
}

void ScriptedDesktop::trayRightClick() {
    Action a{"right-click the tray icon", std::nullopt, 0, nullptr};
    a.tray = true;
    a.perform = [this](Window& w) {
        PostWindowMessage(&w, trayIcon_->callbackMessage, trayIcon_->id, kWM_RBUTTONDOWN);
    };
    add(std::move(a));
}

void ScriptedDesktop::letTimerRun(int count) {
    Action a{"let a timer run", std::nullopt, 0, nullptr};
    a.timerRuns = count;
    add(std::move(a));
}

void ScriptedDesktop::run(std::function<void()> action) {
    Action a{"run code", std::nullopt, 0, nullptr};
    a.code = std::move(action);
    add(std::move(a));
}

// --- Desktop -----------------------------------------------------------------------

int ScriptedDesktop::messageBox(const MessageBoxRequest& box) {
    int answer;
    if (!boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
    } else {
        // Without a queued answer, the default button of box.type gives the result.
        answer = MessageBoxButtons(box.type)[static_cast<size_t>(MessageBoxDefaultIndex(box.type))]
                     .result;
    }
    // linesBefore records how many list lines existed, so a test can tell which lines came before
    // the box.
    boxes_.push_back(
        {box.owner, box.text, box.caption, box.type, answer, box.note, addedLines_.size()});
    return answer;
}

void ScriptedDesktop::windowEvent(Window& window, WindowEvent event) {
    // Only showing and hiding of dialogs are recorded; other windows and events are ignored.
    if (event != WindowEvent::Shown && event != WindowEvent::Hidden) return;
    auto* dialog = dynamic_cast<Dialog*>(&window);
    if (!dialog) return;
    windows_.push_back(
        {window.handle(), dialog->templateId(), window.text(), event == WindowEvent::Shown});
}

Window* ScriptedDesktop::findTarget(const Action& action) const {
    if (action.tray) return trayIcon_ ? trayIcon_->window : nullptr;
    std::vector<Window*> all = AllWindows();
    // Walks the list from the back, so the last-listed visible match wins; a missing control in it
    // gives nullptr without trying earlier dialogs.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* dialog = dynamic_cast<Dialog*>(*it);
        if (!dialog || !dialog->isWindowVisible() || !matches(*dialog, *action.target)) continue;
        if (action.controlId == 0) return dialog;
        for (const auto& c : dialog->controls()) {
            if (c->controlId() == action.controlId) return c.get();
        }
        return nullptr;
    }
    return nullptr;
}

bool ScriptedDesktop::waitForInput(const WaitContext& context) {
    if (context.busy) {
        // Busy waits take only whileBusy actions; the script of user actions is not touched.
        if (busyActions_.empty()) return false;
        std::function<void()> action = std::move(busyActions_.front());
        busyActions_.pop_front();
        action();
        return true;
    }
    while (!actions_.empty()) {
        Action& front = actions_.front();
        if (front.timerRuns > 0) {
            // With no deadline there is no timer to wait for, so the action is logged as unmet and
            // dropped.
            if (!context.deadlineMs) {
                unmet_.push_back(front.description + " (no timer)");
                actions_.pop_front();
                continue;
            }
            // Returning false lets the pump wait for the timer; letTimerRun(2) answers two waits
            // like this before the action leaves the queue.
            if (--front.timerRuns == 0) actions_.pop_front();
            return false;
        }
        // Moved out and popped before it runs, so a nested pump started by the action (a modal
        // dialog opening) takes the next action, not this one again.
        Action action = std::move(front);
        actions_.pop_front();
        if (action.code) {
            action.code();
            return true;
        }
        Window* target = findTarget(action);
        if (!target) {
            unmet_.push_back(action.description);
            // An unfound target is logged and the loop tries the next action in the same wait.
            continue;
        }
        action.perform(*target);
        return true;
    }
    if (!context.modal) return false;
    dryCancels_.push_back(context.modal->text());
    context.modal->endDialog(kIDCANCEL);
    return true;
}

std::optional<std::string> ScriptedDesktop::openFileDialog(const OpenFileRequest& request) {
    // Every request is logged, answered or not; an empty queue and a queued nullopt both cancel.
    fileRequests_.push_back(request);
    if (fileAnswers_.empty()) return std::nullopt;
    std::optional<std::string> answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

bool ScriptedDesktop::trayIcon(TrayOperation operation, const TrayIconData& icon) {
    TrayIconData recorded = icon;
    // The recorded tip is cut to kTrayTipChars characters; Add makes it the current icon,
    // replacing any earlier one.
    if (recorded.tip.size() > kTrayTipChars) recorded.tip.resize(kTrayTipChars);
    tray_.push_back({operation, recorded});
    if (operation == TrayOperation::Add) {
        trayIcon_ = recorded;
        return true;
    }
    // Other operations succeed only for the current icon's window and id.
    if (!trayIcon_ || trayIcon_->window != icon.window || trayIcon_->id != icon.id) return false;
    trayIcon_.reset();
    return true;
}

bool ScriptedDesktop::trayNotice(const TrayIconData& icon, std::string_view,
                                 std::string_view text) {
    // The title is ignored; only the text of a notice for the current icon is kept.
    if (!trayIcon_ || trayIcon_->window != icon.window || trayIcon_->id != icon.id) return false;
    trayNotices_.emplace_back(text);
    return true;
}

void ScriptedDesktop::beep(uint32_t) { ++beeps_; }

std::vector<ScriptedDesktop::WindowRecord> ScriptedDesktop::shownWindows() const {
    std::vector<WindowRecord> shown;
    for (const WindowRecord& r : windows_) {
        if (r.shown) shown.push_back(r);
    }
    return shown;
}

void ScriptedDesktop::listChanged(Window&, const ListBox& list, ListBox::Change change, int index) {
    const bool added = change == ListBox::Change::Added || change == ListBox::Change::Inserted;
    // Only added or inserted lines at a valid index are kept, their text read back from the list.
    if (added && index >= 0 && index < list.getCount()) addedLines_.push_back(list.getText(index));
}

void ScriptedDesktop::clearRecords() {
    // Queued answers, the script and the current tray icon stay as they are.
    boxes_.clear();
    addedLines_.clear();
    windows_.clear();
    tray_.clear();
    fileRequests_.clear();
    dryCancels_.clear();
    unmet_.clear();
    beeps_ = 0;
    busyShown_.clear();
}

}  // namespace platform
