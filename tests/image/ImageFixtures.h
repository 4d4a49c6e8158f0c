#pragma once
// Shared pieces of the image tests: images built from fields and scanned, and a
// General page with its lists, file-name dialog and window on a test machine.

#include <string>
#include <vector>

#include "core/BiosImageInfo.h"
#include "core/ProcessState.h"
#include "image/ImageScan.h"
#include "machine/images/ImageBuilder.h"
#include "tests/support/FakeGeneralPage.h"
#include "tests/support/TestMachine.h"
#include "window/ListBox.h"
#include "window/Window.h"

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

// A test machine with the fake General page bound: "Program Status" shows
// three lines and holds ten, scrolled so that line 4 is the topmost visible one.
class GeneralPageFixture {
  public:
    static constexpr int kStatusLines = 10;
    static constexpr int kTopVisible = 4;

    GeneralPageFixture() { resetPage(); }

    // Back to a fresh process with the page's lists as they start.
    void resetPage() {
        machine.resetProcess();
        fake.bind();
        machine.desktop().clearRecords();
        programStatus.resetContent();
        for (int i = 0; i < kStatusLines; ++i) {
            programStatus.insertString(-1, "line " + std::to_string(i));
        }
        programStatus.setTopIndex(kTopVisible);
        newBiosInfo.resetContent();
    }

    TestMachine machine;  // first: it resets the process state
    FakeGeneralPage fake;
    platform::Window& page = fake.page;
    platform::ListBox& programStatus = fake.programStatus;
    platform::ListBox& newBiosInfo = fake.newBiosInfo;
    FakeGeneralPage::FileNameDialog& dialog = fake.dialog;
};

}  // namespace tarvik::testing
