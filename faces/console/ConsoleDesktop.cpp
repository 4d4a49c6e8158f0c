/*
 * Plays the window system's desktop on a text console: message boxes, modal dialogs, the open-file
 * dialog and the tray become printed prompts answered by typed lines, list additions and modeless
 * windows are echoed, and a progress bar redraws one carriage-return line. waitForInput chooses a
 * visible modal dialog first, then the tray, and turns a typed line into posted clicks, page
 * switches, Enter keys or edit text. An open progress line is ended before other output, and
 * lastPercent_, lastState_ and trayPromptShown_ keep unchanged things from being printed again.
 * Input typed ahead is dropped when a new question starts, if the desktop was built to.
 */
#include "faces/console/ConsoleDesktop.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "base/TextCase.h"
#include "faces/console/ConsoleEscape.h"
#include "faces/console/ConsoleText.h"
#include "faces/console/Terminal.h"
#include "os/Files.h"
#include "window/AccessibleNames.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/EnterKey.h"
#include "window/Input.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/OpenFileName.h"
#include "window/PropertySheet.h"
#include "window/TabStops.h"

namespace platform {

namespace {

// Characters between the brackets of the bar; at 50 percent, 20 are '#' and 20 are spaces.
constexpr int kProgressWidth = 40;

// The controls a user can see in a dialog (with the visible page of each
// property sheet in it), in creation order, and the sheets.
void collectVisible(Window& window, std::vector<Control*>& controls,
                    std::vector<PropertySheetWindow*>& sheets) {
    // A hidden window hides its whole subtree, so it is skipped before any recursion; controls are
    // collected but never descended into.
    for (Window* child : window.children()) {
        if (!child->isVisible()) continue;
        if (auto* c = dynamic_cast<Control*>(child)) {
            controls.push_back(c);
        } else {
            // Sheets are recorded and still descended, so the controls of their visible page join
            // the list.
            if (auto* s = dynamic_cast<PropertySheetWindow*>(child)) sheets.push_back(s);
            collectVisible(*child, controls, sheets);
        }
    }
}

// Default and ordinary push buttons both count as buttons for typed answers and for the Buttons
// line.
bool isPushButton(const Control& c) {
    return c.kind() == ControlKind::PushButton || c.kind() == ControlKind::DefPushButton;
}

// Tells what an empty line answers, after the buttons.
std::string EnterMark(const std::string& label) { return "  (Enter: " + label + ")"; }

// Returns the text from the last dot, or empty when there is none or the dot lies in a directory
// name: "dir.v2/bios" gives "", "bios.BIN" gives ".BIN". The case is kept as typed; the only
// caller tests for emptiness.
std::string lowerExtension(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

}  // namespace

ConsoleDesktop::ConsoleDesktop(std::istream& in, std::ostream& out, bool terminal, bool interactive,
                               bool discardTypedAhead)
    : reader_(in, interactive),
      out_(out),
      terminal_(terminal),
      interactive_(interactive),
      discardTypedAhead_(discardTypedAhead) {}

ConsoleDesktop::~ConsoleDesktop() = default;

// A terminal on standard output enables the progress bar and beeps; input typed ahead is discarded
// only when standard input is a terminal.
std::unique_ptr<ConsoleDesktop> ConsoleDesktop::ForStandardStreams() {
    return std::make_unique<ConsoleDesktop>(std::cin, std::cout, StandardOutputIsTerminal(), true,
                                            StandardInputIsTerminal());
}

// --- message boxes -------------------------------------------------------------

int ConsoleDesktop::messageBox(const MessageBoxRequest& box) {
    endProgressLine();
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(box.type);
    int defaultIndex = MessageBoxDefaultIndex(box.type);
    // Keys typed before the box appeared are dropped so they cannot answer it.
    discardTypedAhead();
    // The note comes first: read before the question it explains.
    if (!box.note.empty()) out_ << ExpandTabs(EscapeConsoleBoxText(box.note)) << '\n';
    out_ << EscapeConsoleLine(box.caption) << '\n'
         << ExpandTabs(EscapeConsoleBoxText(box.text)) << '\n';
    std::string choices;
    for (const MessageBoxButton& b : buttons)
        choices += std::string(choices.empty() ? "" : " ") + "[" + b.label + "]";
    // For two buttons labelled OK and Cancel with default index 0, the prompt reads "[OK] [Cancel]
    // (Enter: OK)".
    choices += EnterMark(buttons[static_cast<size_t>(defaultIndex)].label);
    for (;;) {
        out_ << choices << std::endl;
        std::string line;
        // At end of input the box answers as Escape would and names the button carrying that
        // result; a result no button carries prints nothing.
        if (reader_.readLine(line) == LineReader::Status::End) {
            int result = MessageBoxEscapeResult(box.type);
            for (const MessageBoxButton& b : buttons) {
                if (b.result == result) out_ << "(end of input: " << b.label << ")" << std::endl;
            }
            return result;
        }
        // A blank or whitespace-only line picks the default button.
        if (base::TrimBlanks(line).empty())
            return buttons[static_cast<size_t>(defaultIndex)].result;
        for (const MessageBoxButton& b : buttons) {
            if (AnswerMatches(line, b.label)) return b.result;
        }
        // An unmatched answer reprints the choices and reads again; only end of input, a blank
        // line or a match leaves the loop.
        out_ << "Please answer with one of the buttons." << '\n';
    }
}

// --- windows -------------------------------------------------------------------

void ConsoleDesktop::windowEvent(Window& window, WindowEvent event) {
    // Bar changes are drawn before the parent check, so a bar inside a dialog still redraws.
    auto* bar = dynamic_cast<ProgressBar*>(&window);
    if (bar && event == WindowEvent::Changed) return drawProgress(*bar);
    if (window.parent()) return;  // controls and pages show through their dialog
    if (event == WindowEvent::Shown) {
        auto* dialog = dynamic_cast<Dialog*>(&window);
        if (!dialog || dialog->isModalRunning()) return;  // a waiting dialog prints its state
        // A modeless window: its caption and texts.
        endProgressLine();
        // A window without caption (the logo) shows no heading.
        if (!window.text().empty())
            out_ << "== " << EscapeConsoleLine(window.text()) << " ==" << '\n';
        // Only visible, non-empty static texts are printed; buttons and other controls of a
        // modeless window are left out.
        for (const auto& c : dialog->controls()) {
            if (c->kind() == ControlKind::Text && c->isVisible() && !c->text().empty())
                out_ << "  " << EscapeConsoleLine(c->text()) << '\n';
        }
        out_.flush();
    } else if (event == WindowEvent::Hidden) {
        // Hiding a top-level window ends the progress line so later output starts on a fresh line.
        endProgressLine();
    }
}

void ConsoleDesktop::listChanged(Window& control, const ListBox& list, ListBox::Change change,
                                 int index) {
    // Only new lines are echoed; other changes print nothing.
    if (change != ListBox::Change::Added && change != ListBox::Change::Inserted) return;
    // An index outside the list, -1 included, is ignored rather than read.
    if (index < 0 || index >= list.getCount()) return;
    endProgressLine();
    // When the list sits in a group, its caption prefixes the echoed line in brackets.
    std::string group = PlainLabel(GroupCaptionOf(control));
    if (!group.empty()) out_ << '[' << EscapeConsoleLine(group) << "] ";
    out_ << EscapeConsoleLine(list.getText(index)) << std::endl;
}

void ConsoleDesktop::drawProgress(Window& window) {
    auto& bar = static_cast<ProgressBar&>(window);
    // Only a terminal gets the bar, since redrawing relies on the carriage return overwriting the
    // line.
    if (!terminal_ || !bar.isWindowVisible()) return;
    // Span and offset are taken in 64 bits so a wide range cannot overflow in the multiply by 100;
    // an empty or inverted range shows 0%. With low 0, high 200 and pos 50: 25%, 10 '#' of 40.
    int64_t span = static_cast<int64_t>(bar.high()) - bar.low();
    int percent =
        span > 0 ? static_cast<int>((static_cast<int64_t>(bar.pos()) - bar.low()) * 100 / span) : 0;
    // Redraws only when the whole percentage changes, so frequent position updates cost no output.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    int filled = percent * kProgressWidth / 100;
    out_ << "\r[" << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(kProgressWidth - filled), ' ') << "] " << percent << "%"
         << std::flush;
    // Marks the line unfinished so the next other output first ends it.
    progressLineOpen_ = true;
}

void ConsoleDesktop::discardTypedAhead() {
    // When disabled, every queued line stays available to answer the next prompt.
    if (!discardTypedAhead_) return;
    // Keys typed on the terminal and not yet read, then lines read but not taken.
    DiscardTerminalInput();
    reader_.discardReceived();
}

void ConsoleDesktop::endProgressLine() {
    if (!progressLineOpen_) return;
    out_ << '\n';
    progressLineOpen_ = false;
    // Resetting lastPercent_ makes the next bar update draw on the new line even at the same
    // percentage.
    lastPercent_ = -1;
}

// --- waiting for the user --------------------------------------------------------

void ConsoleDesktop::wake() { reader_.wake(); }

// Chooses where to wait: a visible modal dialog, then a tray icon whose window still exists.
// Otherwise it returns false when a deadline is pending or no modal dialog exists, and cancels a
// hidden modal dialog.
bool ConsoleDesktop::waitForInput(const WaitContext& context) {
    // Lines typed while the program is at work wait for the next question
    // (which discards what was typed ahead on a terminal).
    if (context.busy) return false;
    Dialog* modal = context.modal;
    if (modal && modal->isWindowVisible()) return waitInDialog(*modal, context);
    if (tray_ && FindWindowByHandle(trayWindow_)) return waitInTray(context);
    if (context.deadlineMs) return false;  // timers run
    if (!modal) return false;
    // A hidden modal dialog with nothing to wait for would wait for ever.
    modal->endDialog(kIDCANCEL);
    return true;
}

bool ConsoleDesktop::waitInTray(const WaitContext& context) {
    // The prompt is printed once for each icon added; trayIcon clears the flag on every Add.
    if (!trayPromptShown_) {
        endProgressLine();
        out_ << EscapeConsoleLine(tray_->tip) << ": in the notification area (type show or exit)"
             << std::endl;
        trayPromptShown_ = true;
    }
    std::string line;
    // Woken returns true so the caller handles what woke it; Timeout returns false so due timers
    // run.
    switch (reader_.readLineUntil(line, context.deadlineMs)) {
        case LineReader::Status::Timeout:
            return false;
        case LineReader::Status::Woken:
            return true;
        case LineReader::Status::End:
            // End of input cancels the modal dialog being waited on; with none, the wait returns
            // false.
            if (context.modal) {
                context.modal->endDialog(kIDCANCEL);
                return true;
            }
            return false;
        case LineReader::Status::Line:
            break;
    }
    if (AnswerMatches(line, "show")) {
        // "show" and "exit" are posted as the tray callback a double-click or a right-button press
        // would send, so the tray window's own handler reacts.
        PostWindowMessage(trayWindow_, tray_->callbackMessage, tray_->id, kWM_LBUTTONDBLCLK);
    } else if (AnswerMatches(line, "exit")) {
        PostWindowMessage(trayWindow_, tray_->callbackMessage, tray_->id, kWM_RBUTTONDOWN);
    } else if (!base::TrimBlanks(line).empty()) {
        out_ << "Type show or exit." << std::endl;
    } else if (!interactive_ && context.deadlineMs) {
        return false;  // a scripted empty line waits for the next timer
    }
    return true;
}

bool ConsoleDesktop::waitInDialog(Dialog& dialog, const WaitContext& context) {
    // The dialog is printed only when its picture differs from the last printout.
    printStateIfChanged(dialog);
    std::string line;
    switch (reader_.readLineUntil(line, context.deadlineMs)) {
        case LineReader::Status::Timeout:
            return false;
        case LineReader::Status::Woken:
            return true;
        case LineReader::Status::End:
            // The first end of input posts a Cancel click so the dialog's own handler runs; if
            // input is still ended at the next wait on that same dialog, it is ended directly.
            if (cancelledAtEnd_ == dialog.handle()) {
                dialog.endDialog(kIDCANCEL);  // the dialog ignored the cancel command
            } else {
                cancelledAtEnd_ = dialog.handle();
                PostWindowMessage(&dialog, kWM_COMMAND, MakeWParam(kIDCANCEL, kBN_CLICKED), 0);
            }
            return true;
        case LineReader::Status::Line:
            break;
    }
    if (!answerDialog(dialog, line)) {
        out_ << "Type a button's label, a check box's label or a page's name." << std::endl;
        // Clearing lastState_ makes the next wait reprint the dialog after the hint.
        lastState_.clear();
    }
    return true;
}

// Matches a line in a fixed order: blank means Enter, then push buttons and check boxes by label,
// then sheet pages by caption, then the first enabled edit takes the text. Returns false only when
// no enabled edit is there to take it.
bool ConsoleDesktop::answerDialog(Dialog& dialog, const std::string& line) {
    std::vector<Control*> controls;
    std::vector<PropertySheetWindow*> sheets;
    collectVisible(dialog, controls, sheets);
    if (base::TrimBlanks(line).empty()) {
        PostEnterKey(dialog);  // as the Enter key in the window
        return true;
    }
    for (Control* c : controls) {
        bool clickable = isPushButton(*c) || c->kind() == ControlKind::CheckBox;
        if (!clickable || !AnswerMatches(line, c->text())) continue;
        // A matching disabled control stops the search with a notice; a later enabled control with
        // the same label is not tried.
        if (!c->isWindowEnabled()) {
            out_ << PlainLabel(c->text()) << " is not available now." << std::endl;
            return true;
        }
        PostClick(*c);
        return true;
    }
    for (PropertySheetWindow* sheet : sheets) {
        for (int i = 0; i < sheet->pageCount(); ++i) {
            if (AnswerMatches(line, sheet->page(i)->caption())) {
                // The page is chosen by posting its index to the sheet rather than by switching it
                // directly.
                PostWindowMessage(sheet, kPSM_SETCURSEL, static_cast<WPARAM>(i), 0);
                return true;
            }
        }
    }
    for (Control* c : controls) {
        auto* edit = dynamic_cast<Edit*>(c);
        if (!edit || !edit->isWindowEnabled()) continue;
        // A password field is focused and gets the text as posted keystrokes; other edits get the
        // text set, and setSel(-1, -1) then clears the selection.
        if (edit->isPassword()) {
            SetFocus(edit);
            PostTypedText(*edit, base::TrimBlanks(line));
        } else {
            edit->setText(base::TrimBlanks(line));
            edit->setSel(-1, -1);
        }
        // Any text entry is followed by the dialog's default command, as if its default button
        // were pressed.
        PostWindowMessage(&dialog, kWM_COMMAND, MakeWParam(dialog.defaultCommand(), kBN_CLICKED),
                          0);
        return true;
    }
    return false;
}

// Builds the whole dialog picture as text: heading, page list, static texts, check boxes as [x] or
// [ ], edit contents via displayText, then one Buttons line where disabled buttons appear in
// parentheses.
void ConsoleDesktop::printStateIfChanged(Dialog& dialog) {
    std::vector<Control*> controls;
    std::vector<PropertySheetWindow*> sheets;
    collectVisible(dialog, controls, sheets);
    std::ostringstream state;
    if (!dialog.text().empty()) state << "== " << EscapeConsoleLine(dialog.text()) << " ==" << '\n';
    for (PropertySheetWindow* sheet : sheets) {
        state << "Pages:";
        for (int i = 0; i < sheet->pageCount(); ++i) {
            std::string caption = EscapeConsoleLine(PlainLabel(sheet->page(i)->caption()));
            // For pages General and Options with Options active, the line is "Pages: General
            // <Options>".
            state << ' ' << (i == sheet->activeIndex() ? "<" + caption + ">" : caption);
        }
        state << '\n';
    }
    std::string buttons;
    for (Control* c : controls) {
        std::string label = EscapeConsoleLine(PlainLabel(c->text()));
        bool enabled = c->isWindowEnabled();
        switch (c->kind()) {
            case ControlKind::Text:
                if (!label.empty()) state << "  " << label << '\n';
                break;
            case ControlKind::CheckBox: {
                auto* box = static_cast<CheckBox*>(c);
                state << "  [" << (box->isChecked() ? 'x' : ' ') << "] " << label
                      << (enabled ? "" : " (unavailable)") << '\n';
                break;
            }
            case ControlKind::Edit:
                state << "  Field: " << EscapeConsoleLine(static_cast<Edit*>(c)->displayText())
                      << '\n';
                break;
            case ControlKind::PushButton:
            case ControlKind::DefPushButton:
                buttons += (buttons.empty() ? "" : " ");
                buttons += enabled ? "[" + label + "]" : "(" + label + ")";
                break;
            default:
                break;
        }
    }
    if (!buttons.empty()) {
        // The Enter hint names the button EnterKeyButton picks; without one, the line has no hint.
        const Control* enter = EnterKeyButton(dialog);
        state << "Buttons: " << buttons
              << (enter ? EnterMark(EscapeConsoleLine(PlainLabel(enter->text()))) : "") << '\n';
    }
    // A new run of a dialog is printed even when it looks like the last one.
    if (state.str() == lastState_ && dialog.handle() == lastStateDialog_) return;
    // A different dialog is a new question, so input typed ahead is dropped before it is shown; a
    // reprint of the same dialog keeps it.
    if (dialog.handle() != lastStateDialog_) discardTypedAhead();  // a new question
    lastState_ = state.str();
    lastStateDialog_ = dialog.handle();
    endProgressLine();
    out_ << lastState_ << std::flush;
}

// --- open-file dialog, tray, beeps ----------------------------------------------

std::optional<std::string> ConsoleDesktop::openFileDialog(const OpenFileRequest& request) {
    endProgressLine();
    discardTypedAhead();
    for (;;) {
        out_ << "Open file (" << request.filterName << " " << request.filterPattern
             << "), empty line to cancel:" << std::endl;
        std::string line;
        // End of input and an empty line both cancel.
        if (reader_.readLine(line) == LineReader::Status::End) return std::nullopt;
        std::string name(base::TrimBlanks(line));
        if (name.empty()) return std::nullopt;
        // The default extension is added only when the name has none of its own, with or without
        // its dot: "bios" with "bin" becomes "bios.bin".
        if (lowerExtension(name).empty() && !request.defaultExtension.empty()) {
            const std::string& ext = request.defaultExtension;
            name += ext[0] == '.' ? ext : "." + ext;
        }
        // name is not empty here; names not starting with '/' are joined to the current directory.
        std::string path = name[0] == '/' ? name : JoinPath(CurrentDirectory(), name);
        // A missing file or directory prints a message and asks again; AskToCreate returns the
        // path only when the user agrees.
        switch (CheckOpenFileName(request, path)) {
            case OpenFileCheck::Take:
                return path;
            case OpenFileCheck::AskToCreate:
                if (AskToCreateFile(request, path)) return path;
                break;
            case OpenFileCheck::FileNotFound:
                out_ << FileNotFoundText(EscapeConsoleLine(path)) << std::endl;
                break;
            case OpenFileCheck::PathNotFound:
                out_ << PathNotFoundText(EscapeConsoleLine(path)) << std::endl;
                break;
        }
    }
}

bool ConsoleDesktop::trayIcon(TrayOperation operation, const TrayIconData& icon) {
    // Any Add replaces the stored icon whatever its id; other operations remove it only when id
    // and window both match.
    if (operation == TrayOperation::Add) {
        TrayIconData added = icon;
        // A tip longer than kTrayTipChars is cut, and this stored copy is what the tray prompt
        // prints.
        if (added.tip.size() > kTrayTipChars) added.tip.resize(kTrayTipChars);
        tray_ = added;
        // The handle is kept so waitForInput can check, through FindWindowByHandle, that the owner
        // window still exists.
        trayWindow_ = icon.window ? icon.window->handle() : 0;
        trayPromptShown_ = false;
        return true;
    }
    if (!tray_ || tray_->id != icon.id || tray_->window != icon.window) return false;
    tray_.reset();
    trayWindow_ = 0;
    return true;
}

bool ConsoleDesktop::trayNotice(const TrayIconData& icon, std::string_view title,
                                std::string_view text) {
    // A notice is printed only for the stored icon; any other icon returns false.
    if (!tray_ || tray_->id != icon.id || tray_->window != icon.window) return false;
    out_ << "[" << EscapeConsoleLine(title) << "] " << EscapeConsoleLine(text) << std::endl;
    return true;
}

// The tone argument is ignored; a terminal gets the bell character, other output gets nothing.
void ConsoleDesktop::beep(uint32_t) {
    if (terminal_) out_ << '\a' << std::flush;
}

}  // namespace platform
