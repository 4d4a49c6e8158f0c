#include "ui/ProgressDlg.h"

#include "core/PageLinks.h"
#include "ui/SuccessDlg.h"
#include "update/ProgramRun.h"

namespace tarvik {

CProgressDlg::~CProgressDlg() {
    WithdrawProgressWindow(*this);
    bar_ = nullptr;
}

bool CProgressDlg::onInitDialog() {
    Dialog::onInitDialog();
    bar_ = progressBar(kProgressBarId);
    if (bar_) bar_->setRange32(0, progressRange);
    PublishProgressWindow(*this, bar_);
    return true;
}

void CProgressDlg::onDestroy() {
    WithdrawProgressWindow(*this);
    bar_ = nullptr;
}

void PublishProgressWindow(platform::Dialog& window, platform::ProgressBar* bar) {
    generalPage.progressWindow = &window;
    generalPage.progressBar = bar;
    generalPage.runSuccessDialog = &RunSuccessDialog;
}

void WithdrawProgressWindow(const platform::Dialog& window) {
    if (generalPage.progressWindow != &window) return;
    generalPage.progressWindow = nullptr;
    generalPage.progressBar = nullptr;
    generalPage.runSuccessDialog = nullptr;
}

}  // namespace tarvik
