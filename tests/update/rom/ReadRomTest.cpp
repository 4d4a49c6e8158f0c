/*
 * These tests run ReadRom once per route in testing::kRoutes against a RomPage whose simulated
 * notebook holds a 512 KiB ROM. They then check what ReadRom leaves in the shared process state:
 * the bytes in process.romCopy, the description in process.romImage, the status word and the
 * device handle. Faults injected by name show which boxes each route raises and what survives of a
 * copy read earlier. ShowRomInfo is checked last for the text, order and cutting of the lines it
 * puts in the page's ROM info list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "machine/images/ImageBuilder.h"
#include "os/Device.h"
#include "tests/update/rom/RomPage.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::RomPage;
using testing::RouteCase;

// The parameter is a RouteCase, so every TEST_P below runs once for each entry of kRoutes.
class ReadRomTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ReadRomTest, ReadsAndIdentifiesTheRom) {
    RomPage page(GetParam());
    const std::vector<uint8_t> rom = page.notebook.romFile();
    // 524288 bytes is 512 KiB, the size every check on the copy below relies on.
    ASSERT_EQ(rom.size(), 524288u);
    EXPECT_TRUE(ReadRom());
    ASSERT_TRUE(process.romCopy.exists());
    EXPECT_EQ(process.romCopy.size, rom.size());
    EXPECT_EQ(process.romImage.length, rom.size());
    // The description points at the copy's own buffer, so romImage.data is only valid while
    // romCopy holds it.
    EXPECT_EQ(process.romImage.data, process.romCopy.data());
    EXPECT_TRUE(std::equal(rom.begin(), rom.end(), process.romCopy.data()));
    EXPECT_EQ(process.romImage.version, "V3.1");
    EXPECT_EQ(process.romImage.releaseDate, "03/15/01");
    // The checksum is the 16-bit sum of every ROM byte, computed here the same way the image
    // builder does.
    EXPECT_EQ(process.romImage.checksum, imagebuilder::ByteSum16(rom.data(), rom.size()));
    EXPECT_NE(process.romImage.flashModule, nullptr);
    EXPECT_TRUE(process.statusWord & kFoundPassword);
    EXPECT_EQ(process.statusWord & kStartupFailureBits, 0u);
    // The handle is back to invalid, so ReadRom has closed the flash device before it returns.
    EXPECT_EQ(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
    EXPECT_TRUE(page.desktop().boxes().empty());
}

TEST_P(ReadRomTest, ReadingAgainDescribesTheNewRom) {
    RomPage page(GetParam());
    ASSERT_TRUE(ReadRom());
    const std::vector<uint8_t> image = imagebuilder::BuildDemoImage();
    page.notebook.writeRomFile(image);
    // A second ReadRom replaces the whole description: after the demo image is written, version
    // and checksum become V3.3 and 0x7400.
    ASSERT_TRUE(ReadRom());
    EXPECT_EQ(process.romImage.version, "V3.3");
    EXPECT_EQ(process.romImage.checksum, 0x7400);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), process.romCopy.data()));
}

TEST_P(ReadRomTest, FailuresShowTheirBoxesAndStatusBits) {
    struct Box {
        const char* text;
        const char* caption;
    };
    struct Case {
        const char* fault;
        bool result;
        uint32_t statusBits;
        std::vector<Box> ntBoxes;
        std::vector<Box> nineXBoxes;
    };
    // On the NT route the channel shows its own LoadSetupDefault box before ReadRom's box, and the
    // 9x route shows only ReadRom's. rom_data is the one fault that still returns true, with no
    // status bit set.
    const Case cases[] = {
        {"driver_open",
         false,
         kDriverOpenFailed,
         {{"Device Driver Open Fail !", "Open Driver"}},
         {{"Device Driver Open Fail !", "Open Driver"}}},
        {"rom_info",
         false,
         kRomInfoFailed,
         {{"Function not supported, Status: 1", "LoadSetupDefault"},
          {"Get ROM Info Fail !", "Open Driver"}},
         {{"Get ROM Info Fail !", "Open Driver"}}},
        {"rom_data", true, 0, {{"Function not supported, Status: 0", "LoadSetupDefault"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        RomPage page(GetParam(), c.fault);
        // A 16-byte buffer stands for an earlier copy, so the failure branch can see that its
        // pointer is kept.
        ASSERT_TRUE(process.romCopy.allocate(16));
        const uint8_t* previous = process.romCopy.data();
        // A copy read earlier, which the ROM may no longer hold.
        process.romDataRead = 1;
        process.romImage.version = "V3.1";
        process.romImage.modelId[0] = 'Q';
        EXPECT_EQ(ReadRom(), c.result);
        // Every case, including the one that succeeds, clears the flag that marks the earlier copy
        // as read.
        EXPECT_EQ(process.romDataRead, 0) << "nothing of the earlier copy stands for the ROM";
        EXPECT_EQ(process.statusWord & kStartupFailureBits, c.statusBits);
        EXPECT_EQ(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
        if (c.result) {
            // The copy is identified all the same, with its zero bytes.
            ASSERT_EQ(process.romCopy.size, page.notebook.romFile().size());
            const uint8_t* bytes = process.romCopy.data();
            EXPECT_TRUE(
                std::all_of(bytes, bytes + process.romCopy.size, [](uint8_t b) { return b == 0; }));
            // A ROM copy of all zero bytes has a byte sum of 0.
            EXPECT_EQ(process.romImage.checksum, 0);
        } else {
            EXPECT_EQ(process.romCopy.data(), previous) << "the copy stays as it was";
            // On failure the old buffer stays, but its description is cleared so that nothing
            // names the earlier ROM.
            EXPECT_TRUE(process.romImage.version.empty());
            EXPECT_EQ(process.romImage.modelId[0], 0);
        }
        // Each route is held to its own list of expected boxes, chosen by the nt flag of the
        // parameter.
        const std::vector<Box>& expected = GetParam().nt ? c.ntBoxes : c.nineXBoxes;
        const auto& boxes = page.desktop().boxes();
        ASSERT_EQ(boxes.size(), expected.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, expected[i].text);
            EXPECT_EQ(boxes[i].caption, expected[i].caption);
            EXPECT_EQ(boxes[i].type, platform::kMB_OK);
            // The channel's own boxes have no owner; ReadRom's belong to the page.
            const bool channelBox = std::string(expected[i].caption) == "LoadSetupDefault";
            EXPECT_EQ(boxes[i].owner, channelBox ? nullptr : &page.page);
        }
    }
}

TEST_P(ReadRomTest, RomInfoListReadsInItsOrder) {
    RomPage page(GetParam());
    // This line is gone from the expected list, so ShowRomInfo empties the list before it writes.
    page.romBiosInfo.addString("left over");
    ASSERT_TRUE(ReadRom());
    ShowRomInfo();
    const BiosImageInfo& rom = process.romImage;
    char checksum[8];
    // %x gives lowercase hex without leading zeros, the same form ShowRomInfo is expected to use
    // after "0x".
    std::snprintf(checksum, sizeof checksum, "%x", rom.checksum);
    const std::vector<std::string> expected = {
        "BIOS Serial No :  " + std::string(rom.serialNo),
        "BIOS Version   :  V3.1",
        "CheckSum       :  0x" + std::string(checksum),
        "Release Date   :  03/15/01",
        "ROM Physical Address : 0xfff80000",
        "Flash ROM Type :  SST 39SF040",
    };
    EXPECT_EQ(page.romBiosInfo.lines(), expected);
    EXPECT_FALSE(rom.serialNo.empty());
}

TEST_P(ReadRomTest, RomInfoListWithoutPartNameAndWithLongTexts) {
    RomPage page(GetParam());
    ASSERT_TRUE(ReadRom());
    BiosImageInfo& rom = process.romImage;
    // With an empty flash part name the "Flash ROM Type" line is dropped, which leaves five lines.
    rom.flashRomType[0] = 0;
    const std::string longVersion(150, 'V');
    rom.version = longVersion;
    rom.checksum = 0x00A0;
    rom.romPhysAddress = 0x000E0000;
    ShowRomInfo();
    const auto& lines = page.romBiosInfo.lines();
    ASSERT_EQ(lines.size(), 5u);
    // The 18-character prefix plus 150 characters gives 168, and the line is cut to its first 99.
    EXPECT_EQ(lines[1], ("BIOS Version   :  " + longVersion).substr(0, 99));
    EXPECT_EQ(lines[2], "CheckSum       :  0xa0");
    // 0x000E0000 is written as 0xe0000, with no padding to eight digits.
    EXPECT_EQ(lines[4], "ROM Physical Address : 0xe0000");
}

// Each instance is named by RouteName, so a failing run shows its route.
INSTANTIATE_TEST_SUITE_P(Routes, ReadRomTest, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
