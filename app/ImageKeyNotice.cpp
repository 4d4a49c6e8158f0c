/*
 * Shows an ownerless warning box when the options ask for signed images but hold no key that
 * parsed.
 */
#include "app/ImageKeyNotice.h"

#include "core/ProcessState.h"
#include "window/MessageBox.h"

namespace tarvik {

void ReportMalformedImageKey() {
    if (!process.options.imageKeyGiven || process.options.imageKeyValid) return;
    platform::ShowMessageBox(nullptr, kMalformedImageKeyText, kImageKeyCaption,
                             platform::kMB_OK | platform::kMB_ICONEXCLAMATION);
}

}  // namespace tarvik
