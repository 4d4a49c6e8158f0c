// Flash that can be torn and a notebook that knows whether it boots: the BIOS
// writes rom.bin block by block with a marker of the write in progress, the
// boot block last; a power loss half way leaves a ROM part new, part erased,
// part old, and the boot model tells yes, recovery or no.

#include <filesystem>
#include <fstream>

#include "machine/BootModel.h"
#include "machine/FlashBlockWriter.h"
#include "machine/FlashWriteMarker.h"
#include "machine/MachineDirectory.h"
#include "machine/PhysicalMemory.h"
#include "machine/images/ImageBuilder.h"
#include "os/Services.h"
#include "tests/machine/NotebookFixture.h"
#include "tests/support/ChildProcess.h"
#include "tools/machine/MachineReport.h"

namespace machine_test {
namespace {

constexpr uint32_t kRomSize = 0x80000;
constexpr uint8_t kErased = 0xFF;

bool AllBytes(const Bytes& bytes, uint32_t from, uint32_t to, uint8_t value) {
    for (uint32_t i = from; i < to; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

bool SameBytes(const Bytes& a, const Bytes& b, uint32_t from, uint32_t to) {
    return std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
}

TEST(FlashBlocks, PlanWritesTheBootBlockLast) {
    struct Case {
        const char* name;
        uint32_t romSize, bootBlockSize;
        bool bootBlockToo;
        size_t blocks;
        machine::FlashBlock last;
    };
    const Case cases[] = {
        {"default boot block", kRomSize, 0x4000, true, 9, {8, 0x7C000, 0x4000, true}},
        {"boot block kept", kRomSize, 0x4000, false, 8, {7, 0x70000, 0xC000, false}},
        {"boot block of a segment", kRomSize, 0x10000, true, 8, {7, 0x70000, 0x10000, true}},
        {"no boot block", 0x20000, 0, true, 2, {1, 0x10000, 0x10000, false}},
        {"all boot block", 0x20000, 0x40000, true, 1, {0, 0, 0x20000, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<machine::FlashBlock> blocks =
            machine::PlanFlashBlocks(c.romSize, c.bootBlockSize, c.bootBlockToo);
        ASSERT_EQ(blocks.size(), c.blocks);
        uint32_t next = 0;
        for (const machine::FlashBlock& block : blocks) {
            EXPECT_EQ(block.offset, next) << "blocks follow each other";
            next += block.size;
        }
        EXPECT_EQ(blocks.back().index, c.last.index);
        EXPECT_EQ(blocks.back().offset, c.last.offset);
        EXPECT_EQ(blocks.back().size, c.last.size);
        EXPECT_EQ(blocks.back().bootBlock, c.last.bootBlock);
    }
}

class TornFlashTest : public NotebookTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine.ready());
        startFlashService();
        newImage = tarvik::imagebuilder::BuildDemoImage();
        before = rom();
        ASSERT_NE(newImage, before);
    }

    // Programs the demo image through the NT driver as the program does; true
    // when the BIOS carried it out.
    bool programImage(uint32_t flags = 0x01) {
        platform::Handle handle = openNt();
        if (handle == platform::kINVALID_HANDLE_VALUE) return false;
        Mapped workArea(68), type(27);
        ntRomInfo(handle, workArea, type);
        Mapped image(0);
        image.bytes = newImage;
        image.map = std::make_unique<platform::MappedBuffer>(image.bytes.data(), kRomSize);
        ProgramList list(image.address(), workArea.address());
        Bytes block(80, 0);
        PutRegs(block, 4, Regs{0x9616, 1, flags, 4096, list.address(), 0});
        Put(block, 48, image.address());
        Put(block, 60, kRomSize);
        Put(block, 64, image.address() + uint32_t(FindModule(newImage)));
        Put(block, 68, workArea.address());
        if (!send(handle, machine::kIoctlProgram, block)) return false;
        return Get(block, 0) == 0;
    }

    // Programs in a child process, which the power loss ends; its exit code.
    int programInChild() {
        tarvik::testing::ChildProcess child;
        if (!child.startFunction([this] { return programImage() ? 0 : 2; })) return -1;
        return child.waitForExit(60000);
    }

    std::string restartLog() const {
        std::ifstream file(machine::RestartLogPath(machine.machineDir()));
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string show() { return tarvik::machinetool::DescribeMachine(machine.machineDir()); }

    Bytes newImage;
    Bytes before;
};

TEST_F(TornFlashTest, CompleteWriteLeavesNoMarkerAndBoots) {
    ASSERT_TRUE(programImage());
    EXPECT_EQ(rom(), newImage);
    EXPECT_FALSE(std::filesystem::exists(machine::FlashWriteMarkerPath(machine.machineDir())));
    EXPECT_EQ(machine::BootLine(machine::AssessBoot(machine.machineDir())), "boots: yes");
    EXPECT_EQ(machine.clock().sleptMs(), 2000u) << "the blocks take the programming time";
}

TEST_F(TornFlashTest, PowerLossHalfWayLeavesATornRomThatBootsToRecovery) {
    machine.setMachineKey("fail", "power_loss");
    EXPECT_EQ(programInChild(), 1) << "the process ended at the power loss";

    // Nine blocks: four written, the fifth erased, the rest and the boot block old.
    const Bytes now = rom();
    ASSERT_EQ(now.size(), kRomSize);
    EXPECT_TRUE(SameBytes(now, newImage, 0, 0x40000));
    EXPECT_TRUE(AllBytes(now, 0x40000, 0x50000, kErased));
    EXPECT_TRUE(SameBytes(now, before, 0x50000, kRomSize));
    EXPECT_NE(restartLog().find("power_loss block=4 offset=0x40000"), std::string::npos)
        << restartLog();
    const std::string report = show();
    EXPECT_NE(report.find("\nboots: recovery (flash write interrupted at 0x40000)\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("power losses:" + std::string(9, ' ') + "1\n"), std::string::npos)
        << report;

    // From the boot block: the flash calls work, other services do not.
    platform::Handle handle = openNt();
    ASSERT_NE(handle, platform::kINVALID_HANDLE_VALUE);
    Mapped workArea(68), type(27);
    EXPECT_EQ(Get(ntRomInfo(handle, workArea, type), 0), 0u);
    struct Call {
        const char* name;
        Regs regs;
        bool works;
    };
    const Call calls[] = {
        {"interface check", {0x9610, 0x00, 0, 0, 0, 0}, true},
        {"video memory", {0x9602, 0, 0, 0, 0, 0}, false},
        {"processor", {0x9610, 0x01, 0, 0, 0, 0}, false},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        Bytes block(80, 0);
        PutRegs(block, 4, call.regs);
        ASSERT_TRUE(send(handle, machine::kIoctlBiosCall, block));
        EXPECT_EQ(Get(block, 0) == 0, call.works);
        if (!call.works) {
            EXPECT_EQ(Ah(GetRegs(block, 4)), 0x86) << "not supported";
        }
    }

    // A complete good write brings it back.
    machine.setMachineKey("fail", "");
    ASSERT_TRUE(programImage());
    EXPECT_EQ(rom(), newImage);
    EXPECT_NE(show().find("\nboots: yes\n"), std::string::npos);
}

TEST_F(TornFlashTest, WriteInterruptedAtAChosenBlockLeavesThatBlockErased) {
    struct Case {
        const char* key;
        uint32_t block;
        bool processEnds;  // a power loss; otherwise the BIOS reports a failure
    };
    const Case cases[] = {
        {"power_loss_block", 0, true},     {"power_loss_block", 2, true},
        {"power_loss_block", 7, true},     {"program_error_block", 0, false},
        {"program_error_block", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.block));
        writeRom(before);
        machine.setMachineKey(c.key, std::to_string(c.block));
        if (c.processEnds) {
            EXPECT_EQ(programInChild(), 1);
            const std::string line = "power_loss block=" + std::to_string(c.block) + " ";
            EXPECT_NE(restartLog().find(line), std::string::npos) << restartLog();
        } else {
            EXPECT_FALSE(programImage());
        }
        machine.setMachineKey(c.key, "");
        const Bytes now = rom();
        // Block 7 ends where the default boot block of 16 KiB starts.
        const uint32_t start = c.block * 0x10000;
        const uint32_t end = std::min(start + 0x10000, kRomSize - 0x4000);
        EXPECT_TRUE(SameBytes(now, newImage, 0, start));
        EXPECT_TRUE(AllBytes(now, start, end, kErased));
        EXPECT_TRUE(SameBytes(now, before, end, kRomSize));
        char reason[64];
        std::snprintf(reason, sizeof reason, "boots: recovery (flash write interrupted at 0x%x)",
                      unsigned(start));
        EXPECT_EQ(machine::BootLine(machine::AssessBoot(machine.machineDir())), reason);
        std::filesystem::remove(machine::FlashWriteMarkerPath(machine.machineDir()));
    }
    // A block the write does not reach interrupts nothing.
    writeRom(before);
    machine.setMachineKey("program_error_block", "9");
    EXPECT_TRUE(programImage());
    EXPECT_EQ(rom(), newImage);
}

TEST_F(TornFlashTest, TornBootBlockDoesNotBootUntilReset) {
    // One segment below a boot block of seven: the power fails in the boot block.
    machine.setMachineKey("boot_block_size", "0x70000");
    machine.setMachineKey("fail", "power_loss");
    EXPECT_EQ(programInChild(), 1);
    EXPECT_TRUE(AllBytes(rom(), 0x10000, kRomSize, kErased));
    EXPECT_NE(show().find("\nboots: no (boot block write interrupted at 0x10000)\n"),
              std::string::npos)
        << show();
    EXPECT_EQ(openNt(), platform::kINVALID_HANDLE_VALUE) << "nothing runs the driver";

    ASSERT_TRUE(machine::ResetMachineDirectory(machine.machineDir()));
    // The reset forgets the running services: start the installed one again.
    platform::ScHandle manager = platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS);
    platform::ScHandle service =
        platform::OpenServiceA(manager, "flash", platform::kSERVICE_ALL_ACCESS);
    ASSERT_NE(service, 0);
    EXPECT_TRUE(platform::StartServiceA(service));
    platform::CloseServiceHandle(service);
    platform::CloseServiceHandle(manager);
    EXPECT_EQ(machine::BootLine(machine::AssessBoot(machine.machineDir())), "boots: yes");
    EXPECT_NE(openNt(), platform::kINVALID_HANDLE_VALUE);
}

TEST_F(TornFlashTest, RomWrittenFromOutsideIsJudgedByWhatItHolds) {
    struct Case {
        const char* name;
        void (*change)(tarvik::imagebuilder::ImageSpec&);
        const char* line;
    };
    const Case cases[] = {
        {"the notebook's model", [](tarvik::imagebuilder::ImageSpec&) {}, "boots: yes"},
        {"another model", [](tarvik::imagebuilder::ImageSpec& s) { s.modelId = "XY"; },
         "boots: recovery (model ID \"XY\", not \"QN\")"},
        {"no F segment", [](tarvik::imagebuilder::ImageSpec& s) { s.fSegment.reset(); },
         "boots: recovery (no F segment)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarvik::imagebuilder::ImageSpec spec = tarvik::imagebuilder::DemoImageSpec();
        c.change(spec);
        writeRom(tarvik::imagebuilder::BuildImage(spec));
        EXPECT_EQ(machine::BootLine(machine::AssessBoot(machine.machineDir())), c.line);
    }
    // A marker of an interrupted write outweighs a good ROM.
    writeRom(before);
    ASSERT_TRUE(machine::WriteFlashWriteMarker(machine.machineDir(), {2, 0x20000, 0x10000, false}));
    EXPECT_EQ(machine::BootLine(machine::AssessBoot(machine.machineDir())),
              "boots: recovery (flash write interrupted at 0x20000)");
}

}  // namespace
}  // namespace machine_test
