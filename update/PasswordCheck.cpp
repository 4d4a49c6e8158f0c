#include "update/PasswordCheck.h"

#include <algorithm>
#include <cstdint>

#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "flash/BiosServices.h"
#include "flash/FlashChannel.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

// Mode of SetChkSetupPasswd that checks the keys against the setup password.
constexpr int kCheckPasswordMode = 3;

bool SetupPasswordIsSet() {
    uint8_t status = 0;
    return AskSetupPasswd(status);
}

bool BiosAcceptsTypedKeys(const PasswordEntry& entry) {
    const int count = std::clamp<int32_t>(entry.keyCount, 0, kPasswordKeys);
    uint8_t status = 0;
    return SetChkSetupPasswd(kCheckPasswordMode, entry.scanCodes, count, status);
}

void WipeTypedKeys(GeneralPage& page, PasswordEntry& typed) {
    typed = PasswordEntry{};
    page.wipePasswordKeys();
}

}  // namespace

bool CheckSetupPassword(PasswordEntry& typed) {
    if (process.options.checkPassword == 0) return true;
    if (!SetupPasswordIsSet()) return true;
    GeneralPage& page = BoundGeneralPage();
    typed = PasswordEntry{};  // a cancelled dialog hands over no keys
    page.askPassword(typed);
    const bool accepted = !SetupPasswordIsSet() || BiosAcceptsTypedKeys(typed);
    WipeTypedKeys(page, typed);
    if (accepted) return true;
    // The dialog runs once a start: no try is left. No window is there to own the box.
    platform::ShowMessageBox(
        nullptr, "Password Check Error !", "Check Password", platform::kMB_OK,
        CauseAsStatus(page,
                      "The BIOS setup password was not given or was refused, and no try is "
                      "left. Start Tarvik again and type this notebook's BIOS setup "
                      "password."));
    process.statusWord |= kPasswordRefused;
    CloseFlashDriver();
    return false;
}

}  // namespace tarvik
