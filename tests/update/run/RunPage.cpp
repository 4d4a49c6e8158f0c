/*
 * Builds the test world that RunPage sets up: ROM and image specs with data areas at the places in
 * RunPage.h, a main window that passes each progress step on to OnProgressStep, and a desktop that
 * records every bar position and each time the progress window hides. The RunPage constructor
 * makes the simulated desktop current, binds the dialogs into the process's General page and
 * creates the windows, and the destructor undoes all of this. AreasRunTest builds its ROM and
 * image from these specs.
 */
#include "tests/update/run/RunPage.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/Clock.h"
#include "core/ProcessState.h"
#include "image/LoadBiosImage.h"
#include "res/Resources.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"
#include "window/Controls.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {

namespace {

// Both specs get the same area table and anchors but different fills, e.g. the ROM gets 0x51
// password bytes and 0x52 sc bytes, and the image gets 0xA7 and 0xA8, so a kept area can be told
// apart from a new one.
imagebuilder::ImageSpec WithAreas(imagebuilder::ImageSpec spec, uint8_t fill) {
    spec.areaTableOffset = 0x0100;
    spec.tableEntries = {{"DMA!", kDmiPlace.offset, kDmiPlace.size},
                         {"BUA!", kBuCodePlace.offset, kBuCodePlace.size}};
    // Both records start these areas with the same text, as the keeping asks.
    spec.smAnchors = {kDmiPlace.offset, kBuCodePlace.offset};
    spec.passwordAreas = {{kPasswordPlace.offset, static_cast<uint16_t>(kPasswordPlace.size),
                           std::vector<uint8_t>(8, fill)}};
    spec.scAreas = {{kScPlace.offset, static_cast<uint16_t>(kScPlace.size),
                     std::vector<uint8_t>(6, static_cast<uint8_t>(fill + 1))}};
    return spec;
}

}  // namespace

imagebuilder::ImageSpec RomWithAreasSpec() { return WithAreas(imagebuilder::DemoRomSpec(), 0x51); }
imagebuilder::ImageSpec ImageWithAreasSpec() {
    return WithAreas(imagebuilder::DemoImageSpec(), 0xA7);
}

bool TestMainWindow::onMessage(uint32_t message, platform::WPARAM, platform::LPARAM,
                               platform::LRESULT& result) {
    // Other messages are left unhandled.
    if (message != ProgressStepMessage) return false;
    ++progressSteps;
    OnProgressStep();
    result = 0;
    return true;
}

void RecordingDesktop::windowEvent(platform::Window& window, platform::WindowEvent event) {
    auto* bar = dynamic_cast<platform::ProgressBar*>(&window);
    // Each Changed event of any progress bar records its position with the clock's time, which
    // lets tests check both the steps and the one-second gaps.
    if (bar && event == platform::WindowEvent::Changed) {
        barChanges.push_back({bar->pos(), base::CurrentClock().nowMs()});
    }
    // A hide is recorded only when a page is bound and the window is that page's progress window.
    if (event == platform::WindowEvent::Hidden && page && &window == page->progressWindow()) {
        progressHiddenAtMs.push_back(base::CurrentClock().nowMs());
    }
    // The base desktop still handles the event, so its scripted behaviour and records stay the
    // same.
    ScriptedDesktop::windowEvent(window, event);
}

RunPage::RunPage(const RouteCase& route) : notebook(route) {
    // The running program, small enough for a restore package to carry a ROM.
    machine().writeFile(machine().programPath(), kStandInProgram);
    // The desktop and resources are installed before any window is created, so every window
    // created below is shown through the recording desktop.
    platform::SetDesktop(&desktop_);
    RegisterTarvikResources();
    windows.fileNameDialog = &fileNameDialog;
    windows.passwordDialog = &passwordDialog;
    windows.progressDialog = &progress;
    windows.waitDialog = &wait;
    process.generalPage = &windows;
    desktop_.page = &windows;
    EXPECT_TRUE(mainWindow.create(nullptr));
    platform::SetMainWindow(&mainWindow);
    EXPECT_TRUE(page.create(&mainWindow));
    windows.bindWindow(&page, {page.listBox(1002), page.listBox(1003), page.listBox(1006)});
    // Only one of the two dialogs is created, depending on the route; the destructor destroys
    // both.
    EXPECT_TRUE(route.nt ? progress.create(nullptr) : wait.create(nullptr));
}

RunPage::~RunPage() {
    progress.destroy();
    wait.destroy();
    page.destroy();
    mainWindow.destroy();
    windows.unbindWindow();
    // The process is detached only if it still points at this page.
    if (process.generalPage == &windows) process.generalPage = nullptr;
    platform::SetMainWindow(nullptr);
    // The notebook's own desktop is made current again for later code.
    platform::SetDesktop(&notebook.desktop());
    process.imageBuffer.release();
    process.romCopy.release();
}

bool RunPage::installRom(const std::vector<uint8_t>& rom) {
    notebook.writeRomFile(rom);
    // When the ROM cannot be read, no information is shown and the call fails.
    if (!ReadRom()) return false;
    ShowRomInfo();
    return true;
}

void RunPage::loadImage(const std::vector<uint8_t>& image) {
    machine().writeFile("new.bin", std::string(image.begin(), image.end()));
    // The file name and the OK click are set up before LoadBiosImage runs, so the dialog it opens
    // finds them.
    desktop_.setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField, "new.bin");
    desktop_.click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
    LoadBiosImage();
}

ProgramOutcome RunPage::programAnsweringSuccess(bool restart) {
    // The "Program Successfully" box is answered with control 1012 when restart is set and 1013
    // when it is not.
    desktop_.click("Program Successfully", restart ? 1012 : 1013);
    return OnProgramBios();
}

std::vector<std::string> RunPage::restartLog() {
    std::vector<std::string> lines;
    // A missing log gives an empty list.
    std::ifstream file(machine().machineDir() + "/restart.log");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> RunPage::statusLines() const {
    const platform::ListBox* list = page.listBox(1003);
    // If the list is missing, the result is empty.
    return list ? list->lines() : std::vector<std::string>{};
}

std::vector<int> RunPage::shownTemplates() const {
    std::vector<int> templates;
    for (const auto& record : desktop_.shownWindows()) templates.push_back(record.templateId);
    return templates;
}

void AreasRunTest::SetUp() {
    rom = imagebuilder::BuildImage(RomWithAreasSpec());
    image = imagebuilder::BuildImage(ImageWithAreasSpec());
    ASSERT_FALSE(rom.empty());
    ASSERT_FALSE(image.empty());
}

void AreasRunTest::prepare(RunPage& run, uint32_t areaMask, const std::vector<uint8_t>& newImage,
                           const std::vector<uint8_t>* romBytes) {
    ASSERT_TRUE(run.installRom(romBytes ? *romBytes : rom));
    process.areaMask = areaMask;
    run.loadImage(newImage);
    // A length mismatch means the image was not loaded as given, so the test stops here.
    ASSERT_EQ(process.newImage.length, newImage.size());
    run.desktop().clearRecords();
}

}  // namespace tarvik::testing
