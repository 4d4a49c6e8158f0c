// The IMAGEKEY item of the setting file and the box that reports a bad one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "AppFixture.h"
#include "app/ImageKeyNotice.h"
#include "app/SettingFile.h"
#include "app/StartRoutine.h"
#include "core/ProcessState.h"
#include "ui/MainWindowHost.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// Hands the text to ApplySettingData as raw bytes, in the same way as content read from the
// setting file.
void Apply(const std::string& text, UpdateOptions& options) {
    ApplySettingData(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                     options);
}

// Sixty-four hex digits in mixed case that stand for the 32 bytes listed in expected below;
// substrings of it make up the malformed cases.
const std::string kKeyHex = "00112233445566778899aabbccddeeffFFEEDDCCBBAA99887766554433221100";

TEST(ImageKeySettingTest, SixtyFourHexDigitsGiveTheKeyAnythingElseNoKeyThatVerifies) {
    struct Case {
        const char* name;
        std::string text;
        int32_t given;
        int32_t valid;
        int32_t ftpFileGiven;  // starts at 1: only an item that fits no rule clears it
    };
    // Every malformed IMAGEKEY item still sets imageKeyGiven. Only a missing item, an item inside
    // a comment, or a key in lower case leaves it 0, and the lower-case item fits no rule, so it
    // clears ftpFileGiven. "IMAGEKEY=" plus 64 digits plus 27 zeros is 100 characters.
    const Case cases[] = {
        {"no item", "#REBOOT=1#", 0, 0, 1},
        {"good key", "#IMAGEKEY=" + kKeyHex + "#", 1, 1, 1},
        {"63 digits", "#IMAGEKEY=" + kKeyHex.substr(1) + "#", 1, 0, 1},
        {"65 digits", "#IMAGEKEY=" + kKeyHex + "0#", 1, 0, 1},
        {"not hexadecimal", "#IMAGEKEY=" + kKeyHex.substr(1) + "g#", 1, 0, 1},
        {"blank inside", "#IMAGEKEY=" + kKeyHex.substr(0, 32) + " " + kKeyHex.substr(33) + "#", 1,
         0, 1},
        {"empty", "#IMAGEKEY=#", 1, 0, 1},
        {"no '='", "#IMAGEKEY#", 1, 0, 1},
        // Over-long items are ignored (ftpFileGiven stays), but the key still goes.
        {"over-long item (100 characters)", "#IMAGEKEY=" + kKeyHex + std::string(27, '0') + "#", 1,
         0, 1},
        {"lower-case key fits no rule", "#imagekey=" + kKeyHex + "#", 0, 0, 0},
        {"a later good item wins", "#IMAGEKEY=zz##IMAGEKEY=" + kKeyHex + "#", 1, 1, 1},
        {"a later bad item wins", "#IMAGEKEY=" + kKeyHex + "##IMAGEKEY=zz#", 1, 0, 1},
        {"in a comment", ";#IMAGEKEY=zz#;", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateOptions options;
        // Presetting ftpFileGiven to 1 shows when an item ends up on the no-rule path, because
        // that path clears it to 0.
        options.ftpFileGiven = 1;
        Apply(c.text, options);
        EXPECT_EQ(options.imageKeyGiven, c.given);
        EXPECT_EQ(options.imageKeyValid, c.valid);
        EXPECT_EQ(options.ftpFileGiven, c.ftpFileGiven);
        const uint8_t expected[kImageKeyBytes] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff,
                                                  0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88,
                                                  0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
        // A valid outcome must hold exactly the expected 32 bytes.
        const bool keyHeld =
            std::equal(std::begin(expected), std::end(expected), std::begin(options.imageKey));
        EXPECT_EQ(keyHeld, c.valid == 1);
        // On any invalid outcome the key must be all zero, so a good key read earlier does not
        // linger after a later bad item.
        if (c.valid == 0) {
            EXPECT_TRUE(std::all_of(std::begin(options.imageKey), std::end(options.imageKey),
                                    [](uint8_t b) { return b == 0; }));
        }
    }
}

// Uses the fixture's desktop, which records message boxes so the test can count them.
class ImageKeyNoticeTest : public AppFixture {};

TEST_F(ImageKeyNoticeTest, MalformedKeyIsReportedOnceAtStart) {
    struct Case {
        const char* name;
        std::string setting;
        int boxes;
    };
    const Case cases[] = {
        {"no key", "#SHOWLOGO=0#", 0},
        {"good key", "#SHOWLOGO=0##IMAGEKEY=" + kKeyHex + "#", 0},
        {"malformed key", "#SHOWLOGO=0##IMAGEKEY=" + kKeyHex.substr(2) + "#", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the records for each case so that counts do not build up across cases.
        Desktop().clearRecords();
        WriteFile("setting.txt", c.setting);
        // The factory returns no window, so any box counted here was shown by the start routine
        // itself.
        RunStartRoutine("", [] { return std::unique_ptr<MainWindow>(); });
        int shown = 0;
        for (const auto& box : Desktop().boxes()) {
            // Only boxes with the malformed-key text are counted; other boxes the start may show
            // are skipped. Each one counted must have no owner window.
            if (box.text != kMalformedImageKeyText) continue;
            ++shown;
            EXPECT_EQ(box.caption, "Image Key");
            EXPECT_EQ(box.owner, nullptr);
        }
        EXPECT_EQ(shown, c.boxes);
    }
}

}  // namespace
}  // namespace tarvik::testing
