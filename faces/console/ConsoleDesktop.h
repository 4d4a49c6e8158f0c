#pragma once
// The desktop of a text terminal (or of a script feeding standard input).
//
// Message boxes print their caption and text as they are, then the buttons
// and the one an empty line takes, and read one line: a button's label in any
// case; an empty line takes the default button; the end of input takes Cancel
// or No where the box has one, else OK. Every line added to a list box is
// printed when it is added, after the caption of the group box around the
// list. A modal dialog that waits prints its state when it changed and reads a
// line: a push button's label presses it, a check box's label toggles it, a
// tab caption switches the page;
// in a dialog with an edit field any other line becomes the field's text (a
// password field gets it typed as keys) and the default button is pressed.
// The end of input cancels. The buttons line of a dialog names the button
// Enter presses. In the notification area `show` double-clicks the
// icon and `exit` presses its right button, while timers keep running; from
// input that is read at once (not interactive) an empty line there lets the
// next timer run. Texts are printed through ConsoleEscape (control bytes
// escaped), and a new run of a dialog is printed even when it looks the same.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "faces/console/LineReader.h"
#include "window/Desktop.h"
#include "window/Window.h"

namespace platform {

class Dialog;

class ConsoleDesktop : public Desktop {
  public:
    // terminal: the output is a terminal (progress bars are drawn).
    // interactive: the input may block (lines are awaited while timers run);
    // otherwise every line is read at once, as from a script.
    // discardTypedAhead: what was typed before a question is shown does not
    // answer it (a user's keyboard; a script's answers are all there at once).
    ConsoleDesktop(std::istream& in, std::ostream& out, bool terminal = false,
                   bool interactive = false, bool discardTypedAhead = false);
    ~ConsoleDesktop() override;

    // Standard input and output; progress is drawn when standard output is a terminal.
    static std::unique_ptr<ConsoleDesktop> ForStandardStreams();

    int messageBox(const MessageBoxRequest& box) override;
    void windowEvent(Window& window, WindowEvent event) override;
    void listChanged(Window& control, const ListBox& list, ListBox::Change change,
                     int index) override;
    bool waitForInput(const WaitContext& context) override;
    void wake() override;
    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override;
    bool trayIcon(TrayOperation operation, const TrayIconData& icon) override;
    void beep(uint32_t type) override;

  private:
    bool waitInTray(const WaitContext& context);
    bool waitInDialog(Dialog& dialog, const WaitContext& context);
    bool answerDialog(Dialog& dialog, const std::string& line);
    void printStateIfChanged(Dialog& dialog);
    void drawProgress(Window& bar);
    void endProgressLine();
    void discardTypedAhead();

    LineReader reader_;
    std::ostream& out_;
    bool terminal_;
    bool interactive_;
    bool discardTypedAhead_;
    std::optional<TrayIconData> tray_;
    WindowHandle trayWindow_ = 0;
    bool trayPromptShown_ = false;
    std::string lastState_;
    WindowHandle lastStateDialog_ = 0;
    WindowHandle cancelledAtEnd_ = 0;
    int lastPercent_ = -1;
    bool progressLineOpen_ = false;
};

}  // namespace platform
