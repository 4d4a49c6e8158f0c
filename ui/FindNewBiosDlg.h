#pragma once
// "Find New BIOS": asks whether to program a newer BIOS found on the service
// site. It stays above every window that is not topmost itself.

#include "window/Dialog.h"

namespace tarvik {

class CFindNewBiosDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 152;

    CFindNewBiosDlg() : Dialog(kTemplateId) {}

  protected:
    bool onInitDialog() override;
};

}  // namespace tarvik
