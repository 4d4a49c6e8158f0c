#pragma once
// A simulated notebook on one route with the fake General page that the ROM
// commands use: its window, its lists and a scripted file-name dialog.

#include <string>

#include "tests/support/FakeGeneralPage.h"
#include "tests/support/FlashTestMachine.h"
#include "window/ListBox.h"
#include "window/Window.h"

namespace tarvik::testing {

class RomPage {
  public:
    explicit RomPage(const RouteCase& route, const std::string& faults = "")
        : notebook(route, faults) {}

    platform::ScriptedDesktop& desktop() { return notebook.desktop(); }

    FlashTestMachine notebook;  // first: it resets the process state
    FakeGeneralPage fake;
    platform::Window& page = fake.page;
    platform::ListBox& romBiosInfo = fake.romBiosInfo;
    platform::ListBox& programStatus = fake.programStatus;
    FakeGeneralPage::FileNameDialog& dialog = fake.dialog;
};

}  // namespace tarvik::testing
