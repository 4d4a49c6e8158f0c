/*
 * Runs ProgramFlashROM on a FlashTestMachine for every route in kRoutes and checks what it leaves
 * behind: the ROM file's bytes, the message boxes on the desktop and the driver requests in the
 * request log. Each test reads the ROM with openAndReadRom, builds a replacement image through
 * loadNewImage and sets process.areaMask, and only then calls ProgramFlashROM, followed by
 * CloseFlashDriver before any result is read. All inputs go through the global process state:
 * romImage comes from the ROM read, newImage points into the fixture's image_ buffer, and the
 * looping tests release process.romCopy at the end of each pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "image/ImageScan.h"
#include "machine/RequestLog.h"
#include "machine/images/ImageBuilder.h"
#include "os/AddressSpace.h"
#include "tests/support/FlashTestMachine.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::FlashTestMachine;
using testing::RouteCase;

// Matches the "boot_block_size" key of 0x4000 set on the machine; when the boot block is kept,
// this many bytes at the end of the ROM are expected unchanged.
constexpr uint32_t kBootBlock = 0x4000;

class ProgramFlash : public ::testing::TestWithParam<RouteCase> {
  protected:
    // A new image differing from the ROM in every segment, loaded into newImage.
    void loadNewImage() {
        imagebuilder::ImageSpec spec = imagebuilder::DemoImageSpec();
        spec.seed = 77;
        image_ = imagebuilder::BuildImage(spec);
        ASSERT_FALSE(image_.empty());
        // The record borrows image_'s buffer, so image_ must outlive every use of
        // process.newImage; each call rebuilds image_, which is why data and length are set again
        // before ScanBiosImage reads them.
        process.newImage.data = image_.data();
        process.newImage.length = static_cast<uint32_t>(image_.size());
        ScanBiosImage(process.newImage);
        // The scan must find a flash module in the new image, since ProgramFlashROM refuses an
        // image without one.
        ASSERT_NE(process.newImage.flashModule, nullptr);
    }

    std::vector<uint8_t> image_;
};

TEST_P(ProgramFlash, WritesTheImageAndKeepsTheBootBlockWhenAsked) {
    struct Case {
        uint32_t areaMask;
        bool bootBlockKept;
        bool cmosDefaults;
    };
    // Keeping the boot block follows bit 0x040 of the mask: 0x0C0 and 0x140 have it, while 0x080,
    // 0x180 and 0x000 do not, so for those the whole new image is expected in the ROM.
    const Case cases[] = {
        {0x080, false, false}, {0x0C0, true, false}, {0x180, false, true},
        {0x000, false, false}, {0x140, true, true},
    };
    for (const Case& c : cases) {
        FlashTestMachine notebook(GetParam());
        notebook.machine().setMachineKey("boot_block_size", "0x4000");
        // Taken before the ROM is read, so it holds the bytes the boot block must be restored
        // from.
        const std::vector<uint8_t> before = notebook.romFile();
        ASSERT_TRUE(notebook.openAndReadRom());
        loadNewImage();
        // The boot-block copy below lines up the tails of both vectors, which only works when the
        // sizes match.
        ASSERT_EQ(image_.size(), before.size());
        process.areaMask = c.areaMask;
        // Cleared so that the log afterwards holds only what ProgramFlashROM sent.
        machine::ClearRequestLog();
        EXPECT_TRUE(ProgramFlashROM()) << c.areaMask;
        CloseFlashDriver();

        std::vector<uint8_t> expected = image_;
        if (c.bootBlockKept) {
            // For example, with mask 0x0C0 the expected bytes are the new image with its last
            // 0x4000 bytes taken from the old ROM.
            std::copy(before.end() - kBootBlock, before.end(), expected.end() - kBootBlock);
        }
        EXPECT_TRUE(notebook.romFile() == expected) << "areaMask " << c.areaMask;
        EXPECT_TRUE(notebook.desktop().boxes().empty());

        std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
        ASSERT_EQ(log.size(), 1u);
        const std::vector<uint8_t>& block = log[0].input;
        // The NT block carries four bytes before its registers, so the same three register checks
        // read from offset 4 there and from offset 0 in the 40-byte block.
        const size_t regs = GetParam().nt ? 4 : 0;  // EAX..EDI of either block
        ASSERT_EQ(block.size(), GetParam().nt ? 80u : 40u);
        EXPECT_EQ(log[0].code, GetParam().nt ? kIoctlNtProgram : kIoctlVxdProgram);
        EXPECT_EQ(ReadLe32(&block[regs]), 0x9616u);
        EXPECT_EQ(ReadLe32(&block[regs + 4]), 1u);
        // The third register carries the flag word derived from the area mask, so each mask case
        // checks a different value here.
        EXPECT_EQ(ReadLe32(&block[regs + 8]), ProgramFlagWord(c.areaMask));
        if (GetParam().nt) {
            // Fields found only in the NT block: 4096 at offset 16, the ROM image length at 60,
            // the ROM flags at 76, and zero bytes at 40 and 41.
            EXPECT_EQ(ReadLe32(&block[16]), 4096u);
            EXPECT_EQ(ReadLe32(&block[60]), process.romImage.length);
            EXPECT_EQ(ReadLe32(&block[76]), process.romImage.romFlags);
            EXPECT_EQ(block[40], 0);
            EXPECT_EQ(block[41], 0);
        }
        // Each case builds a new machine and reads the ROM again, so the copy held in the process
        // is released before the next pass.
        process.romCopy.release();
    }
}

TEST_P(ProgramFlash, HandsOverTheModuleOfTheChosenImage) {
    // The other record's module tag is spoilt: programming succeeds only when
    // the chosen record's module is the one handed over.
    for (uint32_t areaMask : {0x000u, 0x080u}) {
        FlashTestMachine notebook(GetParam());
        ASSERT_TRUE(notebook.openAndReadRom());
        loadNewImage();
        ASSERT_NE(process.romImage.flashModule, nullptr);
        process.areaMask = areaMask;
        // With mask 0 the ROM's record is the chosen one, so the new image's tag is spoilt; with
        // 0x080 the new image is chosen and the ROM's tag is spoilt.
        BiosImageInfo& other = areaMask ? process.romImage : process.newImage;
        other.flashModule[0] = 'X';
        machine::ClearRequestLog();
        EXPECT_TRUE(ProgramFlashROM()) << areaMask;
        CloseFlashDriver();
        std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
        ASSERT_EQ(log.size(), 1u);
        // The module address sits at offset 64 of the NT block and at offset 32 of the other
        // block.
        const uint32_t moduleAddress = ReadLe32(&log[0].input[GetParam().nt ? 64 : 32]);
        EXPECT_NE(moduleAddress, 0u);
        // The mappings end with the request.
        EXPECT_EQ(platform::ResolveAddress(moduleAddress, 4), nullptr);
        EXPECT_TRUE(notebook.desktop().boxes().empty());
        process.romCopy.release();
    }
}

TEST_P(ProgramFlash, RefusesAModuleThatIsNotAtItsTag) {
    FlashTestMachine notebook(GetParam());
    const std::vector<uint8_t> before = notebook.romFile();
    ASSERT_TRUE(notebook.openAndReadRom());
    loadNewImage();
    // Moves the pointer 16 bytes past the tag the scan found, so the module no longer starts with
    // its tag.
    process.newImage.flashModule += 16;
    process.areaMask = 0x080;
    EXPECT_FALSE(ProgramFlashROM());
    CloseFlashDriver();
    EXPECT_TRUE(notebook.romFile() == before);
    const auto& boxes = notebook.desktop().boxes();
    if (GetParam().nt) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "LoadSetupDefault");
        // The rfind at position 0 only checks that the text begins with this prefix; the status
        // value after it is not checked.
        EXPECT_EQ(boxes[0].text.rfind("Function not supported, Status: ", 0), 0u);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_P(ProgramFlash, NeedsAModuleInTheNewImage) {
    // Both masks are refused, so a module in the new image is needed even when mask 0 chooses the
    // ROM's record.
    for (uint32_t areaMask : {0x000u, 0x080u}) {
        FlashTestMachine notebook(GetParam());
        const std::vector<uint8_t> before = notebook.romFile();
        ASSERT_TRUE(notebook.openAndReadRom());
        loadNewImage();
        process.newImage.flashModule = nullptr;
        process.areaMask = areaMask;
        machine::ClearRequestLog();
        EXPECT_FALSE(ProgramFlashROM());
        CloseFlashDriver();
        // No request reaches the driver: the missing module is caught before anything is sent.
        EXPECT_TRUE(machine::LoggedRequests().empty());
        EXPECT_TRUE(notebook.romFile() == before);
        const auto& boxes = notebook.desktop().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "BIOS Program Module Not Found !");
        EXPECT_EQ(boxes[0].caption, "Program ROM");
        EXPECT_EQ(boxes[0].owner, nullptr);
        // The box has no owner window and only an OK button.
        EXPECT_EQ(boxes[0].type, platform::kMB_OK);
        process.romCopy.release();
    }
}

TEST_P(ProgramFlash, NeverHandsOverAnAbsentRomModule) {
    FlashTestMachine notebook(GetParam());
    const std::vector<uint8_t> before = notebook.romFile();
    ASSERT_TRUE(notebook.openAndReadRom());
    loadNewImage();
    // With mask 0 the ROM's record is the chosen one, so removing its module makes the call fail
    // before any request is sent.
    process.romImage.flashModule = nullptr;
    process.areaMask = 0x000;
    machine::ClearRequestLog();
    EXPECT_FALSE(ProgramFlashROM());
    CloseFlashDriver();
    EXPECT_TRUE(machine::LoggedRequests().empty());
    EXPECT_TRUE(notebook.romFile() == before);
    ASSERT_EQ(notebook.desktop().boxes().size(), 1u);
    EXPECT_EQ(notebook.desktop().boxes()[0].text, "BIOS Program Module Not Found !");
}

TEST_P(ProgramFlash, RefusedProgrammingLeavesTheRom) {
    FlashTestMachine notebook(GetParam());
    const std::vector<uint8_t> before = notebook.romFile();
    ASSERT_TRUE(notebook.openAndReadRom());
    loadNewImage();
    process.areaMask = 0x080;
    // Makes the machine refuse the program request; the ROM must stay as it was, and only the NT
    // route shows a box for the refusal.
    notebook.setFaults("program");
    EXPECT_FALSE(ProgramFlashROM());
    CloseFlashDriver();
    EXPECT_TRUE(notebook.romFile() == before);
    EXPECT_EQ(notebook.desktop().boxes().size(), GetParam().nt ? 1u : 0u);
}

TEST_P(ProgramFlash, ImageOfAnotherSizeIsRefused) {
    FlashTestMachine notebook(GetParam());
    const std::vector<uint8_t> before = notebook.romFile();
    ASSERT_TRUE(notebook.openAndReadRom());
    loadNewImage();
    // 0x10000 bytes shorter than the ROM, so the lengths no longer match and the call must fail
    // without writing.
    process.newImage.length -= 0x10000;  // the module stays inside
    process.areaMask = 0x080;
    EXPECT_FALSE(ProgramFlashROM());
    CloseFlashDriver();
    EXPECT_TRUE(notebook.romFile() == before);
}

// One instance of the suite per route in kRoutes, named through RouteName.
INSTANTIATE_TEST_SUITE_P(Routes, ProgramFlash, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
