#pragma once
// A simulated notebook on one route with what a programming run meets on the
// real page: a main window that answers ProgressStepMessage, a General page
// window with its three lists, the file-name, password and progress dialogs
// bound together as the context's General page,
// and a desktop that also records the progress bar. Images are built with
// data areas at known places so that what the ROM holds afterwards can be
// predicted byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProgramOutcome.h"
#include "core/UpdateOptions.h"
#include "machine/images/ImageBuilder.h"
#include "tests/support/FlashTestMachine.h"
#include "tests/support/ScriptedDesktop.h"
#include "ui/FileNameDlg.h"
#include "ui/GeneralPageWindows.h"
#include "ui/PasswordDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/WaitDlg.h"
#include "window/Dialog.h"
#include "window/ListBox.h"

namespace tarvik::testing {

// Where the test images carry their data areas.
struct AreaPlace {
    uint32_t offset;
    uint32_t size;
};
inline constexpr AreaPlace kDmiPlace{0x30000, 0x200};
inline constexpr AreaPlace kBuCodePlace{0x31000, 0x100};
inline constexpr AreaPlace kPasswordPlace{0x3FFE0, 32};
inline constexpr AreaPlace kScPlace{0x3FF00, 16};
inline constexpr uint32_t kBootBlockBytes = 0x4000;  // the notebook's default
// The bytes of the program file that restore packages are made from.
inline constexpr char kStandInProgram[] = "the running program";

// The ROM and a newer image of the same notebook, both with an area table
// ("DMA!", "BUA!"), "A!PS" and "A!SC" areas of different contents.
imagebuilder::ImageSpec RomWithAreasSpec();
imagebuilder::ImageSpec ImageWithAreasSpec();

// The main window as far as the run needs it.
class TestMainWindow : public platform::Dialog {
  public:
    TestMainWindow() : Dialog(102) {}
    int progressSteps = 0;

  protected:
    bool onMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam,
                   platform::LRESULT& result) override;
};

// The scripted desktop, also recording every position of a progress bar with
// the clock's time, and when the progress window was shown and hidden.
class RecordingDesktop : public platform::ScriptedDesktop {
  public:
    struct BarChange {
        int32_t position;
        uint64_t timeMs;
    };
    void windowEvent(platform::Window& window, platform::WindowEvent event) override;

    // The page whose progress window's hiding is recorded.
    const GeneralPageWindows* page = nullptr;

    std::vector<BarChange> barChanges;
    std::vector<uint64_t> progressHiddenAtMs;
};

class RunPage {
  public:
    explicit RunPage(const RouteCase& route);
    ~RunPage();
    RunPage(const RunPage&) = delete;
    RunPage& operator=(const RunPage&) = delete;

    // Writes the ROM file and reads it as the page's construction does.
    bool installRom(const std::vector<uint8_t>& rom);
    // Loads the image through "LOAD BIOS BINARY FILE" and the file-name dialog.
    void loadImage(const std::vector<uint8_t>& image);
    // Runs OnProgramBios with the success dialog answered by "No" (or "Yes").
    ProgramOutcome programAnsweringSuccess(bool restart = false);

    std::vector<uint8_t> romFile() const { return notebook.romFile(); }
    std::vector<std::string> restartLog();
    std::vector<std::string> statusLines() const;
    // Templates of the dialogs shown, in order.
    std::vector<int> shownTemplates() const;

    RecordingDesktop& desktop() { return desktop_; }
    TestMachine& machine() { return notebook.machine(); }
    platform::ListBox& list(int controlId) { return *page.listBox(controlId); }

    // In order of construction: the notebook resets the process state, the
    // windows go before the desktop that shows them.
    FlashTestMachine notebook;
    RecordingDesktop desktop_;
    TestMainWindow mainWindow;
    platform::Dialog page{107};
    CProgressDlg progress;
    CWaitDlg wait;
    CFileNameDlg fileNameDialog;
    CPasswordDlg passwordDialog;
    // The General page the run reports to, made of the windows above.
    GeneralPageWindows windows;
};

// Runs on each route between the ROM and the newer image with data areas
// (RomWithAreasSpec, ImageWithAreasSpec), both built once a test.
class AreasRunTest : public ::testing::TestWithParam<RouteCase> {
  protected:
    static constexpr uint32_t kVerifyAll = kVerifySize | kVerifyModelId | kVerifyChecksum;

    void SetUp() override;
    // The ROM (the fixture's unless given) read, newImage loaded under
    // areaMask, and the desktop's records cleared.
    void prepare(RunPage& run, uint32_t areaMask, const std::vector<uint8_t>& newImage,
                 const std::vector<uint8_t>* romBytes = nullptr);

    std::vector<uint8_t> rom;
    std::vector<uint8_t> image;
};

}  // namespace tarvik::testing
