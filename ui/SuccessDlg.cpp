/*
 * Yes requests a restart and ends with OK whatever the restart does, while No and Escape end with
 * Cancel; RunSuccessDialog ignores which one.
 */
#include "ui/SuccessDlg.h"

#include "update/RestartSystem.h"
#include "window/MessageBox.h"

namespace tarvik {

void CSuccessDlg::onCommand(int id, int notifyCode) {
    switch (id) {
        case kYesButton:
            RestartSystem();  // a refused restart has told the user itself
            endDialog(platform::kIDOK);
            break;
        case kNoButton:
        case platform::IDC_CANCEL:
            endDialog(platform::kIDCANCEL);
            break;
        default:
            Dialog::onCommand(id, notifyCode);
            break;
    }
}

void RunSuccessDialog() {
    CSuccessDlg dialog;
    dialog.doModal();
}

}  // namespace tarvik
