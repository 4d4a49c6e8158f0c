#pragma once
// "About Tarvik": the program icon, its version and an OK button.

#include "window/Dialog.h"

namespace tarvik {

class CAboutDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 100;

    CAboutDlg() : Dialog(kTemplateId) {}
};

}  // namespace tarvik
