#pragma once
// Shared pieces of the image tests: images built from fields and scanned, and a
// General page with its lists, file-name dialog and window on a test machine.

#include <deque>
#include <string>
#include <vector>

#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "image/BiosImageInfo.h"
#include "image/ImageScan.h"
#include "platform/window/ListBox.h"
#include "platform/window/Window.h"
#include "tests/support/TestMachine.h"
#include "machine/images/ImageBuilder.h"

namespace tarvik::testing {

// Image bytes with the record that describes them.
struct ScannedImage {
    std::vector<uint8_t> bytes;
    BiosImageInfo info;

    explicit ScannedImage(std::vector<uint8_t> image) : bytes(std::move(image)) { rescan(); }
    void rescan() {
        info = BiosImageInfo{};
        info.data = bytes.data();
        info.length = static_cast<uint32_t>(bytes.size());
        ScanBiosImage(info);
        ComputeImageChecksum(info);
    }
    uint32_t offsetOf(const uint8_t* p) const { return static_cast<uint32_t>(p - bytes.data()); }
};

// The "Edit File Name" dialog answering from a queue: a name, or cancel when empty.
class ScriptedFileNameDialog : public FileNameDialogLink {
  public:
    void answer(std::string name) { answers_.push_back(std::move(name)); }
    void runModal() override {
        ++runs;
        if (answers_.empty()) {
            cancelled = 1;
            return;
        }
        fileName = answers_.front();
        answers_.pop_front();
        cancelled = 0;
    }
    int runs = 0;

  private:
    std::deque<std::string> answers_;
};

// A test machine with the General page's links set up: "Program Status" shows
// three lines and holds ten, scrolled so that line 4 is the topmost visible one.
class GeneralPageFixture {
  public:
    static constexpr int kStatusLines = 10;
    static constexpr int kTopVisible = 4;

    GeneralPageFixture() : programStatus(false, 3), newBiosInfo(true, 5) { resetPage(); }
    ~GeneralPageFixture() { generalPage = GeneralPageLinks{}; }

    // Back to a fresh process with the page's lists as they start.
    void resetPage() {
        ResetProcessState();
        machine.desktop().clearRecords();
        programStatus.resetContent();
        for (int i = 0; i < kStatusLines; ++i) {
            programStatus.insertString(-1, "line " + std::to_string(i));
        }
        programStatus.setTopIndex(kTopVisible);
        newBiosInfo.resetContent();
        generalPage.page = &page;
        generalPage.programStatus = &programStatus;
        generalPage.newBiosInfo = &newBiosInfo;
        generalPage.fileNameDialog = &dialog;
    }

    TestMachine machine;  // first: it resets the process state
    platform::Window page;
    platform::ListBox programStatus;
    platform::ListBox newBiosInfo;
    ScriptedFileNameDialog dialog;
};

}  // namespace tarvik::testing
