// A write cut at any block below the boot block, with any keep option, on
// either route, is repaired by one more run: the kept areas hold the bytes of
// the ROM before the first run, the rest holds the new BIOS, and the notebook
// boots. The kept areas come from the last good backup, never from the torn ROM.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "machine/BootModel.h"
#include "platform/window/MessageBox.h"
#include "tests/update/run/RunPage.h"
#include "update/FlashWriteRecord.h"
#include "update/ReadBack.h"
#include "update/RomReadout.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::AreaPlace;
using testing::RunPage;

constexpr uint32_t kRomBytes = 0x80000;
constexpr uint32_t kBlocksBelowBootBlock = 8;  // the eighth cut short by the boot block
constexpr uint32_t kVerifyAll = kVerifySize | kVerifyModelId | kVerifyChecksum;

struct KeepOption {
    const char* word;
    uint32_t bits;
};
constexpr KeepOption kKeepOptions[] = {
    {"/spsw", kKeepPassword},
    {"/sdmi", kKeepDmi},
    {"/sbuc", kKeepBuCode},
    {"/sbbk", kKeepBootBlock},
    {"/sall", kKeepDmi | kKeepBuCode | kKeepPassword | kKeepBootBlock},
};

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

void CopyArea(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, AreaPlace place) {
    std::copy_n(from.begin() + place.offset, place.size, to.begin() + place.offset);
}

// The ROM a run with these keep bits must leave: the new image with the old
// ROM's bytes in each kept area.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& image,
                              uint32_t keep) {
    std::vector<uint8_t> expected = image;
    if (keep & kKeepDmi) CopyArea(expected, rom, testing::kDmiPlace);
    if (keep & kKeepBuCode) CopyArea(expected, rom, testing::kBuCodePlace);
    if (keep & kKeepPassword) {
        CopyArea(expected, rom, testing::kPasswordPlace);
        CopyArea(expected, rom, testing::kScPlace);
    }
    if (keep & kKeepBootBlock) {
        CopyArea(expected, rom, {kRomBytes - testing::kBootBlockBytes, testing::kBootBlockBytes});
    }
    return expected;
}

class RepairSweep : public testing::AreasRunTest {
  protected:
    // A start of the program: the ROM read, the image loaded under the keep
    // bits, the process's found areas as at a start.
    void start(RunPage& run, uint32_t keep) {
        process.statusWord &= ~uint32_t(0x0F);
        ASSERT_TRUE(ReadRom());
        process.areaMask = kVerifyAll | keep;
        process.options.unattended = 1;
        run.loadImage(image);
        run.desktop().clearRecords();
    }
};

TEST_P(RepairSweep, OneMoreRunKeepsTheAreasOfTheRomBeforeTheFirst) {
    RunPage run(GetParam());
    run.machine().setMachineKey("program_seconds", "0");
    const std::string workDir = run.machine().workDir();
    for (const KeepOption& option : kKeepOptions) {
        const std::vector<uint8_t> expected = Expected(rom, image, option.bits);
        for (uint32_t block = 0; block < kBlocksBelowBootBlock; ++block) {
            SCOPED_TRACE(std::string(option.word) + ", block " + std::to_string(block));
            fs::remove_all(workDir + "/backup");
            run.notebook.writeRomFile(rom);
            run.machine().setMachineKey("program_error_block", std::to_string(block));
            start(run, option.bits);
            EXPECT_EQ(run.programAnsweringSuccess(), ProgramOutcome::RomMayHaveChanged);
            const std::vector<uint8_t> torn = run.romFile();
            ASSERT_TRUE(torn != rom && torn != expected) << "the first run tore the ROM";

            run.machine().setMachineKey("program_error_block", "");
            start(run, option.bits);
            EXPECT_EQ(run.programAnsweringSuccess(), ProgramOutcome::Verified);
            const std::vector<uint8_t> now = run.romFile();
            const auto wrong =
                FirstReadBackDifference(now.data(), expected.data(), nullptr, kRomBytes, 0);
            EXPECT_FALSE(wrong.has_value()) << "first wrong byte at 0x" << std::hex << *wrong;
            EXPECT_EQ(machine::BootLine(machine::AssessBoot(run.machine().machineDir())),
                      "boots: yes");
            // The history says what was kept and from where.
            const std::vector<std::string> history = FileLines(workDir + "/backup/history.txt");
            ASSERT_FALSE(history.empty());
            const std::string& last = history.back();
            if (option.bits & ~uint32_t(kKeepBootBlock)) {
                EXPECT_NE(last.find(" from QN-031501-"), std::string::npos) << last;
            }
            EXPECT_NE(last.find("| outcome verified |"), std::string::npos) << last;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, RepairSweep, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
