#pragma once
// "Find New BIOS": asks whether to program a newer BIOS found on the service
// site. It stays above every window that is not topmost itself, and appears
// without taking the keyboard from the program the user is working in: keys
// typed there cannot answer it.

#include "window/Dialog.h"

namespace tarvik {

class CFindNewBiosDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 152;

    CFindNewBiosDlg() : Dialog(kTemplateId) {}

  protected:
    bool onInitDialog() override;
    int modalShowCommand() const override { return platform::kSW_SHOWNA; }
};

}  // namespace tarvik
