#pragma once
// The "Programming" window with a progress bar (NT route): created hidden with
// the General page, shown by the programming run. The progress window of the
// running system is this one, or CWaitDlg on the 9x route.

#include "window/Controls.h"
#include "window/Dialog.h"

namespace tarvik {

class CProgressDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 138;
    static constexpr int kProgressBarId = 1015;

    CProgressDlg() : Dialog(kTemplateId) {}
    ~CProgressDlg() override;

    // The bar once the window exists, else null.
    platform::ProgressBar* bar() const { return bar_; }

  protected:
    // Binds the bar and gives it the range 0..80000 (its step stays 10).
    bool onInitDialog() override;
    void onDestroy() override;

  private:
    platform::ProgressBar* bar_ = nullptr;
};

}  // namespace tarvik
