#pragma once
// Controls of dialogs, built from the controls of a dialog template.

#include <cstdint>
#include <memory>
#include <string>

#include "window/ListBox.h"
#include "window/ResourceScript.h"
#include "window/Window.h"

namespace platform {

class Control : public Window {
  public:
    explicit Control(const ControlTemplate& tmpl);
    ~Control() override;

    ControlKind kind() const { return kind_; }
    // Creates the control as a child of the dialog, placed as its template says.
    void create(Window& dialog, BaseUnits units);

  protected:
    const ControlTemplate& tmpl() const { return tmpl_; }

  private:
    ControlTemplate tmpl_;
    ControlKind kind_;
};

// Push button (plain or default). A left-button press followed by a release
// over the enabled button is a click; a click posts kWM_COMMAND(id, kBN_CLICKED)
// to the parent.
class Button : public Control {
  public:
    using Control::Control;

    // The click the user makes (posts the notification to the parent).
    void click();
    bool isDefault() const { return (style() & kBS_TYPEMASK) == kBS_DEFPUSHBUTTON; }
    void setDefault(bool isDefault);
    bool isPressed() const { return pressed_; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

  protected:
    virtual void onClicked() {}

  private:
    bool pressed_ = false;
};

enum CheckState : int { kBST_UNCHECKED = 0, kBST_CHECKED = 1, kBST_INDETERMINATE = 2 };

// Check box; an automatic one toggles itself on each click before notifying.
class CheckBox : public Button {
  public:
    using Button::Button;

    int getCheck() const { return state_; }
    bool isChecked() const { return state_ == kBST_CHECKED; }
    // Sets the state without a notification.
    void setCheck(int state);
    bool isAutomatic() const { return (style() & kBS_TYPEMASK) == kBS_AUTOCHECKBOX; }

  protected:
    void onClicked() override;

  private:
    int state_ = kBST_UNCHECKED;
};

// Single-line edit field: text, selection, caret and horizontal scrolling;
// masked when it has the password style.
class Edit : public Control {
  public:
    static constexpr char kPasswordMask = '*';

    using Control::Control;

    bool isPassword() const { return (style() & kES_PASSWORD) != 0; }
    // What the field shows: the text, or one mask character for each character.
    std::string displayText() const;

    int selectionStart() const { return selStart_; }
    int selectionEnd() const { return selEnd_; }
    int caret() const { return caret_; }
    // Index of the first character in view.
    int firstVisible() const { return firstVisible_; }
    // Characters that fit in the field.
    int visibleChars() const;

    // Selects [start, end); end -1 means the end of the text. The caret goes to end.
    void setSel(int start, int end);
    // Replaces the selection (or inserts at the caret) with text.
    void replaceSel(std::string_view text);
    // Scrolls the caret into view.
    void scrollCaret();
    bool hasFocus() const;

    // Default handling of kWM_CHAR (characters from 0x20, Backspace), kWM_KEYDOWN
    // (arrows, Home, End, Delete), kWM_SETFOCUS, kWM_LBUTTONDOWN (focus and caret),
    // kEM_SETSEL, kEM_GETSEL and kEM_SCROLLCARET.
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

  private:
    void setTextKeepingEdit(std::string text);
    void moveCaret(int position);

    int selStart_ = 0;
    int selEnd_ = 0;
    int caret_ = 0;
    int firstVisible_ = 0;
};

// List box control holding the list box model; it reports every change of
// the model to the desktop.
class ListBoxControl : public Control {
  public:
    explicit ListBoxControl(const ControlTemplate& tmpl);

    ListBox& model() { return model_; }
    const ListBox& model() const { return model_; }

  private:
    ListBox model_;
};

// Progress bar: a 32-bit range, a position inside it and a step (10 at first).
// Stepping past the top starts again from the bottom, as the common control does.
class ProgressBar : public Control {
  public:
    static constexpr int kDefaultStep = 10;

    using Control::Control;

    // Returns the previous range packed as low word / high word (as the control does).
    void setRange32(int32_t low, int32_t high);
    int32_t low() const { return low_; }
    int32_t high() const { return high_; }
    // Clamps to the range; returns the previous position.
    int32_t setPos(int32_t position);
    int32_t pos() const { return pos_; }
    int32_t setStep(int32_t step);
    int32_t step() const { return step_; }
    // Advances by the step; past the top the bar starts over at the bottom.
    // Returns the previous position.
    int32_t stepIt();

  private:
    int32_t low_ = 0;
    int32_t high_ = 100;
    int32_t pos_ = 0;
    int32_t step_ = kDefaultStep;
};

// Static controls: text, group box, icon, picture and frame carry nothing more
// than their template. An icon's or picture's resource id is its text.
class StaticControl : public Control {
  public:
    using Control::Control;
    // The icon or bitmap resource shown; 0 for other kinds.
    int imageResource() const;
};

std::unique_ptr<Control> CreateControl(const ControlTemplate& tmpl);

}  // namespace platform
