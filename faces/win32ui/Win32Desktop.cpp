/*
 * Implements the desktop on real USER32 windows. The constructor registers the common control
 * classes and measures the template fonts, then creates the state that holds the renderer, the
 * tray, the queue of deferred calls and the wake event. Window and list events pass straight to
 * the renderer. waitForInput is the pump's wait: it syncs focus, dispatches a bounded batch of
 * real messages and runs the calls that window procedures deferred. Otherwise it sleeps on the
 * wake event and the thread's queue until a post, input or the deadline arrives. Message boxes,
 * the open-file dialog, the tray and beeps map onto their system calls.
 */
#include "faces/win32ui/Win32Desktop.h"

#include <windows.h>
// after <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "base/Clock.h"
#include "faces/win32ui/Win32DesktopState.h"
#include "faces/win32ui/Win32Fonts.h"
#include "faces/win32ui/Win32Input.h"
#include "faces/win32ui/Win32Text.h"
#include "os/Files.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"

namespace platform {

namespace {

// Real messages dispatched before the wait looks at the model's queue again.
constexpr int kMessagesAtATime = 256;
// Room for the chosen path (characters, with its terminating zero).
constexpr size_t kPathChars = 4096;

// Registers the classes the renderer creates: the standard controls, the tab control and the
// progress bar. The constructor calls this before any of those windows can exist.
void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&classes);
}

}  // namespace

Win32DesktopState::Win32DesktopState() {
    // Auto-reset (second argument FALSE) and initially unset. Each SetEvent ends one wait, and a
    // wake that comes before the wait starts stays set until the wait sees it.
    wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Input handlers inside window procedures hand model calls to this lambda, which queues them
    // in deferred. The lambda captures this, so the destructor must clear it first.
    SetInputDeferral([this](std::function<void()> call) { defer(std::move(call)); });
}

Win32DesktopState::~Win32DesktopState() {
    // Cleared before anything else goes, so that late input cannot queue into a state that is
    // being destroyed.
    SetInputDeferral(nullptr);
    if (wakeEvent) CloseHandle(wakeEvent);
}

// Runs until the queue is empty rather than over a snapshot, so a call that defers another call
// gets it run in the same pass.
bool Win32DesktopState::runDeferred() {
    bool ran = !deferred.empty();
    while (!deferred.empty()) {
        // The call is moved out and popped before it runs, so one that pushes onto deferred cannot
        // disturb the element being executed.
        std::function<void()> call = std::move(deferred.front());
        deferred.pop_front();
        call();
    }
    return ran;
}

void Win32DesktopState::dispatchRealMessages() {
    MSG message;
    // Stops after kMessagesAtATime (256) even if more are queued, so a flood of real messages
    // cannot keep the model's queue waiting. The rest waits for the next call.
    for (int i = 0; i < kMessagesAtATime && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// --- desktop -----------------------------------------------------------------------------

Win32Desktop::Win32Desktop() {
    // Fonts are measured before the state exists, so base units are in the model's table before
    // any window is laid out.
    InitCommonControlClasses();
    MeasureTemplateFonts();
    state_ = std::make_unique<Win32DesktopState>();
}

Win32Desktop::~Win32Desktop() = default;

void Win32Desktop::windowEvent(Window& window, WindowEvent event) {
    state_->renderer.windowEvent(window, event);
}

void Win32Desktop::listChanged(Window& control, const ListBox& list, ListBox::Change change,
                               int index) {
    state_->renderer.listChanged(control, list, change, index);
}

void Win32Desktop::wake() {
    // A no-op while the state or its event is missing.
    if (state_ && state_->wakeEvent) SetEvent(state_->wakeEvent);
}

bool Win32Desktop::waitForInput(const WaitContext& context) {
    state_->renderer.syncFocus();
    // The system's messages first, every time: the model's own posts (a progress
    // tick each millisecond while the flash is written) would otherwise win every
    // wait, and nothing would be painted or clicked meanwhile.
    state_->dispatchRealMessages();
    // Returns at once when a deferred call ran or the model's queue holds posts, so the pump
    // handles them before sleeping.
    if (state_->runDeferred() || PendingMessageCount() > 0) return true;
    Dialog* modal = context.modal;
    // A hidden modal dialog with no deadline and no tray icon shown would wait forever, so it is
    // cancelled here.
    if (modal && !modal->isWindowVisible() && !context.deadlineMs && !state_->tray.shown()) {
        // Nothing on screen could ever end this dialog.
        modal->endDialog(kIDCANCEL);
        return true;
    }
    for (;;) {
        DWORD timeout = INFINITE;
        if (context.deadlineMs) {
            uint64_t now = base::CurrentClock().nowMs();
            // A deadline already past clamps to zero, which makes the wait a poll: a deadline of
            // 1000 with now at 1200 gives 0.
            uint64_t remaining = *context.deadlineMs > now ? *context.deadlineMs - now : 0;
            // Capped at INFINITE - 1, so a far deadline never becomes INFINITE and turns the
            // timeout off.
            timeout = static_cast<DWORD>(std::min<uint64_t>(remaining, INFINITE - 1));
        }
        // MWMO_INPUTAVAILABLE also wakes for input that is already queued but not yet seen. Result
        // 0 is the wake event, 1 is queue input, and anything else is a timeout or a failure.
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &state_->wakeEvent, timeout, QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {  // a post for the model
            // Real messages are drained even here, so a model post does not hold up painting.
            state_->dispatchRealMessages();
            return true;
        }
        // Timeout or failure: the result says whether anything is pending. It is false when the
        // deadline passed with nothing to do.
        if (woke != WAIT_OBJECT_0 + 1) return state_->runDeferred() || PendingMessageCount() > 0;
        state_->dispatchRealMessages();
        // Real messages that neither deferred nor posted anything (a repaint, say) loop back to
        // wait with a recomputed timeout.
        if (state_->runDeferred() || PendingMessageCount() > 0) return true;
    }
}

int Win32Desktop::messageBox(const MessageBoxRequest& box) {
    // The owner is the existing HWND of the owner's top-level window. A hidden owner is dropped.
    HWND owner = box.owner ? state_->renderer.existingHwnd(*box.owner->topLevel()) : nullptr;
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    // Only the button, icon and default-button bits of the request pass through.
    UINT type = box.type & (MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK);
    // Without an owner the box is task-modal and takes the foreground.
    if (!owner) type |= MB_TASKMODAL | MB_SETFOREGROUND;
    // The system's box has one text: the note follows it after a blank line.
    const std::string text = box.note.empty() ? box.text : box.text + "\n\n" + box.note;
    int result = MessageBoxW(owner, Wide(text).c_str(), Wide(box.caption).c_str(), type);
    // MessageBoxW returns 0 on failure. The result is then whatever the request's type gives for
    // Escape.
    return result != 0 ? result : MessageBoxEscapeResult(box.type);
}

std::optional<std::string> Win32Desktop::openFileDialog(const OpenFileRequest& request) {
    // "Name\0pattern\0\0"
    std::wstring filter = Wide(request.filterName);
    // The filter needs a double zero at its end: two pushed zeros, plus the one c_str adds.
    filter.push_back(L'\0');
    filter += Wide(request.filterPattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    std::wstring extension = Wide(request.defaultExtension);
    // The default extension is given without its dot: ".txt" becomes "txt".
    if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
    std::wstring directory = Wide(CurrentDirectory());
    std::vector<wchar_t> path(kPathChars, L'\0');
    std::wstring initial = Wide(request.initialFileName);
    // The buffer both carries the initial name and receives the chosen path. The name is cut at
    // kPathChars - 1 characters so a terminating zero always remains.
    std::copy_n(initial.begin(), std::min(initial.size(), kPathChars - 1), path.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner =
        request.owner ? state_->renderer.existingHwnd(*request.owner->topLevel()) : nullptr;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    // Empty strings are passed as null, so the dialog uses its own defaults.
    dialog.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The request's flags are the system's own; the real dialog checks the name.
    dialog.Flags = request.flags | OFN_EXPLORER | OFN_HIDEREADONLY;
    // Cancel and failure both give nullopt.
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    return Narrow(path.data());
}

bool Win32Desktop::trayIcon(TrayOperation operation, const TrayIconData& icon) {
    // Every operation other than Add removes the icon.
    return operation == TrayOperation::Add ? state_->tray.add(icon) : state_->tray.remove(icon);
}

bool Win32Desktop::trayNotice(const TrayIconData& icon, std::string_view title,
                              std::string_view text) {
    return state_->tray.notify(icon, title, text);
}

void Win32Desktop::beep(uint32_t type) { MessageBeep(type); }

}  // namespace platform
