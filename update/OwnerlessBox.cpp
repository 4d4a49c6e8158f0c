#include "update/OwnerlessBox.h"

#include "core/BoxKinds.h"
#include "window/MessageBox.h"

namespace tarvik {

// Core's kinds and answers are the window system's values, handed through as they are.
static_assert(kBoxOk == platform::kMB_OK && kBoxOkCancel == platform::kMB_OKCANCEL &&
              kBoxYesNo == platform::kMB_YESNO &&
              kBoxExclamation == platform::kMB_ICONEXCLAMATION &&
              kBoxSecondIsDefault == platform::kMB_DEFBUTTON2);
static_assert(kAnswerOk == platform::kIDOK && kAnswerCancel == platform::kIDCANCEL &&
              kAnswerYes == platform::kIDYES && kAnswerNo == platform::kIDNO);

int ShowOwnerlessBox(std::string_view text, const char* caption, unsigned type,
                     std::string_view note) {
    return platform::ShowMessageBox(nullptr, text, caption, type, note);
}

}  // namespace tarvik
