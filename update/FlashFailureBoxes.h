#pragma once
// The flash channel's failure reports as the user sees them: each one a box
// with no owner window and one OK button, in the order reported.

#include "flash/FlashReporter.h"

namespace tarvik {

class FlashFailureBoxes final : public FlashReporter {
  public:
    void reportFailure(const char* text, const char* caption) override;
};

// The one instance main() installs with SetFlashReporter.
FlashReporter& TheFlashFailureBoxes();

}  // namespace tarvik
