/*
 * Runs the main window. Start-up shows the logo, adds the About item, sets the icons, builds the
 * property sheet and lists the ROM's BIOS, and an FTP option posts a click on OK. The first paint
 * starts the automatic update, guarded by runInProgress_ through FlagScope, and cancels the dialog
 * when it ends. OK hands the window to the online watch, which drives it back through the
 * WatchHost methods: show, hide, timers, the find-new-BIOS question and its own programming run.
 * Custom messages route progress steps, tray notices and transfer completion, which another thread
 * posts by window handle.
 */
#include "ui/MainWindow.h"

#include "base/Clock.h"
#include "core/ProcessState.h"
#include "core/UsageText.h"
#include "image/LoadBiosImage.h"
#include "ui/AboutDlg.h"
#include "ui/LogoDlg.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"
#include "update/StartupRun.h"
#include "watch/TrayIcon.h"
#include "window/Controls.h"
#include "window/Input.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/Resources.h"

namespace tarvik {

namespace {

// Sets a flag for the life of the object and clears it afterwards.
class FlagScope {
  public:
    // The flag is held by reference and must outlive the scope; clearing it in the destructor also
    // covers an exception leaving the guarded run.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

// Members are built in declaration order, so the sheet and the find-new-BIOS dialog exist before
// the watch is given this window as host.
CTarvikDlg::CTarvikDlg() : Dialog(kTemplateId), watch_(*this) {}

// The main-window pointer is cleared only while it still names this object, so a window registered
// later is left alone.
CTarvikDlg::~CTarvikDlg() {
    destroyWindow();
    if (platform::GetMainWindow() == this) platform::SetMainWindow(nullptr);
}

int CTarvikDlg::runModal() {
    platform::SetMainWindow(this);
    return doModal();
}

void CTarvikDlg::doDataExchange(platform::DataExchange& dx) {
    // The check box 1004 is tied to launchAtStartup_, which starts at 1; updateData(true) in
    // onOkAction reads it back.
    dx.check(kLaunchAtStartup, launchAtStartup_);
}

// --- initialisation -------------------------------------------------------------------

bool CTarvikDlg::onInitDialog() {
    // The logo runs before the base initialisation, so it holds this thread for kLogoMilliseconds
    // before any setup.
    if (process.options.showLogo) showLogo();
    Dialog::onInitDialog();
    setText(kMainWindowCaption);
    // Only a window with a system menu gets the About item, which onSysCommand answers.
    if (hasSystemMenu()) addAboutItem();
    setIcon(icon_, true);
    setIcon(icon_, false);
    createSheet();
    ShowRomInfo();
    if (process.options.ftpFileGiven || process.options.ftpServerGiven) {
        // Handled as a click on OK before the first paint: the window goes to
        // the notification area unpainted and the automatic run stays pending.
        if (platform::Control* ok = control(kOk)) platform::PostClick(*ok);
    }
    return true;
}

void CTarvikDlg::showLogo() {
    CLogoDlg logo;
    // If the logo window cannot be created, there is no logo and no delay.
    if (!logo.create(nullptr)) return;
    logo.showWindow(platform::kSW_SHOW);
    // Paints the logo at once, because no messages are handled during the sleep.
    platform::UpdateWindow(&logo);
    base::CurrentClock().sleepMs(kLogoMilliseconds);
    logo.destroy();
}

void CTarvikDlg::addAboutItem() {
    const std::string about = platform::LoadStringResource(kAboutString);
    // An empty or missing string resource adds neither the separator nor the item.
    if (about.empty()) return;
    appendSystemMenuSeparator();
    appendSystemMenuItem(about, kAboutCommand);
}

void CTarvikDlg::createSheet() {
    // Control 1000 only marks the sheet's place; without it the sheet gets a default rectangle.
    platform::Control* frame = control(kSheetFrame);
    const platform::Rect place = frame ? frame->rect() : platform::Rect{};
    sheet_.create(*this, place, platform::kWS_VISIBLE | platform::kWS_TABSTOP,
                  platform::kWS_EX_CONTROLPARENT);
}

// --- paint and the automatic run ----------------------------------------------------------

void CTarvikDlg::onPaint() {
    if (isIconic()) return;  // the renderer draws the program icon centred
    // A paint that arrives while a run is going does not start a second one.
    if (process.options.autoRunPending && !runInProgress_) runAutomaticUpdate();
}

void CTarvikDlg::runAutomaticUpdate() {
    {
        FlagScope running(runInProgress_);
        LoadBiosImage();
        // Cleared once the image is loaded, so later paints skip the run after the flag drops.
        process.options.autoRunPending = 0;
        OnProgramBios();
    }
    // Runs after the scope ends, so the window closes with no run marked in progress.
    onCancel();
}

// --- commands -------------------------------------------------------------------------------

void CTarvikDlg::onCommand(int id, int notifyCode) {
    switch (id) {
        case kOk:
            onOkAction();
            return;
        case kHelp:
            showHelp();
            return;
        case kExit:
            onCancel();
            return;
        case kIgnoredCommand:
            return;
        default:
            Dialog::onCommand(id, notifyCode);
            return;
    }
}

void CTarvikDlg::onOkAction() {
    // Each OK press enters the tray, then the box decides whether the start-up run is registered
    // or removed.
    watch_.enterTray();
    updateData(true);
    if (launchAtStartup_) {
        registerStartupRun();
    } else {
        unregisterStartupRun();
    }
}

void CTarvikDlg::showHelp() {
    platform::ShowMessageBox(this, UsageText(), nullptr,
                             platform::kMB_OK | platform::kMB_ICONINFORMATION);
}

bool CTarvikDlg::onSysCommand(uint32_t command) {
    // The low four bits are masked off before the comparison; any other system command returns
    // false for default handling.
    if ((command & 0xFFF0u) != kAboutCommand) return false;
    CAboutDlg about;
    about.doModal();
    return true;
}

void CTarvikDlg::onTimer(unsigned id) { watch_.onTimer(id); }

bool CTarvikDlg::onMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam,
                           platform::LRESULT& result) {
    switch (message) {
        case ProgressStepMessage:
            OnProgressStep();  // moves the bar and repaints it and this window
            result = 0;
            return true;
        // Each custom message is consumed with result 0; unknown messages return false and go to
        // the base.
        case TrayNotifyMessage:
            watch_.onTrayNotify(wParam, lParam);
            result = 0;
            return true;
        case PollTransferDoneMessage:
            watch_.onTransferDone();
            result = 0;
            return true;
        case platform::kWM_QUERYDRAGICON:
            result = icon_;
            return true;
        default:
            return false;
    }
}

// --- the watch's view of the window ---------------------------------------------------------

void CTarvikDlg::showMainWindow() { showWindow(platform::kSW_SHOWNORMAL); }

void CTarvikDlg::hideMainWindow() { showWindow(platform::kSW_HIDE); }

// Only OK counts as yes; Cancel or closing the dialog gives false.
bool CTarvikDlg::runFindNewBiosDialog() { return findNewBios_.doModal() == platform::kIDOK; }

// Posted, not sent, so the close happens after the caller returns to the message loop.
void CTarvikDlg::postCloseRequest() { platform::PostWindowMessage(this, platform::kWM_CLOSE); }

void CTarvikDlg::startProgramRun() {
    // The watch's own update replaces the pending automatic run, so the window
    // stays open afterwards and its commands can be used.
    process.options.autoRunPending = 0;
    // The pending flag is cleared even when a running update makes this call a no-op.
    if (runInProgress_) return;
    FlagScope running(runInProgress_);
    OnProgramBios();
}

uint32_t CTarvikDlg::setTimer(uint32_t timerId, uint32_t periodMs) {
    return platform::SetTimer(this, timerId, periodMs);
}

void CTarvikDlg::killTimer(uint32_t timerId) { platform::KillTimer(this, timerId); }

std::function<void()> CTarvikDlg::transferDoneNotice() {
    // By handle: the transfer's thread never touches the window object.
    const platform::WindowHandle window = handle();
    // Posting moves the notice onto this window's thread, where onMessage passes it to the watch.
    return [window] { platform::PostWindowMessage(window, PollTransferDoneMessage); };
}

}  // namespace tarvik
