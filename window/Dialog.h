#pragma once
// Dialogs built from dialog templates: modal (doModal) or modeless (create),
// with their controls, typed access to them, check-box data exchange and
// overridable handlers for the messages a dialog class reacts to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window/Controls.h"
#include "window/ResourceScript.h"
#include "window/Window.h"

namespace platform {

class Dialog;

// Moves values between a dialog's controls and its members.
class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}
    bool saving() const { return save_; }
    // A check box and a 0/1 flag.
    void check(int controlId, int32_t& value);
    // An edit field (or any control) and a text.
    void text(int controlId, std::string& value);

  private:
    Dialog& dialog_;
    bool save_;
};

class Dialog : public Window {
  public:
    explicit Dialog(int templateId, Window* owner = nullptr);
    ~Dialog() override;

    int templateId() const { return templateId_; }
    const DialogTemplate* dialogTemplate() const;
    void setOwner(Window* owner) { requestedOwner_ = owner; }

    // Runs the dialog modally: creates it, initialises it, shows it and pumps
    // messages until endDialog; then hides and destroys the window and returns
    // the result (-1 when the template is missing).
    int doModal();
    // Creates the dialog modelessly (hidden unless its template is visible).
    bool create(Window* owner = nullptr);
    // Ends a modal run with the result; hides a modeless dialog.
    void endDialog(int result);
    bool isModalRunning() const { return modalRunning_ && !ended_; }
    void destroy() { destroyWindow(); }

    Control* control(int controlId) const;
    Button* button(int controlId) const;
    CheckBox* checkBox(int controlId) const;
    Edit* edit(int controlId) const;
    ListBoxControl* listBoxControl(int controlId) const;
    ListBox* listBox(int controlId) const;
    ProgressBar* progressBar(int controlId) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    // The default push button; Enter gives its command (kIDOK when there is none).
    void setDefaultButton(int controlId);
    int defaultButton() const;
    int defaultCommand() const;

    int checkDlgButton(int controlId) const;
    void setCheck(int controlId, int state);
    std::string dlgItemText(int controlId) const;
    void setDlgItemText(int controlId, std::string_view text);
    void enableControl(int controlId, bool enable);

    // Runs doDataExchange: true saves controls into members, false loads them.
    bool updateData(bool saveAndValidate = true);

    bool paintsItself() const override { return true; }
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

  protected:
    virtual void doDataExchange(DataExchange& dx) { (void)dx; }
    // kWM_INITDIALOG: loads the members into the controls. True gives the focus
    // to the first tab stop.
    virtual bool onInitDialog();
    // kWM_COMMAND. The default gives kIDOK to onOK and kIDCANCEL to onCancel.
    virtual void onCommand(int id, int notifyCode);
    virtual void onOK();      // saves the members, ends with kIDOK
    virtual void onCancel();  // ends with kIDCANCEL
    virtual void onPaint() {}
    virtual void onTimer(unsigned id) { (void)id; }
    // kWM_SYSCOMMAND; false leaves the command to the default handling.
    virtual bool onSysCommand(uint32_t command) {
        (void)command;
        return false;
    }
    // kWM_CLOSE: as the cancel command.
    virtual void onClose();
    virtual void onShowWindow(bool show) { (void)show; }
    virtual void onActivate(bool active) { (void)active; }
    virtual void onDestroy() {}
    // How a modal run shows the dialog (kSW_SHOWNA: without taking the keyboard).
    virtual int modalShowCommand() const { return kSW_SHOWNORMAL; }
    // Any other message (the program's private ones); true when handled.
    virtual bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        (void)message;
        (void)wParam;
        (void)lParam;
        (void)result;
        return false;
    }

    // Builds the window and its controls as a child (parent) or top-level
    // window (owner), then sends kWM_INITDIALOG. Used by property pages.
    bool buildFromTemplate(Window* parent, Window* owner, bool forceHidden);

  private:
    void focusFirstTabStop();

    int templateId_;
    Window* requestedOwner_;
    std::vector<std::unique_ptr<Control>> controls_;
    bool modalRunning_ = false;
    bool ended_ = false;
    int result_ = 0;
};

// The innermost dialog running modally, or null.
Dialog* InnermostModalDialog();
// Ends every dialog still running modally with cancel and empties the modal
// stack (part of the process reset).
void ResetModalDialogStack();

}  // namespace platform
