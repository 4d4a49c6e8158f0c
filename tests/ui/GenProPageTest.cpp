// The start-up work of the General page and the start routine with the real
// main window: failures keep the window from being shown; the teardown removes
// the driver service unless another instance runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ProgramFixture.h"
#include "app/StartRoutine.h"
#include "flash/FlashService.h"
#include "os/NamedMutex.h"
#include "os/Services.h"
#include "ui/MainWindow.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

class StartupWork : public ProgramFixture {
  protected:
    // Deletes the driver file from the work directory. The result of std::remove is not checked.
    void RemoveDriverFile() { std::remove((machine_.workDir() + "/flash.sys").c_str()); }

    // Runs the start routine with an empty string argument and a factory that builds the real main
    // window.
    int RunProgram() {
        return RunStartRoutine(
            "", [] { return std::unique_ptr<MainWindow>(std::make_unique<CTarvikDlg>()); });
    }

    // The main window counts as shown if any window shown on the scripted desktop has its template
    // id.
    bool MainWindowShown() {
        const auto shown = Desktop().shownWindows();
        return std::any_of(shown.begin(), shown.end(),
                           [](const auto& w) { return w.templateId == CTarvikDlg::kTemplateId; });
    }
};

// The two operating systems take different routes; each one creates a different progress template,
// 138 or 153.
TEST_F(StartupWork, SuccessfulStartCreatesTheHiddenProgressWindowOfTheRoute) {
    struct Case {
        const char* os;
        int progressTemplate;
    };
    for (const Case& c : {Case{"win2000", 138}, Case{"win98", 153}}) {
        SCOPED_TRACE(c.os);
        machine_.setMachineKey("os", c.os);
        process.statusWord = 0xFF;  // cleared by the construction
        // Constructing the page runs the start-up work on its own, without any main window.
        CGenProPage page;
        EXPECT_EQ(process.startupStatus(), 0u);
        ASSERT_NE(page.windows().progressWindow(), nullptr);
        auto* progress = dynamic_cast<platform::Dialog*>(page.windows().progressWindow());
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->templateId(), c.progressTemplate);
        EXPECT_TRUE(progress->exists());
        EXPECT_FALSE(progress->isVisible());
        // The progress window has no owner, is created and stays hidden.
        EXPECT_EQ(progress->owner(), nullptr);
        EXPECT_EQ(process.romImage.length, 0x80000u);
        EXPECT_TRUE(process.romCopy.exists());
        // The page registers its window set with the process, and that set records the page's
        // file-name dialog.
        EXPECT_EQ(process.generalPage, &page.windows());
        EXPECT_EQ(page.windows().fileNameDialog, &page.fileNameDialog());
    }
}

// The inner block ends the page's life before the checks, so its destructor has done the teardown.
TEST_F(StartupWork, TeardownReleasesBuffersAndRemovesTheService) {
    {
        CGenProPage page;
        ASSERT_EQ(process.startupStatus(), 0u);
        EXPECT_TRUE(platform::IsServiceRunning("flash"));
        // This buffer is allocated after construction; the checks below show that teardown
        // releases it as well.
        ASSERT_TRUE(process.imageBuffer.allocate(16));
    }
    EXPECT_FALSE(process.imageBuffer.exists());
    EXPECT_FALSE(process.romCopy.exists());
    EXPECT_FALSE(platform::IsServiceRunning("flash"));
    // ServiceExists is expected to return -1 once the service has been removed.
    EXPECT_EQ(ServiceExists("flash"), -1);
    EXPECT_EQ(process.generalPage, nullptr);
}

TEST_F(StartupWork, SecondInstanceLeavesTheServiceAlone) {
    {
        CGenProPage first;  // installs and starts the service, as the first instance did
        // The flag is set before the page is destroyed, so the destructor sees a second instance
        // and leaves the service alone.
        process.alreadyRunning = 1;
    }
    EXPECT_TRUE(platform::IsServiceRunning("flash"));
    // The flag is cleared and the service removed by hand, so the next test starts without the
    // service.
    process.alreadyRunning = 0;
    RemoveFlashService();
}

// machineKey may be null, meaning no machine setting is changed. bit is the expected start-up
// status, and box and caption are the exact text of the one message box expected.
struct FailureCase {
    const char* name;
    const char* machineKey;
    const char* machineValue;
    bool removeDriver;
    uint32_t bit;
    const char* box;
    const char* caption;
};

class StartupFailure : public StartupWork, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailure, ShowsItsBoxAndNoWindow) {
    const FailureCase& c = GetParam();
    if (c.removeDriver) RemoveDriverFile();
    if (c.machineKey) machine_.setMachineKey(c.machineKey, c.machineValue);
    // The setting file turns on the password check. A wrong password is then scripted into control
    // 1009 of the "Password Check" dialog and confirmed with OK.
    if (c.bit == kPasswordRefused) {
        machine_.writeFile("setting.txt", "#CHECKPASSWORD=1#");
        Desktop().typeText("Password Check", 1009, "wrong");
        Desktop().command("Password Check", platform::kIDOK);
    }
    // The start routine returns 1 on each failure path.
    EXPECT_EQ(RunProgram(), 1) << "nothing was changed";
    EXPECT_EQ(process.startupStatus(), c.bit);
    // Exactly one box with the expected text must appear, and it must have no owner.
    int boxes = 0;
    for (const auto& box : Desktop().boxes()) {
        if (box.text != c.box) continue;
        ++boxes;
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.owner, nullptr);
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(MainWindowShown());
    // The ROM is compared with its contents before the run, so a failure must leave the ROM
    // unchanged.
    EXPECT_EQ(Rom(), romBefore_);
    EXPECT_FALSE(platform::IsServiceRunning("flash"));
}

// Each parameter's name field becomes the name of its test case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailure,
    ::testing::Values(FailureCase{"DriverMissing", nullptr, nullptr, true, kDriverOpenFailed,
                                  "Device Driver Open Fail !", "Open Driver"},
                      FailureCase{"RomInfo", "fail", "rom_info", false, kRomInfoFailed,
                                  "Get ROM Info Fail !", "Open Driver"},
                      FailureCase{"PasswordRefused", "setup_password", "abc", false,
                                  kPasswordRefused, "Password Check Error !", "Check Password"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(StartupWork, PasswordRefusedCreatesNoProgressWindow) {
    machine_.setMachineKey("setup_password", "abc");
    // Here the password check is turned on in the options directly, not through the setting file.
    process.options.checkPassword = 1;
    Desktop().typeText("Password Check", 1009, "xyz");
    Desktop().command("Password Check", platform::kIDOK);
    // When the password is refused, construction stops before creating any progress window or wait
    // dialog.
    CGenProPage page;
    EXPECT_EQ(process.startupStatus(), uint32_t{kPasswordRefused});
    EXPECT_EQ(page.windows().progressWindow(), nullptr);
    EXPECT_FALSE(page.progressDialog().exists());
    EXPECT_FALSE(page.waitDialog().exists());
}

TEST_F(StartupWork, PasswordAcceptedStartsTheWindow) {
    machine_.setMachineKey("setup_password", "abc");
    machine_.writeFile("setting.txt", "#CHECKPASSWORD=1#");
    Desktop().typeText("Password Check", 1009, "abc");
    Desktop().command("Password Check", platform::kIDOK);
    // The cancel answer means the run ends without programming, so the ROM stays as it was.
    Desktop().answerBox(platform::kIDCANCEL);  // the confirmation of the automatic run
    EXPECT_EQ(RunProgram(), 1) << "cancelled: nothing was changed";
    EXPECT_EQ(process.startupStatus(), 0u);
    EXPECT_TRUE(MainWindowShown());
    EXPECT_EQ(Rom(), romBefore_);
}

TEST_F(StartupWork, SecondInstanceBuildsButNeverShowsTheWindow) {
    // The test holds the named mutex itself and plays the first instance.
    platform::NamedMutex first;
    ASSERT_TRUE(first.create("Tarvik"));
    ASSERT_EQ(first.wait(1), platform::NamedMutex::Wait::Acquired);
    EXPECT_EQ(RunProgram(), 1) << "nothing was changed";
    EXPECT_EQ(process.alreadyRunning, 1);
    ASSERT_FALSE(Desktop().boxes().empty());
    EXPECT_EQ(Desktop().boxes()[0].text, "Tarvik have been running !");
    EXPECT_FALSE(MainWindowShown());
    // The start-up work ran (the ROM was read) and the service stays for the first instance.
    EXPECT_EQ(process.romImage.length, 0x80000u);
    EXPECT_TRUE(platform::IsServiceRunning("flash"));
    // Same cleanup as the other second-instance test.
    process.alreadyRunning = 0;
    RemoveFlashService();
}

TEST_F(StartupWork, WholeRunUpdatesTheRomAndEndsWithoutTheService) {
    // Confirming the run programs the new image. The start routine then returns 0 and removes the
    // service on the way out.
    Desktop().answerBox(platform::kIDOK);  // the confirmation
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(MainWindowShown());
    EXPECT_EQ(Rom(), newImage_);
    EXPECT_FALSE(platform::IsServiceRunning("flash"));
    EXPECT_EQ(ServiceExists("flash"), -1);
}

}  // namespace
}  // namespace tarvik::testing
