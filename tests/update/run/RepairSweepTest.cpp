// A write cut at any block below the boot block, with any keep option, on
// either route, is repaired by one more run: the kept areas hold the bytes of
// the ROM before the first run, the rest holds the new BIOS, and the notebook
// boots. The kept areas come from the last good backup, never from the torn ROM.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "machine/BootModel.h"
#include "tests/update/run/RunPage.h"
#include "update/FlashWriteRecord.h"
#include "update/ReadBack.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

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

// Without a good copy of the ROM from before the interrupted write (the
// backup changed since, or none recorded), the areas cannot be kept: the user
// is told which and asked, No being the default; an unattended run refuses.
TEST_P(RepairSweep, WithoutAGoodCopyTheUserIsAskedAndUnattendedRefuses) {
    enum class Copy { Changed, NotRecorded };
    struct Case {
        const char* name;
        Copy copy;
        int answer;  // 0: unattended; kEnter: the default button
        bool programs;
    };
    constexpr int kEnter = -1;
    const Case cases[] = {
        {"backup changed since, No", Copy::Changed, platform::kIDNO, false},
        {"backup changed since, Enter", Copy::Changed, kEnter, false},
        {"backup changed since, Yes", Copy::Changed, platform::kIDYES, true},
        {"no backup recorded, unattended", Copy::NotRecorded, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        run.machine().setMachineKey("program_seconds", "0");
        const std::string workDir = run.machine().workDir();
        run.notebook.writeRomFile(rom);
        run.machine().setMachineKey("program_error_block", "3");
        start(run, kKeepPassword);
        ASSERT_EQ(run.programAnsweringSuccess(), ProgramOutcome::RomMayHaveChanged);
        run.machine().setMachineKey("program_error_block", "");
        const std::vector<uint8_t> torn = run.romFile();
        if (c.copy == Copy::Changed) {
            const std::optional<FlashWriteRecord> record = ReadFlashWriteRecord();
            ASSERT_TRUE(record && !record->backup.empty());
            run.machine().writeFile(workDir + "/backup/" + record->backup, "another ROM");
        } else {
            run.machine().writeFile(workDir + "/backup/last-write.txt",
                                    "state=writing\nmodel=QN\nkept=0x004\n");
        }
        start(run, kKeepPassword);
        process.options.unattended = c.answer == 0 ? 1 : 0;
        if (c.answer != 0) {
            if (c.answer != kEnter) run.desktop().answerBox(c.answer);
            run.desktop().answerBox(platform::kIDOK);  // the confirmation
        }
        const ProgramOutcome outcome = run.programAnsweringSuccess();

        const auto& boxes = run.desktop().boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].caption, "Keep Data Areas");
        EXPECT_NE(boxes[0].text.find("These areas cannot be kept: password."), std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(boxes[0].type, c.answer == 0 ? static_cast<unsigned>(platform::kMB_OK)
                                               : static_cast<unsigned>(platform::kMB_YESNO |
                                                                       platform::kMB_DEFBUTTON2));
        if (c.programs) {
            EXPECT_EQ(outcome, ProgramOutcome::Verified);
            EXPECT_TRUE(run.romFile() == image) << "nothing kept, nothing from the torn ROM";
        } else {
            EXPECT_EQ(outcome, ProgramOutcome::NotProgrammed);
            EXPECT_TRUE(run.romFile() == torn);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, RepairSweep, ::testing::ValuesIn(testing::kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
