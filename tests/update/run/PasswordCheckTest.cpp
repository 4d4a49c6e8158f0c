/*
 * Checks CheckSetupPassword on every route. Each case sets the machine's setup password and the
 * checkPassword option, opens the flash driver, and scripts typing into edit 1009 of dialog 150
 * followed by an OK or Cancel click. It then checks the result, the dialog and boxes shown, the
 * kPasswordRefused bit and whether the channel stays open. On every path the typed keys must be
 * wiped from the entry, the dialog's edit and the control text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "os/Device.h"
#include "tests/update/run/RunPage.h"
#include "update/PasswordCheck.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::kRoutes;
using testing::RouteCase;
using testing::RunPage;

// RemovePasswordThenCancel clears the machine's password while the dialog is up, then cancels.
enum class Leave { Ok, Cancel, RemovePasswordThenCancel };

struct Case {
    const char* name;
    int32_t checkPassword;
    const char* setupPassword;
    const char* typed;
    Leave leave;
    bool dialog;
    bool passes;
};

// Cancelling fails even with the right password typed, yet passes once the password is gone.
// Capitals typed still match ab12, and no dialog shows when the check is off or no password is
// set.
const Case kCases[] = {
    {"check off", 0, "ab12", "", Leave::Ok, false, true},
    {"no password set", 1, "", "", Leave::Ok, false, true},
    {"accepted", 1, "ab12", "ab12", Leave::Ok, true, true},
    {"accepted typed with capitals", 1, "ab12", "AB12", Leave::Ok, true, true},
    {"refused", 1, "ab12", "abc", Leave::Ok, true, false},
    {"cancelled: the BIOS refuses no keys", 1, "ab12", "ab12", Leave::Cancel, true, false},
    {"password gone when asked again", 1, "ab12", "x", Leave::RemovePasswordThenCancel, true, true},
};

class PasswordCheck : public ::testing::TestWithParam<RouteCase> {};

TEST_P(PasswordCheck, Outcomes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        run.machine().setMachineKey("setup_password", c.setupPassword);
        process.options.checkPassword = c.checkPassword;
        ASSERT_TRUE(OpenFlashDriver());

        // Stays -1 when the dialog never shows, which is why it is compared only when dialog is
        // true.
        int32_t keysTyped = -1;
        if (!std::string(c.typed).empty()) run.desktop().typeText(150, 1009, c.typed);
        // The action reads the edit's key count while the dialog is up, before the dialog is left
        // and its keys are wiped.
        run.desktop().run([&] { keysTyped = run.passwordDialog.passwordEdit().keyCount; });
        if (c.leave == Leave::Ok) {
            run.desktop().click(150, platform::IDC_OK);
        } else {
            if (c.leave == Leave::RemovePasswordThenCancel) {
                run.desktop().run([&] { run.machine().setMachineKey("setup_password", ""); });
            }
            run.desktop().click(150, platform::IDC_CANCEL);
        }

        PasswordEntry typed;
        EXPECT_EQ(CheckSetupPassword(typed), c.passes);
        EXPECT_EQ(run.shownTemplates(), c.dialog ? std::vector<int>{150} : std::vector<int>{});
        if (c.dialog) {
            EXPECT_EQ(keysTyped, static_cast<int32_t>(std::string(c.typed).size()));
        }
        if (c.passes) {
            EXPECT_TRUE(run.desktop().boxes().empty());
            EXPECT_EQ(process.statusWord & kPasswordRefused, 0u);
            EXPECT_NE(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE)
                << "the channel stays open";
        } else {
            // A refusal shows an OK box with no owner, sets kPasswordRefused and closes the
            // channel.
            ASSERT_FALSE(run.desktop().boxes().empty());
            const auto& box = run.desktop().boxes().back();
            EXPECT_EQ(box.text, "Password Check Error !");
            EXPECT_EQ(box.caption, "Check Password");
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.type, static_cast<unsigned>(platform::kMB_OK));
            EXPECT_NE(process.statusWord & kPasswordRefused, 0u);
            EXPECT_EQ(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
        }
        // The typed keys are gone on every path.
        EXPECT_EQ(typed.keyCount, 0);
        for (uint8_t code : typed.scanCodes) EXPECT_EQ(code, 0);
        EXPECT_EQ(run.passwordDialog.passwordEdit().keyCount, 0);
        for (uint8_t code : run.passwordDialog.passwordEdit().scanCodes) EXPECT_EQ(code, 0);
        // edit(1009) can be null, so a missing control counts as empty text.
        EXPECT_EQ(
            run.passwordDialog.edit(1009) ? run.passwordDialog.edit(1009)->text() : std::string(),
            "");
        EXPECT_TRUE(run.desktop().dryCancels().empty());
        CloseFlashDriver();
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, PasswordCheck, ::testing::ValuesIn(kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
