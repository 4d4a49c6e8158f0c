#pragma once
// The program's only top-level window: the property sheet with the General and
// Advanced pages, and OK, Exit, Help and "Launch program at system startup".
// Its first paint runs the automatic update; its OK button sends the program to
// the notification area, where the online watch polls for a newer BIOS.

#include <cstdint>

#include "ui/FindNewBiosDlg.h"
#include "ui/MainWindowHost.h"
#include "ui/Sheet.h"
#include "watch/OnlineWatch.h"
#include "watch/WatchHost.h"
#include "window/Dialog.h"

namespace tarvik {

inline constexpr char kMainWindowCaption[] = " Tarvik V1.01.06 04/26/2001";

class CTarvikDlg : public platform::Dialog, public MainWindow, public WatchHost {
  public:
    static constexpr int kTemplateId = 102;

    enum ControlId : int {
        kSheetFrame = 1000,
        kLaunchAtStartup = 1004,
        kExit = 1008,
        kHelp = 1011,
        kOk = 1012,
    };
    static constexpr uint32_t kAboutCommand = 16;
    static constexpr int kAboutString = 101;
    static constexpr int kProgramIcon = 128;
    static constexpr int kIgnoredCommand = 32651;
    static constexpr uint32_t kLogoMilliseconds = 2000;

    // Builds the sheet with its pages (the start-up hardware work) and the
    // "Find New BIOS" question.
    CTarvikDlg();
    ~CTarvikDlg() override;

    // MainWindow: makes this the application's main window and runs it modally.
    int runModal() override;

    CSheet& sheet() { return sheet_; }
    OnlineWatch& watch() { return watch_; }
    int32_t launchAtStartup() const { return launchAtStartup_; }
    // True while the automatic run or an update of the watch is running.
    bool runInProgress() const { return runInProgress_; }

    // WatchHost.
    platform::Window* window() override { return this; }
    void showMainWindow() override;
    void hideMainWindow() override;
    bool runFindNewBiosDialog() override;
    void postCloseRequest() override;
    void startProgramRun() override;
    uint32_t setTimer(uint32_t timerId, uint32_t periodMs) override;
    void killTimer(uint32_t timerId) override;
    std::function<void()> transferDoneNotice() override;

  protected:
    void doDataExchange(platform::DataExchange& dx) override;
    bool onInitDialog() override;
    void onCommand(int id, int notifyCode) override;
    void onPaint() override;
    void onTimer(unsigned id) override;
    bool onSysCommand(uint32_t command) override;
    bool onMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam,
                   platform::LRESULT& result) override;

  private:
    void showLogo();
    void addAboutItem();
    void createSheet();
    void runAutomaticUpdate();
    void onOkAction();
    void showHelp();

    CSheet sheet_;
    CFindNewBiosDlg findNewBios_;
    int32_t launchAtStartup_ = 1;
    int icon_ = kProgramIcon;
    OnlineWatch watch_;
    bool runInProgress_ = false;
};

}  // namespace tarvik
