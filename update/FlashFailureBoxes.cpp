/*
 * Shows each failure the flash channel reports as an ownerless OK box, through one shared
 * reporter.
 */
#include "update/FlashFailureBoxes.h"

#include "window/MessageBox.h"

namespace tarvik {

void FlashFailureBoxes::reportFailure(const char* text, const char* caption) {
    platform::ShowMessageBox(nullptr, text, caption, platform::kMB_OK);
}

FlashReporter& TheFlashFailureBoxes() {
    static FlashFailureBoxes boxes;
    return boxes;
}

}  // namespace tarvik
