/*
 * The bar is held only between initialisation and destroy, so bar() is null outside the window's
 * life.
 */
#include "ui/ProgressDlg.h"

#include "update/ProgramRun.h"

namespace tarvik {

CProgressDlg::~CProgressDlg() { bar_ = nullptr; }

bool CProgressDlg::onInitDialog() {
    Dialog::onInitDialog();
    bar_ = progressBar(kProgressBarId);
    if (bar_) bar_->setRange32(0, progressRange);
    return true;
}

void CProgressDlg::onDestroy() { bar_ = nullptr; }

}  // namespace tarvik
