#include "app/ImageKeyNotice.h"

#include "core/ProcessState.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

void ReportMalformedImageKey() {
    if (!process.options.imageKeyGiven || process.options.imageKeyValid) return;
    platform::MessageBox(nullptr, kMalformedImageKeyText, kImageKeyCaption,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace tarvik
