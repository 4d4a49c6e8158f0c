#pragma once
// The one fake of the General page: real list boxes and a window (never
// created) that own what the commands show, a file-name dialog that answers
// from a queue, and counters for the dialogs and the progress window. The
// fake binds itself to the process context while it lives.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/GeneralPage.h"
#include "window/ListBox.h"
#include "window/Window.h"

namespace tarvik::testing {

class FakeGeneralPage : public GeneralPage {
  public:
    // Answers with the queued names; cancels when none is left.
    struct FileNameDialog {
        void answer(std::string name) { answers.push_back(std::move(name)); }
        bool present = true;  // false: the page has no such dialog
        int runs = 0;
        std::string fileName;
        int32_t cancelled = 0;
        std::deque<std::string> answers;
    };

    FakeGeneralPage();
    ~FakeGeneralPage() override;
    FakeGeneralPage(const FakeGeneralPage&) = delete;
    FakeGeneralPage& operator=(const FakeGeneralPage&) = delete;

    // Makes this the context's General page (again, after a reset of the process).
    void bind();

    void appendStatusLine(std::string_view text) override;
    void insertStatusLineAtTop(std::string_view text) override;
    void fillRomList(const std::vector<std::string>& lines, std::string_view lastLine) override;
    void fillNewImageList(const std::vector<std::string>& lines) override;
    int showBox(std::string_view text, const char* caption, unsigned type) override;
    int showNotedBox(std::string_view text, const char* caption, unsigned type,
                     std::string_view note) override;
    bool showsStatusLines() const override { return true; }
    void repaint() override { ++repaints; }
    bool askFileName(std::string& name) override;
    void presetFileName(const std::string& name) override;
    void askPassword(PasswordEntry&) override { ++passwordRuns; }
    void wipePasswordKeys() override { ++passwordWipes; }
    void showProgressWindow() override { progressShown = true; }
    void hideProgressWindow() override { progressShown = false; }
    void setProgress(int32_t position) override { progress.push_back(position); }
    bool stepProgress() override { return false; }
    void runSuccessDialog() override { ++successDialogs; }

    // Boxes are owned by `page` unless this is false.
    bool ownsBoxes = true;
    platform::Window page;
    platform::ListBox romBiosInfo{true, 6};
    platform::ListBox programStatus{false, 3};
    platform::ListBox newBiosInfo{true, 5};
    FileNameDialog dialog;
    int repaints = 0;
    int passwordRuns = 0;
    int passwordWipes = 0;
    bool progressShown = false;
    std::vector<int32_t> progress;
    int successDialogs = 0;
};

}  // namespace tarvik::testing
