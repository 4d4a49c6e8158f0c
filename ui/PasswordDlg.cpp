#include "ui/PasswordDlg.h"

#include <algorithm>
#include <iterator>

#include "core/ProcessState.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

CPasswordDlg::CPasswordDlg() : Dialog(kTemplateId) {}

CPasswordDlg::~CPasswordDlg() {
    // The controls outlive this class's part; they must not call into the field.
    passwordEdit_.wipe();
    passwordEdit_.bind(nullptr);
}

bool CPasswordDlg::onInitDialog() {
    Dialog::onInitDialog();
    passwordEdit_.bind(edit(kPasswordField));
    return true;
}

void CPasswordDlg::onOK() {
    PasswordEntry& entry = process.passwordEntry;
    entry.keyCount = std::clamp<int32_t>(passwordEdit_.keyCount, 0, CPasswordEdit::kMaxKeys);
    std::copy(std::begin(passwordEdit_.scanCodes), std::end(passwordEdit_.scanCodes),
              std::begin(entry.scanCodes));
    endDialog(platform::kIDOK);
}

}  // namespace tarvik
