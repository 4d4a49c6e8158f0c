#pragma once
// Desktop for tests: answers message boxes and open-file dialogs from queues,
// drives dialogs with a script of user actions, and records everything shown.
//
// Each time a modal dialog's pump waits, the next scripted action runs (a
// click, typed keys, a tray click...); the pump then handles what it posted.
// An action names its dialog by template id or caption and finds the newest
// visible dialog that matches. When the script has run dry while a modal
// dialog waits, that dialog is ended with kIDCANCEL and the fact recorded, so a
// test never hangs. Timers fire only when the script lets them (letTimerRun).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/Desktop.h"
#include "window/Window.h"

namespace platform {

class ScriptedDesktop : public Desktop {
  public:
    struct ShownBox {
        Window* owner = nullptr;
        std::string text;
        std::string caption;
        unsigned type = 0;
        int answer = 0;
        std::string note;
        size_t linesBefore = 0;  // how many of addedLines() were there when it showed
    };
    struct WindowRecord {
        WindowHandle handle = 0;
        int templateId = 0;
        std::string caption;
        bool shown = false;  // false: hidden
    };
    struct TrayRecord {
        TrayOperation operation;
        TrayIconData icon;
    };
    // Names the dialog an action is for: a template id or a caption.
    struct Target {
        Target(int id) : templateId(id) {}
        Target(const char* text) : caption(text) {}
        Target(std::string text) : caption(std::move(text)) {}
        int templateId = 0;
        std::string caption;
    };

    // --- answers ---------------------------------------------------------------
    // Queues the answer to the next message box (without one a box takes its
    // default: OK, or Yes).
    void answerBox(int result) { boxAnswers_.push_back(result); }
    // Queues the answer to the next open-file dialog (nothing: cancelled).
    void answerOpenFile(std::optional<std::string> path) { fileAnswers_.push_back(path); }

    // --- script of user actions ----------------------------------------------------
    void click(Target dialog, int controlId);
    void setText(Target dialog, int controlId, std::string text);
    // Focuses the control (when it is not focused yet) and types the letters,
    // digits and blanks of the text as keys with their scan codes.
    void typeText(Target dialog, int controlId, std::string text);
    void typeKey(Target dialog, int controlId, uint32_t virtualKey, uint32_t scanCode,
                 char character = 0);
    // kWM_COMMAND to the dialog: kIDOK is Enter, kIDCANCEL is Escape.
    void command(Target dialog, int commandId);
    void systemCommand(Target dialog, uint32_t command);
    void close(Target dialog);
    // Selects a tab of the property sheet in the dialog.
    void selectPage(Target dialog, int pageIndex);
    void postMessage(Target dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
    void trayDoubleClick();
    void trayRightClick();
    // Lets the pump wait for the next timer (count times).
    void letTimerRun(int count = 1);
    // Any code, run when a modal pump waits.
    void run(std::function<void()> action);
    // Code run when the program waits at work (WaitContext::busy), as a user
    // acting then; busy waits run nothing else.
    void whileBusy(std::function<void()> action) { busyActions_.push_back(std::move(action)); }

    size_t pendingActions() const { return actions_.size(); }

    // --- Desktop -----------------------------------------------------------------
    int messageBox(const MessageBoxRequest& box) override;
    void windowEvent(Window& window, WindowEvent event) override;
    bool waitForInput(const WaitContext& context) override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;
    bool trayIcon(TrayOperation operation, const TrayIconData& icon) override;
    bool trayNotice(const TrayIconData& icon, std::string_view title,
                    std::string_view text) override;
    void beep(uint32_t type) override;
    void showBusy(bool busy) override { busyShown_.push_back(busy); }

    // --- records -----------------------------------------------------------------
    const std::vector<ShownBox>& boxes() const { return boxes_; }
    // Every line added to a list control, in order.
    const std::vector<std::string>& addedLines() const { return addedLines_; }
    void listChanged(Window& control, const ListBox& list, ListBox::Change change,
                     int index) override;
    ShownBox lastBox() const { return boxes_.empty() ? ShownBox{} : boxes_.back(); }
    // Every dialog shown, in order.
    std::vector<WindowRecord> shownWindows() const;
    // Every dialog shown or hidden, in order.
    const std::vector<WindowRecord>& windowRecords() const { return windows_; }
    const std::vector<TrayRecord>& trayRecords() const { return tray_; }
    // The texts of the notifications shown by the icon, in order.
    const std::vector<std::string>& trayNotices() const { return trayNotices_; }
    // The notification-area icon now shown, if any.
    const std::optional<TrayIconData>& trayIconShown() const { return trayIcon_; }
    const std::vector<OpenFileRequest>& openFileRequests() const { return fileRequests_; }
    // Captions of modal dialogs ended with cancel because the script ran dry.
    const std::vector<std::string>& dryCancels() const { return dryCancels_; }
    // Actions whose dialog or control could not be found.
    const std::vector<std::string>& unmetActions() const { return unmet_; }
    int beeps() const { return beeps_; }
    // Each change of the busy cursor, in order (true: shown).
    const std::vector<bool>& busyShown() const { return busyShown_; }
    size_t pendingBusyActions() const { return busyActions_.size(); }
    void clearRecords();

  private:
    struct Action {
        Action(std::string what, std::optional<Target> dialog, int control,
               std::function<void(Window&)> action)
            : description(std::move(what)),
              target(std::move(dialog)),
              controlId(control),
              perform(std::move(action)) {}
        std::string description;
        std::optional<Target> target;
        int controlId = 0;  // 0: the dialog itself
        std::function<void(Window& target)> perform;
        std::function<void()> code;  // a run() action
        int timerRuns = 0;
        bool tray = false;
    };
    void add(Action action);
    Window* findTarget(const Action& action) const;

    std::deque<int> boxAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::deque<Action> actions_;
    std::deque<std::function<void()>> busyActions_;
    std::vector<ShownBox> boxes_;
    std::vector<std::string> addedLines_;
    std::vector<WindowRecord> windows_;
    std::vector<TrayRecord> tray_;
    std::vector<std::string> trayNotices_;
    std::optional<TrayIconData> trayIcon_;
    std::vector<OpenFileRequest> fileRequests_;
    std::vector<std::string> dryCancels_;
    std::vector<std::string> unmet_;
    int beeps_ = 0;
    std::vector<bool> busyShown_;
};

}  // namespace platform
