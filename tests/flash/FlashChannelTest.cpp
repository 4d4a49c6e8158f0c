/*
 * Checks the flash channel's driver calls on each route: opening and closing the device, reading
 * the ROM description and contents, raw BIOS calls, and how failures surface. Every test builds a
 * FlashTestMachine from a route case and an optional fault list, then drives the channel through
 * process-wide state, chiefly process.flashDeviceHandle and process.romImage. Calls follow the
 * order open, query, close, and GetROMInfo must run before GetROMData because the read takes its
 * address and length from the filled BiosImageInfo. Results are judged from the machine's request
 * log and the desktop's recorded message boxes, which appear only on the NT route.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "machine/RequestLog.h"
#include "os/Device.h"
#include "tests/support/FlashTestMachine.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

using testing::FlashTestMachine;
using testing::RouteCase;

// Parameterised by RouteCase; the instantiation at the end runs each TEST_P once for every entry
// of testing::kRoutes, and GetParam().nt tells the NT route from the 9x one.
class FlashChannel : public ::testing::TestWithParam<RouteCase> {};

// Builds the exact text of a refused-request box; std::to_string prints the status in decimal, so
// a status of 134 gives "Function not supported, Status: 134".
std::string StatusBoxText(uint8_t status) {
    return "Function not supported, Status: " + std::to_string(status);
}

TEST_P(FlashChannel, OpensAndClosesTheRouteDevice) {
    FlashTestMachine notebook(GetParam());
    ASSERT_TRUE(OpenFlashDriver());
    EXPECT_NE(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
    // Closing must put the handle back to the invalid value, so a later open starts from the same
    // state as a fresh process.
    EXPECT_TRUE(CloseFlashDriver());
    EXPECT_EQ(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
    // A successful open and close must show no message box on either route.
    EXPECT_TRUE(notebook.desktop().boxes().empty());
}

TEST_P(FlashChannel, DriverThatCannotOpenFailsWithoutABox) {
    // The second argument is the machine's fault list; "driver_open" makes the open fail, and the
    // handle must stay invalid with no box shown.
    FlashTestMachine notebook(GetParam(), "driver_open");
    EXPECT_FALSE(OpenFlashDriver());
    EXPECT_EQ(process.flashDeviceHandle, platform::kINVALID_HANDLE_VALUE);
    EXPECT_TRUE(notebook.desktop().boxes().empty());
}

TEST_P(FlashChannel, RomInfoDescribesTheFlashRom) {
    struct Case {
        const char* romFlags;
        uint32_t expectedFlags;
        const char* part;
        const char* bootBlock;
        uint32_t expectedBootBlock;  // at most the ROM
    };
    // An empty boot_block_size key gives 0x4000, 0x20000 is kept as it is, and 0x100000 is larger
    // than the ROM and comes back as 0x80000, the ROM length it is capped to.
    const Case cases[] = {
        {"0x02", 0x02, "SST 39SF040", "", 0x4000},
        {"0x00", 0x00, "AM29F040", "0x20000", 0x20000},
        {"0xFF", 0xFF, "A part name of 26 letters", "0x100000", 0x80000},
    };
    // Each case builds its own machine, so keys set for one case do not carry into the next.
    for (const Case& c : cases) {
        FlashTestMachine notebook(GetParam());
        notebook.machine().setMachineKey("rom_flags", c.romFlags);
        notebook.machine().setMachineKey("flash_part", c.part);
        notebook.machine().setMachineKey("boot_block_size", c.bootBlock);
        BiosImageInfo& rom = process.romImage;
        // Filling the name with 'X' first means a zero at index 26 can only come from GetROMInfo
        // clearing the field, not from memory left over.
        std::memset(rom.flashRomType, 'X', sizeof rom.flashRomType);
        ASSERT_TRUE(OpenFlashDriver());
        ASSERT_TRUE(GetROMInfo(rom)) << c.part;
        CloseFlashDriver();
        EXPECT_EQ(rom.length, notebook.romFile().size());
        EXPECT_EQ(rom.length % 0x10000, 0u);
        EXPECT_EQ(rom.romFlags, c.expectedFlags);
        EXPECT_EQ(rom.bootBlockSize, c.expectedBootBlock);
        // A part name longer than 26 characters is expected cut to its first 26.
        EXPECT_STREQ(rom.flashRomType, std::string(c.part).substr(0, 26).c_str());
        EXPECT_EQ(rom.flashRomType[26], 0) << "cleared before the BIOS wrote";
        EXPECT_NE(rom.fSegmentBase, 0u);
        EXPECT_NE(rom.romPhysAddress, 0u);
        // The sum is expected to wrap to zero, so for example a 0x80000-byte ROM must start at
        // 0xFFF80000.
        EXPECT_EQ(rom.romPhysAddress + rom.length, 0u) << "the ROM ends at 4 GiB";
        EXPECT_TRUE(notebook.desktop().boxes().empty());
    }
}

TEST_P(FlashChannel, RomInfoRequestsCarryTheReportBuffers) {
    FlashTestMachine notebook(GetParam());
    ASSERT_TRUE(OpenFlashDriver());
    // Cleared after the open, so the log holds only the two requests that GetROMInfo sends.
    machine::ClearRequestLog();
    ASSERT_TRUE(GetROMInfo(process.romImage));
    CloseFlashDriver();
    std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
    ASSERT_EQ(log.size(), 2u);
    if (GetParam().nt) {
        // The base query, then the report with the base given back.
        EXPECT_EQ(log[0].code, kIoctlNtBiosCall);
        // The first 80-byte block carries 0xFFFFFFFF at offset 72 and zero at offset 4; the second
        // carries 0x9616 at offset 4 and, at offset 72, the segment base the first reply returned,
        // with bytes 40 and 41 left zero.
        ASSERT_EQ(log[0].input.size(), 80u);
        EXPECT_EQ(ReadLe32(&log[0].input[72]), 0xFFFFFFFFu);
        EXPECT_EQ(ReadLe32(&log[0].input[4]), 0u);
        EXPECT_EQ(log[1].code, kIoctlNtBiosCall);
        ASSERT_EQ(log[1].input.size(), 80u);
        EXPECT_EQ(ReadLe32(&log[1].input[4]), 0x9616u);
        EXPECT_EQ(ReadLe32(&log[1].input[8]), 0u);
        EXPECT_EQ(ReadLe32(&log[1].input[72]), process.romImage.fSegmentBase);
        EXPECT_EQ(log[1].input[40], 0);
        EXPECT_EQ(log[1].input[41], 0);
    } else {
        // On 9x the first request maps 0xFFFF bytes from physical 0xF0000, and the mapped base in
        // its reply at offset 8 becomes fSegmentBase; the second is a 32-byte BIOS call with
        // 0x9616 at offset 0.
        EXPECT_EQ(log[0].code, kIoctlVxdMapPhysical);
        ASSERT_EQ(log[0].input.size(), 12u);
        EXPECT_EQ(ReadLe32(&log[0].input[0]), 0xF0000u);
        EXPECT_EQ(ReadLe32(&log[0].input[4]), 0xFFFFu);
        EXPECT_EQ(ReadLe32(&log[0].reply[8]), process.romImage.fSegmentBase);
        EXPECT_EQ(log[1].code, kIoctlVxdBiosCall);
        ASSERT_EQ(log[1].input.size(), 32u);
        EXPECT_EQ(ReadLe32(&log[1].input[0]), 0x9616u);
        EXPECT_EQ(ReadLe32(&log[1].input[4]), 0u);
    }
}

TEST_P(FlashChannel, RomDataIsTheRomFile) {
    FlashTestMachine notebook(GetParam());
    ASSERT_TRUE(OpenFlashDriver());
    BiosImageInfo& rom = process.romImage;
    ASSERT_TRUE(GetROMInfo(rom));
    // The buffer is sized from the length GetROMInfo filled in, and the read takes its physical
    // address from the same structure.
    std::vector<uint8_t> copy(rom.length);
    ASSERT_TRUE(GetROMData(rom.romPhysAddress, rom.length, copy.data()));
    CloseFlashDriver();
    // The copy must equal the machine's ROM file byte for byte, and the read also records a
    // non-zero romMappedAddress.
    EXPECT_EQ(copy, notebook.romFile());
    EXPECT_NE(rom.romMappedAddress, 0u);
    EXPECT_TRUE(notebook.desktop().boxes().empty());
}

TEST_P(FlashChannel, RefusedRomInfoAndDataReportOnlyOnTheNtRoute) {
    struct Case {
        const char* fault;
        bool infoFails;
    };
    // "rom_info" makes GetROMInfo itself fail; "rom_data" lets the description succeed and fails
    // only the data read.
    const Case cases[] = {{"rom_info", true}, {"rom_data", false}};
    for (const Case& c : cases) {
        FlashTestMachine notebook(GetParam(), c.fault);
        ASSERT_TRUE(OpenFlashDriver()) << c.fault;
        BiosImageInfo& rom = process.romImage;
        const bool infoRead = GetROMInfo(rom);
        EXPECT_EQ(infoRead, !c.infoFails) << c.fault;
        // The data read is tried only when the description was read, since its buffer size and
        // address come from it.
        if (infoRead) {
            std::vector<uint8_t> copy(rom.length);
            EXPECT_FALSE(GetROMData(rom.romPhysAddress, rom.length, copy.data())) << c.fault;
        }
        CloseFlashDriver();
        const auto& boxes = notebook.desktop().boxes();
        // On NT either failure shows one OK box with no owner and the caption "LoadSetupDefault";
        // on 9x the same failures stay silent.
        if (GetParam().nt) {
            ASSERT_EQ(boxes.size(), 1u) << c.fault;
            EXPECT_EQ(boxes[0].caption, "LoadSetupDefault");
            EXPECT_EQ(boxes[0].text.rfind("Function not supported, Status: ", 0), 0u);
            EXPECT_EQ(boxes[0].owner, nullptr);
            EXPECT_EQ(boxes[0].type, platform::kMB_OK);
        } else {
            EXPECT_TRUE(boxes.empty()) << c.fault;
        }
    }
}

// The box shows the BIOS's status byte: AH of the refused reply.
TEST(FlashChannelNt, RefusedRomInfoShowsTheBiosStatusByte) {
    // kRoutes[0] has to be the NT route here, as a box is expected.
    FlashTestMachine notebook(testing::kRoutes[0], "rom_info");
    ASSERT_TRUE(OpenFlashDriver());
    machine::ClearRequestLog();
    EXPECT_FALSE(GetROMInfo(process.romImage));
    CloseFlashDriver();
    std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
    ASSERT_EQ(log.size(), 2u);
    ASSERT_EQ(log[1].reply.size(), 80u);
    // EAX sits little-endian at offset 4 of the 80-byte reply, so byte 5 is AH; it must be
    // non-zero for a refusal and is the number the box prints.
    const uint8_t ah = log[1].reply[5];
    EXPECT_NE(ah, 0);
    ASSERT_EQ(notebook.desktop().boxes().size(), 1u);
    EXPECT_EQ(notebook.desktop().boxes()[0].text, StatusBoxText(ah));
}

TEST_P(FlashChannel, UndeliverableRequestsShowTheSystemErrorOnTheNtRoute) {
    FlashTestMachine notebook(GetParam());
    // No device is open: every request is undeliverable.
    BiosCallBlock request;
    request.setReg(Reg::Eax, 0x9610);
    BiosCallBlock reply;
    EXPECT_FALSE(CallBios(request, reply, "WSBICheck"));
    // Read straight after the first failure, before the later calls; all three boxes must carry
    // this same code.
    const uint32_t error = platform::GetLastError();
    std::vector<uint8_t> copy(16);
    EXPECT_FALSE(GetROMData(0xFFF80000u, 16, copy.data()));
    EXPECT_FALSE(GetROMInfo(process.romImage));
    const auto& boxes = notebook.desktop().boxes();
    // On 9x undeliverable requests fail without any box.
    if (!GetParam().nt) {
        EXPECT_TRUE(boxes.empty());
        return;
    }
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(error, 0u);
    const std::string text = "DeviceIoControl failed, Error: " + std::to_string(error);
    // Captions follow the call order: the one passed to CallBios, then GetROMData, then
    // GetROMInfo.
    const char* captions[] = {"WSBICheck", "GetROMData", "GetROMInfo"};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, text) << i;
        EXPECT_EQ(boxes[i].caption, captions[i]);
        EXPECT_EQ(boxes[i].owner, nullptr);
        EXPECT_EQ(boxes[i].type, platform::kMB_OK);
    }
}

TEST_P(FlashChannel, CallBiosReturnsTheBiosRegistersAndVerdict) {
    FlashTestMachine notebook(GetParam());
    ASSERT_TRUE(OpenFlashDriver());
    BiosCallBlock request;
    request.setReg(Reg::Eax, 0x9610);
    request.setReg(Reg::Ebx, 0x0001);  // processor information
    BiosCallBlock reply;
    // CallBios returns whether the request was delivered; the BIOS's own verdict is read from the
    // reply, so a refusal still returns true.
    ASSERT_TRUE(CallBios(request, reply, "GetCpuInfo"));
    EXPECT_FALSE(reply.refused());
    // AH of the returned EAX is zero when the call succeeded.
    EXPECT_EQ(HighByte(reply.reg(Reg::Eax)), 0);
    EXPECT_NE(reply.reg(Reg::Ecx), 0u);

    // 0x9677 is delivered but refused, which shows only in reply.refused().
    request.setReg(Reg::Eax, 0x9677);  // no such group
    ASSERT_TRUE(CallBios(request, reply, "Unknown"));
    EXPECT_TRUE(reply.refused());
    CloseFlashDriver();
    EXPECT_TRUE(notebook.desktop().boxes().empty());
}

TEST_P(FlashChannel, NineXRouteRefusesMarkedRequestsBeforeTheDriver) {
    FlashTestMachine notebook(GetParam());
    ASSERT_TRUE(OpenFlashDriver());
    struct Case {
        uint8_t byte40;
        uint8_t byte41;
    };
    // Only {0, 0} is unmarked; the other three set byte 40, byte 41 or both.
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {0xFF, 0xFF}};
    for (const Case& c : cases) {
        BiosCallBlock request;
        request.setReg(Reg::Eax, 0x9610);
        request.set8(bios_call::kByte40, c.byte40);
        request.set8(bios_call::kByte41, c.byte41);
        BiosCallBlock reply;
        machine::ClearRequestLog();
        const bool reached = CallBios(request, reply, "WSBICheck");
        const bool marked = c.byte40 != 0 || c.byte41 != 0;
        // The NT route sends every request; the 9x route sends only unmarked ones and rejects
        // marked ones with false and no logged request.
        if (GetParam().nt || !marked) {
            EXPECT_TRUE(reached);
            EXPECT_EQ(machine::LoggedRequests().size(), 1u);
        } else {
            EXPECT_FALSE(reached);
            EXPECT_TRUE(machine::LoggedRequests().empty());
        }
    }
    CloseFlashDriver();
    EXPECT_TRUE(notebook.desktop().boxes().empty());
}

// Names each instance after its route, so a failure shows which route it came from.
INSTANTIATE_TEST_SUITE_P(Routes, FlashChannel, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
