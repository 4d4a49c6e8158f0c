// ResetProcessState() puts every process-wide record back to its start.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ProcessResets.h"
#include "core/ProcessState.h"
#include "machine/DriverFile.h"
#include "machine/PhysicalMemory.h"
#include "machine/RequestLog.h"
#include "net/Internet.h"
#include "os/Device.h"
#include "os/Services.h"
#include "os/System.h"
#include "res/Resources.h"
#include "tests/support/TestMachine.h"
#include "window/Desktop.h"
#include "window/Dialog.h"
#include "window/MessageBox.h"
#include "window/MessageQueue.h"
#include "window/Window.h"

namespace tarvik::testing {
namespace {

// Counts runs of a reset registered through base::RegisterProcessReset, standing for a layer's own
// reset.
int registeredResetRuns = 0;
// The registration runs during static initialization, before any test.
const bool kCountingResetRegistered = base::RegisterProcessReset([] { ++registeredResetRuns; });

// A top-level window that exists from construction to destruction.
class PlainWindow : public platform::Window {
  public:
    explicit PlainWindow(const char* text) {
        CreateParams params;
        params.text = text;
        createWindow(params);
    }
};

class ProcessReset : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body when the machine is not ready.
        ASSERT_TRUE(machine_.ready());
        RegisterTarvikResources();
    }

    TestMachine machine_;
};

TEST_F(ProcessReset, EveryRecordAndSingletonIsEmptyAfterwards) {
    ASSERT_TRUE(kCountingResetRegistered);
    // A window that stays alive through the reset, and one that is gone before it.
    PlainWindow live("live");
    ASSERT_TRUE(live.exists());

    // One piece of state in each layer is set from here on, so each check after ResetProcessState
    // can see it back at its start value.
    process.options.unattended = 1;
    process.areaMask = 0x47;
    process.romDataRead = 1;
    ASSERT_TRUE(process.romCopy.allocate(16));
    ASSERT_TRUE(platform::PostWindowMessage(&live, platform::kWM_USER + 1));
    ASSERT_EQ(platform::SetTimer(&live, 7, 1000), 7u);
    platform::MessageBeep(0);
    platform::SetMainWindow(&live);
    // TKVXD.VXD gets the bytes DriverFileContent returns for that name before the device of the
    // same name is opened below.
    machine_.writeFile("TKVXD.VXD", [] {
        std::vector<uint8_t> bytes = machine::DriverFileContent("TKVXD.VXD");
        return std::string(bytes.begin(), bytes.end());
    }());
    // The service manager is opened before the machine key switches "os" to "win98".
    const platform::ScHandle manager = platform::OpenSCManagerA(0);  // NT systems only
    ASSERT_NE(manager, platform::ScHandle{});
    machine_.setMachineKey("os", "win98");
    const platform::Handle device = platform::CreateFileA(
        "\\\\.\\TKVXD.VXD", 0, 0, platform::kCREATE_NEW, platform::kFILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(device, platform::kINVALID_HANDLE_VALUE);
    platform::InternetLimits limits;
    limits.connectTimeoutMs = 5;
    platform::SetInternetLimits(limits);
    const uint8_t block[4] = {1, 2, 3, 4};
    machine::RecordRequest(0x222000, block, sizeof block, block, sizeof block, true);
    machine::PhysicalMemory::instance().show(std::vector<uint8_t>(0x10000, 0xFF));
    ASSERT_EQ(machine::PhysicalMemory::instance().romSize(), 0x10000u);
    // Read right before the reset, so the count must rise by exactly one.
    const int runsBefore = registeredResetRuns;

    ResetProcessState();

    EXPECT_EQ(process.options.unattended, 0);
    EXPECT_EQ(process.areaMask, 0u);
    EXPECT_EQ(process.romDataRead, 0);
    EXPECT_FALSE(process.romCopy.exists());
    EXPECT_EQ(platform::PendingMessageCount(), 0u) << "the posted message";
    EXPECT_FALSE(platform::HasTimer(&live, 7));
    EXPECT_EQ(platform::BeepCount(), 0u);
    EXPECT_NE(&platform::CurrentDesktop(), &machine_.desktop()) << "the desktop is uninstalled";
    // CloseHandle and CloseServiceHandle report false here because the reset has already closed
    // these handles.
    EXPECT_FALSE(platform::CloseHandle(device)) << "the device handle is closed";
    EXPECT_FALSE(platform::CloseServiceHandle(manager)) << "the service manager handle is gone";
    EXPECT_EQ(platform::CurrentInternetLimits().connectTimeoutMs,
              platform::InternetLimits{}.connectTimeoutMs);
    EXPECT_TRUE(machine::LoggedRequests().empty());
    EXPECT_EQ(machine::PhysicalMemory::instance().romSize(), 0u);
    EXPECT_EQ(registeredResetRuns, runsBefore + 1) << "a layer's own reset runs";
    // A window its owner keeps alive stays registered, and so does the main window.
    EXPECT_EQ(platform::FindWindowByHandle(live.handle()), &live);
    EXPECT_EQ(platform::GetMainWindow(), &live);
}

TEST_F(ProcessReset, WindowRegistryStartsOverOnceNoWindowExists) {
    platform::WindowHandle first = 0;
    {
        PlainWindow window("first");
        first = window.handle();
        // The main window now points at a window that is destroyed at the end of this block.
        platform::SetMainWindow(&window);
    }
    platform::Window unregistered;  // never created: only the registry points at it
    platform::SetMainWindow(&unregistered);
    {
        PlainWindow window("second");
        EXPECT_NE(window.handle(), first) << "without a reset handles are not used again";
    }

    ResetProcessState();

    // With no window alive, the reset clears the main window and focus and restarts handle
    // numbering, so the next window gets first's handle.
    EXPECT_EQ(platform::GetMainWindow(), nullptr);
    EXPECT_EQ(platform::GetFocus(), nullptr);
    PlainWindow again("again");
    EXPECT_EQ(again.handle(), first) << "the handles start over";
}

// "Program Successfully", reset while it runs modally: the reset ends it with
// cancel and the stack forgets it.
TEST_F(ProcessReset, ModalDialogStackIsEmptyAfterwards) {
    platform::Dialog dialog(140);
    bool innermostBefore = false;
    bool innermostAfter = true;
    // The callback runs while doModal's loop below is active, which is why the dialog is innermost
    // before the reset.
    machine_.desktop().run([&] {
        innermostBefore = platform::InnermostModalDialog() == &dialog;
        ResetProcessState();
        innermostAfter = platform::InnermostModalDialog() != nullptr;
    });
    // The reset ends the modal loop with kIDCANCEL.
    EXPECT_EQ(dialog.doModal(), platform::kIDCANCEL);
    EXPECT_TRUE(innermostBefore);
    EXPECT_FALSE(innermostAfter);
}

}  // namespace
}  // namespace tarvik::testing
