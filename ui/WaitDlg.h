#pragma once
// The "Programming" window without a progress bar (9x route): created hidden
// with the General page, shown by the programming run.

#include "window/Dialog.h"

namespace tarvik {

class CWaitDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 153;

    CWaitDlg() : Dialog(kTemplateId) {}
    ~CWaitDlg() override;

  protected:
    bool onInitDialog() override;
    void onDestroy() override;
};

}  // namespace tarvik
