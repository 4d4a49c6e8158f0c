#pragma once
// What the commands below the window classes need of the General page: its
// window (owner of their message boxes), its three lists and its file-name
// dialog. The page fills these links when its window is created; while a link
// is null the command writes nothing there.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class ListBox;
class ProgressBar;
class Window;
}  // namespace platform

namespace tarvik {

// The "Edit File Name" dialog as its callers see it.
class FileNameDialogLink {
public:
    virtual ~FileNameDialogLink() = default;
    // Runs the dialog modally; afterwards cancelled and fileName tell the outcome.
    virtual void runModal() = 0;

    std::string fileName;
    int32_t cancelled = 0;
};

// The "Password Check" dialog as the setup password check sees it.
class PasswordDialogLink {
public:
    virtual ~PasswordDialogLink() = default;
    // Runs the dialog modally; leaving it with OK copies the typed scan codes
    // into process.passwordEntry.
    virtual void runModal() = 0;
    // Overwrites every copy of the typed keys that the dialog still holds.
    virtual void wipeTypedKeys() = 0;
};

struct GeneralPageLinks {
    platform::Window* page = nullptr;
    platform::ListBox* romBiosInfo = nullptr;    // control 1002
    platform::ListBox* programStatus = nullptr;  // control 1003
    platform::ListBox* newBiosInfo = nullptr;    // control 1006
    FileNameDialogLink* fileNameDialog = nullptr;
    // Filled by the dialogs themselves: the password dialog while it exists,
    // the progress window of the running system (with its bar on the NT route)
    // and the success dialog's runner while that window exists.
    PasswordDialogLink* passwordDialog = nullptr;
    platform::Window* progressWindow = nullptr;
    platform::ProgressBar* progressBar = nullptr;
    void (*runSuccessDialog)() = nullptr;
};

extern GeneralPageLinks generalPage;

// Appends a line at the end of "Program Status" and selects it.
void AppendStatusLine(std::string_view text);
// Inserts a line at the topmost visible line of "Program Status"; the selection stays.
void InsertStatusLineAtTop(std::string_view text);

// List lines are built in 100-byte buffers: at most this many characters.
inline constexpr size_t kListLineChars = 99;
std::string BoundedLine(std::string_view label, std::string_view value);

}  // namespace tarvik
