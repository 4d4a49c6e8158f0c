#pragma once
// What the commands below the window classes need of the General page: its
// "Program Status" line list, its two information lists, boxes it owns, and the
// dialogs and progress window that come with it. The page implements this
// interface (ui/GeneralPageWindows); tests use a fake. The commands never see a
// widget.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/PasswordEntry.h"

namespace tarvik {

// List lines are built in 100-byte buffers: at most this many characters.
inline constexpr size_t kListLineChars = 99;
// The text as a list line: cut to kListLineChars characters.
inline std::string_view ListLine(std::string_view text) { return text.substr(0, kListLineChars); }
// label followed by value, as a list line.
std::string BoundedLine(std::string_view label, std::string_view value);

class GeneralPage {
  public:
    virtual ~GeneralPage() = default;

    // "Program Status": appends a line at the end and selects it.
    virtual void appendStatusLine(std::string_view text) = 0;
    // "Program Status": inserts a line at the topmost visible line; the selection stays.
    virtual void insertStatusLineAtTop(std::string_view text) = 0;
    // "ROM BIOS Information": cleared, each of `lines` added in the list's
    // order, then `lastLine` appended at the end unless it is empty.
    virtual void fillRomList(const std::vector<std::string>& lines, std::string_view lastLine) = 0;
    // "NEW BIOS Information": cleared, then each of `lines` added.
    virtual void fillNewImageList(const std::vector<std::string>& lines) = 0;
    // A message box owned by the page's window (none while it has no window);
    // returns the button pressed.
    virtual int showBox(std::string_view text, const char* caption, unsigned type) = 0;
    // The same box with a note shown beside its text (a cause that no
    // "Program Status" is there to show).
    virtual int showNotedBox(std::string_view text, const char* caption, unsigned type,
                             std::string_view note) = 0;
    // Whether "Program Status" is there to show the lines appended to it.
    virtual bool showsStatusLines() const = 0;
    // Repaints the page's window at once.
    virtual void repaint() = 0;

    // "Edit File Name": runs it; true with the name it left, false when it was
    // cancelled or there is no such dialog.
    virtual bool askFileName(std::string& fileName) = 0;
    // Puts a name into the dialog without running it (the automatic run).
    virtual void presetFileName(const std::string& fileName) = 0;
    // "Password Check": runs it; leaving it with OK copies the typed scan codes
    // into entry, Cancel (or no such dialog) leaves entry as it was.
    virtual void askPassword(PasswordEntry& entry) = 0;
    // Overwrites every copy of the typed keys that the password dialog still holds.
    virtual void wipePasswordKeys() = 0;

    // The progress window of the running system, while it exists.
    virtual void showProgressWindow() = 0;
    virtual void hideProgressWindow() = 0;
    // Sets the progress bar (if the window has one) and repaints it.
    virtual void setProgress(int32_t position) = 0;
    // Advances the bar by its step and repaints it; false when there is no bar.
    virtual bool stepProgress() = 0;
    // Runs "Program Successfully" while a progress window exists.
    virtual void runSuccessDialog() = 0;
};

// "Setting ignored: ITEM", the line for a setting item the program ignored.
std::string IgnoredSettingLine(std::string_view item);

// How a box without an owner is shown: the text, the caption (null: none), the
// kind (core/BoxKinds.h) and a note shown beside the text (empty: none);
// returns the button pressed.
using OwnerlessBoxFunction = int (*)(std::string_view text, const char* caption, unsigned type,
                                     std::string_view note);
// main() and the test machine install the window system's; null removes it.
void SetOwnerlessBoxes(OwnerlessBoxFunction show);

// The page while no General page is bound: no lists, no dialogs, no progress
// window; its boxes have no owner. Without an installed way to show them, a
// box is written to standard error and answered as cancelled.
GeneralPage& WindowlessGeneralPage();

}  // namespace tarvik
