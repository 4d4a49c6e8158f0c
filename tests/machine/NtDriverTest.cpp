// The NT driver "\\.\flash": blocks of 80 bytes built by hand, every I/O
// control, bounds checks and the faults that refuse a request.

#include <cstring>
#include <thread>

#include "machine/Bios.h"
#include "machine/MachineDirectory.h"
#include "machine/RequestLog.h"
#include "machine/images/ImageBuilder.h"
#include "os/Device.h"
#include "tests/machine/NotebookFixture.h"

namespace machine_test {
namespace {

// The ROM spans 0x80000 bytes. 0xFFF80000 + 0x80000 = 0x100000000, so the ROM ends exactly at the
// top of the 32-bit physical space.
constexpr uint32_t kRomSize = 0x80000;
constexpr uint32_t kRomPhysical = 0xFFF80000;

class NtDriverTest : public NotebookTest {
  protected:
    // The order matters: openNt succeeds only while the flash service runs, so the service is
    // started first.
    void SetUp() override {
        ASSERT_TRUE(machine.ready());
        startFlashService();
        handle = openNt();
        ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    }

    // Programming request of the NT route with the given flag word.
    Bytes programBlock(uint32_t flags, uint32_t module, uint32_t image, uint32_t length,
                       uint32_t workArea, uint32_t list) {
        // Layout: the status at 0, the registers at 4 with eax 0x9616, ebx 1, ecx flags, edx 4096
        // and esi list. Then the image at 48, the length at 60, the module at 64, the work area at
        // 68 and 2 at 76.
        Bytes block(80, 0);
        PutRegs(block, 4, Regs{0x9616, 1, flags, 4096, list, 0});
        Put(block, 48, image);
        Put(block, 60, length);
        Put(block, 64, module);
        Put(block, 68, workArea);
        Put(block, 76, 0x02);
        return block;
    }

    platform::Handle handle = platform::kINVALID_HANDLE_VALUE;
};

TEST_F(NtDriverTest, BaseQueryGivesAnAddressThroughWhichTheFSegmentIsRead) {
    Bytes block(80, 0);
    // All ones at offset 72 asks for the base, which comes back in the same place.
    Put(block, 72, 0xFFFFFFFF);
    ASSERT_TRUE(send(handle, machine::kIoctlBiosCall, block));
    uint32_t base = Get(block, 72);
    ASSERT_NE(base, 0u);
    const uint8_t* fSegment = platform::ResolveAddress(base, 0x10000);
    ASSERT_NE(fSegment, nullptr);
    Bytes image = rom();
    // The window shows the last 64 KiB of the ROM, which start at 0x80000 - 0x10000 = 0x70000. The
    // next check proves the window is exactly 0x10000 bytes long.
    EXPECT_EQ(0, std::memcmp(fSegment, &image[kRomSize - 0x10000], 0x10000));
    EXPECT_EQ(platform::ResolveAddress(base, 0x10001), nullptr);
}

TEST_F(NtDriverTest, RomInfoReportsSizeFlagsAddressPartAndWorkArea) {
    // The flags 0x1A3 come back with 0xA3 in the low byte of edx.
    machine.setMachineKey("rom_flags", "0x1A3");
    Mapped workArea(68);
    // The 27 bytes are prefilled with 0xEE, so a name without a terminator would make EXPECT_STREQ
    // fail.
    Mapped type(27, 0xEE);
    Bytes reply = ntRomInfo(handle, workArea, type);
    EXPECT_EQ(Get(reply, 0), 0u);
    Regs out = GetRegs(reply, 4);
    EXPECT_EQ(Ah(out), 0);
    EXPECT_EQ(out.ecx & 0xFF, 8u);
    EXPECT_EQ(out.edx & 0xFF, 0xA3u);
    EXPECT_EQ(out.edi, kRomPhysical);
    EXPECT_STREQ(reinterpret_cast<const char*>(type.bytes.data()), "SST 39SF040");
    EXPECT_NE(workArea.bytes, Bytes(68, 0));
}

TEST_F(NtDriverTest, PartNameIsCutTo26Characters) {
    // The 40 characters are cut to 26, leaving the 27th byte of the buffer for the terminator.
    machine.setMachineKey("flash_part", std::string(40, 'X'));
    Mapped workArea(68);
    Mapped type(27, 0xEE);
    ntRomInfo(handle, workArea, type);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(type.bytes.data())), std::string(26, 'X'));
}

TEST_F(NtDriverTest, RomInfoWithUnmappedWorkAreaOrListIsRefused) {
    Mapped type(27);
    // Both 0 and 0x7FFFFFF0 are unmapped. The request is still delivered, but the status word at
    // offset 0 comes back as all ones.
    for (uint32_t bad : {0u, 0x7FFFFFF0u}) {
        Bytes block(80, 0);
        PutRegs(block, 4, Regs{0x9616, 0, 0, 0, bad, bad});
        ASSERT_TRUE(send(handle, machine::kIoctlBiosCall, block));
        EXPECT_EQ(Get(block, 0), 0xFFFFFFFFu) << bad;
    }
}

TEST_F(NtDriverTest, PhysicalCopyCopiesTheRomAndReportsItsMappedAddress) {
    Mapped destination(kRomSize);
    Bytes block(80, 0);
    // Offset 44 holds the physical source, 56 the destination and 60 the length. The reply's
    // offset 8 holds an address that resolves to the copied ROM.
    Put(block, 44, kRomPhysical);
    Put(block, 56, destination.address());
    Put(block, 60, kRomSize);
    ASSERT_TRUE(send(handle, machine::kIoctlPhysicalCopy, block));
    EXPECT_EQ(Get(block, 0), 0u);
    EXPECT_EQ(destination.bytes, rom());
    const uint8_t* mapped = platform::ResolveAddress(Get(block, 8), kRomSize);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(0, std::memcmp(mapped, destination.bytes.data(), kRomSize));
}

struct BadCopy {
    const char* name;
    uint32_t physical;
    // The offset is added to the buffer's address, so the cases can start the copy inside the
    // buffer.
    uint32_t destinationOffset;  // from the start of a 4 KiB buffer
    uint32_t length;
};

TEST_F(NtDriverTest, PhysicalCopyOutsideWhatWasMappedIsRefused) {
    // The failing ranges are: 0x1001 is one byte past 4 KiB, 0xFF0 + 0x20 = 0x1010 runs past the
    // end, the ROM minus 0x10 starts 16 bytes before the ROM, and 0x200000 lies in no memory.
    const BadCopy cases[] = {
        {"destination too small", kRomPhysical, 0, 0x1001},
        {"destination starts inside, ends outside", kRomPhysical, 0xFF0, 0x20},
        {"physical range below the ROM", kRomPhysical - 0x10, 0, 0x20},
        {"physical range in no memory", 0x200000, 0, 0x10},
    };
    for (const BadCopy& c : cases) {
        Mapped destination(0x1000, 0x5A);
        Bytes block(80, 0);
        Put(block, 44, c.physical);
        Put(block, 56, destination.address() + c.destinationOffset);
        Put(block, 60, c.length);
        ASSERT_TRUE(send(handle, machine::kIoctlPhysicalCopy, block)) << c.name;
        EXPECT_EQ(Get(block, 0), 0xFFFFFFFFu) << c.name;
        // Each destination is prefilled with 0x5A, so any partial copy before the refusal would
        // show here.
        EXPECT_EQ(destination.bytes, Bytes(0x1000, 0x5A)) << c.name;
    }
}

// An undelivered request returns false, sets the thread's last error and resets the returned
// count. The count starts at 7 so that the reset to 0 is visible. The sizes show that NT requests
// must be exactly 80 bytes in and out.
TEST_F(NtDriverTest, UndeliverableRequestsFailWithAWindowsError) {
    struct Case {
        const char* name;
        uint32_t code;
        uint32_t inSize;
        uint32_t outSize;
        uint32_t error;
    } cases[] = {
        {"short input", machine::kIoctlBiosCall, 79, 80, platform::kERROR_INVALID_PARAMETER},
        {"long output", machine::kIoctlBiosCall, 80, 81, platform::kERROR_INVALID_PARAMETER},
        {"9x block size on NT code", machine::kIoctlProgram, 40, 40,
         platform::kERROR_INVALID_PARAMETER},
        {"unknown code", 0x222004, 80, 80, platform::kERROR_NOT_SUPPORTED},
        {"9x code on the NT driver", machine::kIoctlVxdCall, 32, 32,
         platform::kERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        Bytes in(c.inSize, 0), out(c.outSize, 0);
        uint32_t returned = 7;
        // The error is cleared first, so a stale code from the previous case cannot pass the
        // check.
        platform::SetLastError(0);
        EXPECT_FALSE(platform::DeviceIoControl(handle, c.code, in.data(), c.inSize, out.data(),
                                               c.outSize, &returned))
            << c.name;
        EXPECT_EQ(platform::GetLastError(), c.error) << c.name;
        EXPECT_EQ(returned, 0u) << c.name;
    }
    Bytes block(80, 0);
    // This also shows that an unknown handle fails with a null returned-count pointer.
    EXPECT_FALSE(platform::DeviceIoControl(0x7777, machine::kIoctlBiosCall, block.data(), 80,
                                           block.data(), 80, nullptr));
    EXPECT_EQ(platform::GetLastError(), platform::kERROR_INVALID_HANDLE);
}

TEST_F(NtDriverTest, LastErrorBelongsToTheThread) {
    Bytes in(10, 0);
    // The 10-byte block fails with an invalid-parameter error on this thread, while a new thread
    // reads 0.
    EXPECT_FALSE(platform::DeviceIoControl(handle, machine::kIoctlBiosCall, in.data(), 10,
                                           in.data(), 10, nullptr));
    uint32_t otherThread = 12345;
    std::thread([&] { otherThread = platform::GetLastError(); }).join();
    EXPECT_EQ(otherThread, 0u);
    EXPECT_EQ(platform::GetLastError(), platform::kERROR_INVALID_PARAMETER);
}

TEST_F(NtDriverTest, RequestLogHoldsTheBytesThatReachedTheDriver) {
    // The log is cleared, so the single entry must be this request. sent is copied before send
    // overwrites block with the reply.
    machine::ClearRequestLog();
    Bytes block(80, 0);
    PutRegs(block, 4, Regs{0x9610, 0, 0, 0, 0, 0});
    Bytes sent = block;
    ASSERT_TRUE(send(handle, machine::kIoctlBiosCall, block));
    std::vector<machine::LoggedRequest> log = machine::LoggedRequests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].code, machine::kIoctlBiosCall);
    EXPECT_EQ(log[0].input, sent);
    EXPECT_EQ(log[0].reply, block);
}

class NtProgramTest : public NtDriverTest, public DemoProgramming {
  protected:
    // An ASSERT in the base SetUp returns only from that function, so the fatal-failure check is
    // needed. The ROM-information request runs first because the driver fills the work area, and
    // programming refuses a work area it did not hand out.
    void SetUp() override {
        NtDriverTest::SetUp();
        if (HasFatalFailure()) return;
        ntRomInfo(handle, workArea, type);
        ASSERT_TRUE(mapDemoImage(workArea.address()));
        ASSERT_EQ(image.bytes.size(), kRomSize);
        // A snapshot of the ROM before any programming is kept, so each refusal can be checked
        // against it.
        before = rom();
    }

    bool program(uint32_t flags) {
        Bytes block = programBlock(flags, image.address() + uint32_t(module), image.address(),
                                   kRomSize, workArea.address(), list->address());
        EXPECT_TRUE(send(handle, machine::kIoctlProgram, block));
        // Success needs both a status other than all ones and AH equal to 0.
        return Get(block, 0) != 0xFFFFFFFF && Ah(GetRegs(block, 4)) == 0;
    }

    Mapped workArea{68};
    Mapped type{27};
    Bytes before;
};

TEST_F(NtProgramTest, ProgrammingWritesExactlyTheImage) {
    ASSERT_TRUE(program(0x01));
    EXPECT_EQ(rom(), image.bytes);
    // A full write of the ROM sleeps 2000 ms on the simulated clock. With bit one clear, the BIOS
    // setting becomes "0".
    EXPECT_EQ(machine.clock().sleptMs(), 2000u);
    EXPECT_EQ(biosSetting("load_cmos_defaults"), "0");
}

TEST_F(NtProgramTest, FlagBitZeroClearKeepsTheBootBlock) {
    // With 0x8000 as the boot block and flag bit zero clear, the ROM's bytes from 0x78000 to
    // 0x80000 keep their old content while the rest takes the image.
    machine.setMachineKey("boot_block_size", "0x8000");
    ASSERT_TRUE(program(0x00));
    Bytes now = rom();
    Bytes expected = image.bytes;
    std::copy(before.end() - 0x8000, before.end(), expected.end() - 0x8000);
    EXPECT_EQ(now, expected);
    // This confirms the image differs in the boot block, so the equality above proves the block
    // was kept.
    EXPECT_NE(now, image.bytes);
}

TEST_F(NtProgramTest, FlagBitOneNotesLoadCmosDefaults) {
    // 0x03 sets bit one as well as bit zero.
    ASSERT_TRUE(program(0x03));
    EXPECT_EQ(biosSetting("load_cmos_defaults"), "1");
}

TEST_F(NtProgramTest, ProgrammedRomIsWhatTheDriverShowsNext) {
    ASSERT_TRUE(program(0x01));
    Mapped destination(kRomSize);
    Bytes block(80, 0);
    Put(block, 44, kRomPhysical);
    Put(block, 56, destination.address());
    Put(block, 60, kRomSize);
    ASSERT_TRUE(send(handle, machine::kIoctlPhysicalCopy, block));
    EXPECT_EQ(destination.bytes, image.bytes);
}

TEST_F(NtProgramTest, RequestsABiosWouldRefuseLeaveTheRomAlone) {
    Mapped foreignWorkArea(68);
    // This buffer is 0x70000 bytes, so a ROM-sized length reaches 0x10000 bytes past its mapping.
    Mapped shortImage(kRomSize - 0x10000);
    struct Case {
        const char* name;
        uint32_t module;
        uint32_t image;
        uint32_t length;
        uint32_t workArea;
        uint32_t list;
    } cases[] = {
        {"module not at A!FR", image.address() + uint32_t(module) + 16, image.address(), kRomSize,
         workArea.address(), list->address()},
        {"module unmapped", 0x7FFF0000, image.address(), kRomSize, workArea.address(),
         list->address()},
        {"work area not handed out", image.address() + uint32_t(module), image.address(), kRomSize,
         foreignWorkArea.address(), list->address()},
        {"length not the ROM size", image.address() + uint32_t(module), shortImage.address(),
         kRomSize - 0x10000, workArea.address(), list->address()},
        {"image reaches past its mapping", image.address() + uint32_t(module), shortImage.address(),
         kRomSize, workArea.address(), list->address()},
        {"address list unmapped", image.address() + uint32_t(module), image.address(), kRomSize,
         workArea.address(), 0x7FFF0000},
    };
    // Each case changes one field of an otherwise valid request. A refusal shows as an all-ones
    // status and a nonzero AH, with the ROM unchanged.
    for (const Case& c : cases) {
        Bytes block = programBlock(1, c.module, c.image, c.length, c.workArea, c.list);
        ASSERT_TRUE(send(handle, machine::kIoctlProgram, block)) << c.name;
        EXPECT_EQ(Get(block, 0), 0xFFFFFFFFu) << c.name;
        EXPECT_NE(Ah(GetRegs(block, 4)), 0) << c.name;
        EXPECT_EQ(rom(), before) << c.name;
    }
    // The clock reads 0, which shows that no case reached the timed write.
    EXPECT_EQ(machine.clock().sleptMs(), 0u);
}

TEST_F(NtProgramTest, ProgramFaultRefusesAndKeepsTheRom) {
    machine.setMachineKey("fail", "program");
    EXPECT_FALSE(program(1));
    EXPECT_EQ(rom(), before);
}

TEST_F(NtProgramTest, WorkAreaOfAnotherMachineIsRefused) {
    // Another machine directory hands out another work area.
    ASSERT_TRUE(machine::EnsureMachineDirectory(machine.workDir() + "/other"));
    // Filled with the other directory's nonce, this buffer holds a well-formed work area that this
    // machine still refuses.
    Mapped otherWorkArea(68);
    machine::FillWorkArea(otherWorkArea.bytes.data(),
                          machine::MachineNonce(machine.workDir() + "/other"), kRomSize);
    Bytes block = programBlock(1, image.address() + uint32_t(module), image.address(), kRomSize,
                               otherWorkArea.address(), list->address());
    ASSERT_TRUE(send(handle, machine::kIoctlProgram, block));
    EXPECT_EQ(Get(block, 0), 0xFFFFFFFFu);
    EXPECT_EQ(rom(), before);
}

struct FaultCase {
    const char* fault;
    uint32_t code;
    Regs regs;
};

TEST_F(NtDriverTest, InjectedFaultsRefuseTheirRequest) {
    Mapped workArea(68), type(27), destination(16);
    const FaultCase cases[] = {
        {"rom_info", machine::kIoctlBiosCall, Regs{0x9616, 0, 0, 0, 0, 0}},
        {"bios_interface", machine::kIoctlBiosCall, Regs{0x9610, 0, 0, 0, 0, 0}},
        {"rom_data", machine::kIoctlPhysicalCopy, Regs{}},
    };
    for (const FaultCase& c : cases) {
        // The fault is cleared after each case, so the next case fails only because of its own
        // fault.
        machine.setMachineKey("fail", c.fault);
        Bytes reply;
        // Only the rom_info fault needs the mapped work area and address list that ntRomInfo
        // builds.
        if (std::string(c.fault) == "rom_info") {
            reply = ntRomInfo(handle, workArea, type);
        } else {
            reply.assign(80, 0);
            PutRegs(reply, 4, c.regs);
            Put(reply, 44, kRomPhysical);
            Put(reply, 56, destination.address());
            Put(reply, 60, 16);
            ASSERT_TRUE(send(handle, c.code, reply)) << c.fault;
        }
        EXPECT_EQ(Get(reply, 0), 0xFFFFFFFFu) << c.fault;
        machine.setMachineKey("fail", "");
    }
}

TEST_F(NtDriverTest, DriverOpenFaultKeepsBothDevicesShut) {
    // One driver_open fault also keeps the 9x device shut.
    machine.setMachineKey("fail", "driver_open");
    EXPECT_EQ(openNt(), platform::kINVALID_HANDLE_VALUE);
    prepareVxd();
    EXPECT_EQ(openVxd(), platform::kINVALID_HANDLE_VALUE);
}

TEST_F(NtDriverTest, RomOfABadSizeKeepsTheDriverFromStarting) {
    // A ROM of 0x10001 bytes makes the open fail with a general failure error, and the driver does
    // not rewrite the file.
    writeRom(Bytes(0x10000 + 1, 0xFF));
    EXPECT_EQ(openNt(), platform::kINVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), platform::kERROR_GEN_FAILURE);
    EXPECT_EQ(rom().size(), 0x10001u);
}

}  // namespace
}  // namespace machine_test
