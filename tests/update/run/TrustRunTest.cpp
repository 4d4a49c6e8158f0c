// A programming run never reports success for a ROM that does not hold the new
// BIOS: images of another size, ROMs that could not be read, writes the BIOS
// did not carry out, and the backup kept of the ROM it replaces.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "machine/images/ImageBuilder.h"
#include "platform/window/MessageBox.h"
#include "tests/update/run/RunPage.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using imagebuilder::BuildImage;
using imagebuilder::ImageSpec;
using testing::kRoutes;
using testing::RouteCase;
using testing::RunPage;

constexpr char kLoaded[] = "Loading BIOS binary file OK !!!";
constexpr char kNewFile[] = "File: new.bin, 524288 bytes";
constexpr char kOk[] = "Program BIOS OK !!!!!!";
constexpr char kError[] = "Program BIOS Error !!!!!!";
constexpr int kSuccessTemplate = 140;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Captions(RunPage& run) {
    std::vector<std::string> captions;
    for (const auto& box : run.desktop().boxes()) captions.push_back(box.caption);
    return captions;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> FileLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The .bin files of the backup folder.
std::vector<fs::path> BackupFiles(const std::string& workDir) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(workDir + "/backup", error)) {
        if (entry.path().extension() == ".bin") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class TrustRun : public ::testing::TestWithParam<RouteCase> {
  protected:
    void SetUp() override {
        rom = BuildImage(testing::RomWithAreasSpec());
        image = BuildImage(testing::ImageWithAreasSpec());
        ASSERT_FALSE(rom.empty());
        ASSERT_FALSE(image.empty());
    }
    void prepare(RunPage& run, uint32_t areaMask, const std::vector<uint8_t>& newImage) {
        ASSERT_TRUE(run.installRom(rom));
        process.areaMask = areaMask;
        run.loadImage(newImage);
        ASSERT_EQ(process.newImage.length, newImage.size());
        run.desktop().clearRecords();
    }

    static constexpr uint32_t kVerifyAll = kVerifySize | kVerifyModelId | kVerifyChecksum;
    std::vector<uint8_t> rom;
    std::vector<uint8_t> image;
};

TEST_P(TrustRun, ImageOfAnotherSizeIsRefusedWhateverTheChecksSay) {
    ImageSpec spec = testing::ImageWithAreasSpec();
    spec.size = 0x100000;  // 1 MiB for a 512 KiB ROM
    const std::vector<uint8_t> large = BuildImage(spec);
    ASSERT_EQ(large.size(), 0x100000u);
    RunPage run(GetParam());
    prepare(run, kVerifyModelId, large);  // size and checksum checks off
    run.programAnsweringSuccess();

    const auto& boxes = run.desktop().boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].caption, "Program ROM");
    EXPECT_EQ(boxes[1].text,
              "BIOS image size is not the flash ROM size !\nImage: 1048576 bytes, flash ROM: "
              "524288 bytes.\nNothing was programmed.");
    EXPECT_EQ(boxes[2].text, "Program ROM Fail !");
    EXPECT_EQ(run.statusLines().back(), kError);
    const std::vector<int> shown = run.shownTemplates();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kSuccessTemplate), 0);
    EXPECT_TRUE(run.romFile() == rom) << "the ROM is unchanged";
}

TEST_P(TrustRun, RomThatCouldNotBeReadIsNeitherListedSavedKeptNorCompared) {
    RunPage run(GetParam());
    run.notebook.setFaults("rom_data");
    ASSERT_TRUE(run.installRom(rom));
    EXPECT_EQ(process.romDataRead, 0);
    const auto& listed = run.list(1002).lines();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "ROM BIOS could not be read !"),
              listed.end());
    for (const std::string& line : listed) EXPECT_FALSE(Has(line, "CheckSum")) << line;

    // SAVE refuses before it asks for a name.
    run.desktop().clearRecords();
    run.desktop().setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField, "saved.bin");
    run.desktop().click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
    SaveRomToFile();
    ASSERT_EQ(run.desktop().boxes().size(), 1u);
    EXPECT_EQ(run.desktop().boxes()[0].text,
              "The ROM BIOS could not be read !\nThere is nothing to save.");
    EXPECT_FALSE(fs::exists(run.machine().workDir() + "/saved.bin"));
    EXPECT_FALSE(Has(run.statusLines().empty() ? "" : run.statusLines().back(), "Save BIOS"));

    struct Case {
        const char* name;
        uint32_t areaMask;
        int32_t verifyReleaseDate;
        const char* reason;
    };
    const Case cases[] = {
        {"keeps the DMI data", kVerifyAll | kKeepDmi, 0, "Its data areas and boot block"},
        {"keeps the boot block", kVerifyChecksum | kKeepBootBlock, 0,
         "Its data areas and boot block"},
        {"compares the model ID", kVerifyModelId, 0, "cannot be compared"},
        {"compares the release date", 0, 1, "cannot be compared"},
    };
    run.notebook.setFaults("");  // the ROM could be read now; the run must not take zeros for it
    run.loadImage(image);
    const std::vector<uint8_t> loaded(process.newImage.data,
                                      process.newImage.data + process.newImage.length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.desktop().clearRecords();
        process.areaMask = c.areaMask;
        process.options.verifyReleaseDate = c.verifyReleaseDate;
        const size_t linesBefore = run.statusLines().size();
        OnProgramBios();
        ASSERT_EQ(run.desktop().boxes().size(), 1u) << "refused before the confirmation";
        EXPECT_EQ(run.desktop().boxes()[0].caption, "Read ROM");
        EXPECT_TRUE(Has(run.desktop().boxes()[0].text, c.reason)) << run.desktop().boxes()[0].text;
        EXPECT_EQ(run.statusLines().size(), linesBefore);
        EXPECT_TRUE(run.romFile() == rom);
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), process.newImage.data))
            << "nothing was copied from the unread ROM";
        EXPECT_FALSE(fs::exists(run.machine().workDir() + "/backup"));
    }
}

TEST_P(TrustRun, StaleSegmentEndsInAnErrorWithoutTheSuccessDialog) {
    RunPage run(GetParam());
    prepare(run, kVerifyAll, image);
    run.notebook.setFaults("program_stale");
    run.programAnsweringSuccess();

    // The stale segment is the first one the write changes: its first changed byte.
    size_t first = 0;
    while (first < rom.size() && rom[first] == image[first]) ++first;
    ASSERT_LT(first, rom.size());
    char offset[32];
    std::snprintf(offset, sizeof offset, "at offset 0x%zX.", first);

    EXPECT_EQ(Captions(run), (std::vector<std::string>{"Warning", "Verify ROM"}));
    const std::string text = run.desktop().boxes().back().text;
    EXPECT_TRUE(Has(text, offset)) << text;
    const std::vector<fs::path> backups = BackupFiles(run.machine().workDir());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(Has(text, backups[0].string())) << text;
    EXPECT_EQ(run.statusLines(),
              (std::vector<std::string>{kLoaded, kNewFile, "Programming.........", kError}));
    EXPECT_EQ(run.shownTemplates(), std::vector<int>{GetParam().nt ? 138 : 153})
        << "no success dialog";
    EXPECT_TRUE(run.restartLog().empty());
    EXPECT_EQ(process.newImage.length, image.size()) << "the image stays loaded for another try";
    const std::vector<std::string> history =
        FileLines(run.machine().workDir() + "/backup/history.txt");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(Has(history[0], kError)) << history[0];
}

TEST_P(TrustRun, NormalRunKeepsTheOldRomInBackupAndAHistoryLine) {
    RunPage run(GetParam());
    // A different file already holds the first name: it is left alone.
    prepare(run, kVerifyAll | kKeepDmi, image);
    const std::string workDir = run.machine().workDir();
    fs::create_directory(workDir + "/backup");
    const std::string firstName = "QN-031501-" + [] {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(process.romImage.checksum));
        return std::string(hex);
    }();
    run.machine().writeFile(workDir + "/backup/" + firstName + ".bin", "another notebook");
    run.programAnsweringSuccess();

    EXPECT_EQ(run.statusLines().back(), kOk);
    EXPECT_EQ(FileBytes(workDir + "/backup/" + firstName + ".bin"),
              std::vector<uint8_t>({'a', 'n', 'o', 't', 'h', 'e', 'r', ' ', 'n', 'o', 't', 'e', 'b',
                                    'o', 'o', 'k'}));
    const fs::path backup = workDir + "/backup/" + firstName + "-2.bin";
    EXPECT_TRUE(FileBytes(backup) == rom) << "the old ROM's exact bytes";
    const std::vector<std::string> history = FileLines(workDir + "/backup/history.txt");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(Has(history[0], "| old V3.1 03/15/01 0x")) << history[0];
    EXPECT_TRUE(Has(history[0], "| new V3.3 07/09/01 0x")) << history[0];
    EXPECT_TRUE(Has(history[0], "| kept DMI |")) << history[0];
    EXPECT_TRUE(Has(history[0], "| backup " + firstName + "-2.bin |")) << history[0];
    EXPECT_TRUE(Has(history[0], std::string("| ") + kOk)) << history[0];

    // The same ROM saved again is the same backup, not a third file.
    run.notebook.writeRomFile(rom);
    ASSERT_TRUE(ReadRom());
    run.loadImage(image);
    run.programAnsweringSuccess();
    EXPECT_EQ(BackupFiles(workDir).size(), 2u);
    EXPECT_EQ(FileLines(workDir + "/backup/history.txt").size(), 2u);
}

TEST_P(TrustRun, BackupThatCannotBeWrittenAsksBeforeGoingOn) {
    struct Case {
        const char* name;
        int answer;  // 0: unattended, no question
        bool programs;
    };
    const Case cases[] = {
        {"No", platform::IDNO, false},
        {"Yes", platform::IDYES, true},
        {"unattended", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        prepare(run, kVerifyAll, image);
        const std::string workDir = run.machine().workDir();
        // A read-only current directory; root writes through modes, so a file
        // named "backup" also stands where the folder would be made.
        fs::permissions(workDir, fs::perms::owner_read | fs::perms::owner_exec);
        if (::geteuid() == 0) {
            fs::permissions(workDir, fs::perms::owner_all);
            run.machine().writeFile(workDir + "/backup", "not a folder");
            fs::permissions(workDir, fs::perms::owner_read | fs::perms::owner_exec);
        }
        if (c.answer == 0) {
            process.options.unattended = 1;
        } else {
            run.desktop().answerBox(platform::IDOK);  // the confirmation
            run.desktop().answerBox(c.answer);
        }
        run.programAnsweringSuccess();
        fs::permissions(workDir, fs::perms::owner_all);

        const std::vector<std::string> captions = Captions(run);
        if (c.answer != 0) {
            ASSERT_GE(captions.size(), 2u);
            EXPECT_EQ(captions[1], "Backup BIOS");
            const std::string question = run.desktop().boxes()[1].text;
            EXPECT_TRUE(Has(question, "could not be saved")) << question;
            EXPECT_TRUE(Has(question, "without a backup ?")) << question;
            EXPECT_EQ(run.desktop().boxes()[1].type, static_cast<unsigned>(platform::MB_YESNO));
        } else {
            EXPECT_EQ(std::count(captions.begin(), captions.end(), "Backup BIOS"), 0);
            const auto lines = run.statusLines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), "No backup of the current BIOS !!"),
                      lines.end());
        }
        if (c.programs) {
            EXPECT_EQ(run.statusLines().back(), kOk);
            EXPECT_TRUE(run.romFile() != rom);
        } else {
            EXPECT_EQ(run.statusLines().back(), kNewFile);
            EXPECT_TRUE(run.romFile() == rom);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, TrustRun, ::testing::ValuesIn(kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
