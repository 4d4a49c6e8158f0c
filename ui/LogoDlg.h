#pragma once
// The logo window shown at start: one picture filling a window without caption.

#include "window/Dialog.h"

namespace tarvik {

class CLogoDlg : public platform::Dialog {
  public:
    static constexpr int kTemplateId = 143;
    static constexpr int kLogoBitmap = 146;

    CLogoDlg() : Dialog(kTemplateId) {}
};

}  // namespace tarvik
