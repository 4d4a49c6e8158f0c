#pragma once
// A simulated notebook on one route with the General page's links that the ROM
// commands use: its window, its lists and a scripted file-name dialog.

#include <deque>
#include <string>

#include "core/PageLinks.h"
#include "platform/window/ListBox.h"
#include "platform/window/Window.h"
#include "tests/flash/FlashTestMachine.h"

namespace tarvik::testing {

// Answers with the queued names; cancels when none is left.
class QueuedFileNameDialog : public FileNameDialogLink {
  public:
    void answer(std::string name) { answers_.push_back(std::move(name)); }
    void runModal() override {
        ++runs;
        cancelled = answers_.empty() ? 1 : 0;
        if (!cancelled) {
            fileName = answers_.front();
            answers_.pop_front();
        }
    }
    int runs = 0;

  private:
    std::deque<std::string> answers_;
};

class RomPage {
  public:
    explicit RomPage(const RouteCase& route, const std::string& faults = "")
        : notebook(route, faults), romBiosInfo(true, 6), programStatus(false, 3) {
        generalPage.page = &page;
        generalPage.romBiosInfo = &romBiosInfo;
        generalPage.programStatus = &programStatus;
        generalPage.fileNameDialog = &dialog;
    }
    ~RomPage() { generalPage = GeneralPageLinks{}; }

    platform::ScriptedDesktop& desktop() { return notebook.desktop(); }

    FlashTestMachine notebook;  // first: it resets the process state
    platform::Window page;
    platform::ListBox romBiosInfo;
    platform::ListBox programStatus;
    QueuedFileNameDialog dialog;
};

}  // namespace tarvik::testing
