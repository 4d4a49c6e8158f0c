#pragma once
// The "Programming" window with a progress bar (NT route): created hidden with
// the General page, shown by the programming run. The progress window of the
// running system (this one, or CWaitDlg on the 9x route) publishes itself to
// the run through generalPage while its window exists.

#include "platform/window/Controls.h"
#include "platform/window/Dialog.h"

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

// Makes the window (and its bar, null for none) the programming run's progress
// window, together with the runner of the success dialog.
void PublishProgressWindow(platform::Dialog& window, platform::ProgressBar* bar);
// Withdraws those links if they are the window's.
void WithdrawProgressWindow(const platform::Dialog& window);

}  // namespace tarvik
