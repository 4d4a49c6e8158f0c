/*
 * runModal points entry_ at the caller's entry only for the modal loop, and onOK copies the
 * field's count and scan codes into it before ending with OK.
 */
#include "ui/PasswordDlg.h"

#include <algorithm>
#include <iterator>

#include "window/MessageBox.h"

namespace tarvik {

namespace {

void CopyTypedKeys(const CPasswordEdit& field, PasswordEntry& entry) {
    // The count is clamped to 0..8 before it is stored, and all of the field's code bytes are
    // copied.
    entry.keyCount = std::clamp<int32_t>(field.keyCount, 0, CPasswordEdit::kMaxKeys);
    std::copy(std::begin(field.scanCodes), std::end(field.scanCodes), std::begin(entry.scanCodes));
}

}  // namespace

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

int CPasswordDlg::runModal(PasswordEntry& entry) {
    entry_ = &entry;
    const int button = doModal();
    entry_ = nullptr;
    return button;
}

void CPasswordDlg::onOK() {
    if (entry_ != nullptr) CopyTypedKeys(passwordEdit_, *entry_);
    endDialog(platform::kIDOK);
}

}  // namespace tarvik
