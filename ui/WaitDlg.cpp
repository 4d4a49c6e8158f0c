#include "ui/WaitDlg.h"

#include "ui/ProgressDlg.h"

namespace tarvik {

CWaitDlg::~CWaitDlg() { WithdrawProgressWindow(*this); }

bool CWaitDlg::onInitDialog() {
    Dialog::onInitDialog();
    PublishProgressWindow(*this, nullptr);
    return true;
}

void CWaitDlg::onDestroy() { WithdrawProgressWindow(*this); }

}  // namespace tarvik
