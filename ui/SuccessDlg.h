#pragma once
// "Program Successfully": offers to restart the machine after an update. It has
// no close box; "Yes" asks for the restart, "No" and Escape only close it.

#include "window/Dialog.h"

namespace tarvik {

class CSuccessDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 140;
    enum ControlId : int { kYesButton = 1012, kNoButton = 1013 };

    CSuccessDlg() : Dialog(kTemplateId) {}

  protected:
    void onCommand(int id, int notifyCode) override;
};

// Builds one CSuccessDlg and runs it modally (the programming run's runner).
void RunSuccessDialog();

}  // namespace tarvik
