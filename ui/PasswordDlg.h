#pragma once
// "Password Check": asks for the BIOS setup password at start-up. OK copies the
// scan codes of the typed keys into the caller's entry; Cancel leaves it.

#include "core/PasswordEntry.h"
#include "ui/PasswordEdit.h"
#include "window/Dialog.h"

namespace tarvik {

class CPasswordDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 150;
    static constexpr int kPasswordField = 1009;

    CPasswordDlg();
    ~CPasswordDlg() override;

    // Runs the dialog modally for the setup password check: OK copies the typed
    // scan codes into entry, Cancel leaves it. Returns the button that ended it.
    int runModal(PasswordEntry& entry);
    // Overwrites every copy of the typed keys that the dialog still holds.
    void wipeTypedKeys() { passwordEdit_.wipe(); }

    const CPasswordEdit& passwordEdit() const { return passwordEdit_; }

  protected:
    // Binds the password field to control 1009.
    bool onInitDialog() override;
    void onOK() override;

  private:
    CPasswordEdit passwordEdit_;
    // The entry OK fills; set only while runModal runs.
    PasswordEntry* entry_ = nullptr;
};

}  // namespace tarvik
