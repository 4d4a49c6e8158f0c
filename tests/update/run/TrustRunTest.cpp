// A programming run never reports success for a ROM that does not hold the new
// BIOS: images of another size, ROMs that could not be read, writes the BIOS
// did not carry out, and the backup kept of the ROM it replaces.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "machine/images/ImageBuilder.h"
#include "tests/update/run/RunPage.h"
#include "update/BackupHistory.h"
#include "update/ProgramRun.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using imagebuilder::BuildImage;
using imagebuilder::ImageSpec;
using testing::kBootBlockBytes;
using testing::kRoutes;
using testing::RouteCase;
using testing::RunPage;

// Expected status lines, compared whole or counted in `statusLines()`. The byte count in kNewFile
// is 0x80000, so every image loaded here is 512 KiB.
constexpr char kLoaded[] = "Loading BIOS binary file OK !!!";
constexpr char kNewFile[] = "File: new.bin, 524288 bytes";
constexpr char kOk[] = "Program BIOS OK !!!!!!";
constexpr char kError[] = "Program BIOS Error !!!!!!";
// The last status line when the ROM may hold part of the new BIOS. In the runs below it always
// follows kError.
constexpr char kPartlyWritten[] = "ROM partly written: do not restart, run the program again !!";
// The template id that `shownTemplates()` records when the success dialog is shown. The tests
// count it: zero means the run never claimed success.
constexpr int kSuccessTemplate = 140;

// Plain substring test. An empty part matches any text, because find("") returns 0.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether the text names the file: the program joins names with '/', a
// directory listing in the Windows build gives '\\'.
bool Names(std::string text, const fs::path& file) {
    // Both strings are copies: text is taken by value and name is built here. Normalising them to
    // '/' leaves the caller's values alone, so a path with '\\' still matches a message written
    // with '/'.
    std::string name = file.string();
    std::replace(text.begin(), text.end(), '\\', '/');
    std::replace(name.begin(), name.end(), '\\', '/');
    return Has(text, name);
}

// Captions of every box the scripted desktop recorded, in the order shown. A test can then compare
// the whole sequence of dialogs, not just the last one.
std::vector<std::string> Captions(RunPage& run) {
    std::vector<std::string> captions;
    for (const auto& box : run.desktop().boxes()) captions.push_back(box.caption);
    return captions;
}

// Reads the whole file as bytes. The default-constructed iterator is the end, and a file that
// cannot be opened yields an empty vector.
std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Lines without their newline characters. A missing file gives an empty vector, which the size
// assertions below then report.
std::vector<std::string> FileLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The .bin files of the backup folder.
std::vector<fs::path> BackupFiles(const std::string& workDir) {
    // The error_code overload makes a missing backup folder yield no entries instead of throwing.
    // Tests that expect no backup therefore get an empty list.
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(workDir + "/backup", error)) {
        if (entry.path().extension() == ".bin") files.push_back(entry.path());
    }
    // `directory_iterator` order is unspecified, so sorting makes index 0 and the counts below
    // stable across platforms.
    std::sort(files.begin(), files.end());
    return files;
}

// Parameterised by route. The members rom and image, the helper prepare and the verify/keep flags
// used below come from AreasRunTest.
class TrustRun : public testing::AreasRunTest {};

// prepare is given only kVerifyModelId, so the refusal must come from the size comparison itself:
// 1048576 bytes against 524288.
TEST_P(TrustRun, ImageOfAnotherSizeIsRefusedWhateverTheChecksSay) {
    ImageSpec spec = testing::ImageWithAreasSpec();
    spec.size = 0x100000;  // 1 MiB for a 512 KiB ROM
    const std::vector<uint8_t> large = BuildImage(spec);
    ASSERT_EQ(large.size(), 0x100000u);
    RunPage run(GetParam());
    prepare(run, kVerifyModelId, large);  // size and checksum checks off
    run.programAnsweringSuccess();

    // Exactly four boxes. Index 1 is the size refusal, index 2 the failure notice and index 3 the
    // unchanged-ROM notice; index 0 is not inspected here.
    const auto& boxes = run.desktop().boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1].caption, "Program ROM");
    EXPECT_EQ(boxes[1].text,
              "BIOS image size is not the flash ROM size !\nImage: 1048576 bytes, flash ROM: "
              "524288 bytes.\nNothing was programmed.");
    EXPECT_EQ(boxes[2].text, "Program ROM Fail !");
    EXPECT_EQ(boxes[3].text, "Nothing was programmed.\nThe flash ROM still holds the old BIOS.");
    EXPECT_EQ(run.statusLines().back(), "Nothing was programmed.");
    // `end()[-2]` is the line before the last: kError comes first, then "Nothing was programmed.".
    EXPECT_EQ(run.statusLines().end()[-2], kError);
    const std::vector<int> shown = run.shownTemplates();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kSuccessTemplate), 0);
    // `romFile()` is the notebook's ROM contents after the run. Equality with rom shows that no
    // byte was written.
    EXPECT_TRUE(run.romFile() == rom) << "the ROM is unchanged";
}

// With the rom_data fault the install reads nothing. The test then checks every consumer of ROM
// data in turn: the list, SAVE and four programming options that need the old contents.
TEST_P(TrustRun, RomThatCouldNotBeReadIsNeitherListedSavedKeptNorCompared) {
    RunPage run(GetParam());
    run.notebook.setFaults("rom_data");
    ASSERT_TRUE(run.installRom(rom));
    // `romDataRead` is 0 after a failed read. Later checks rely on it staying 0, so no stale
    // buffer counts as the ROM.
    EXPECT_EQ(process.romDataRead, 0);
    const auto& listed = run.list(1002).lines();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "ROM BIOS could not be read !"),
              listed.end());
    // No line may show a CheckSum, since there are no bytes to sum.
    for (const std::string& line : listed) EXPECT_FALSE(Has(line, "CheckSum")) << line;

    // SAVE refuses before it asks for a name.
    run.desktop().clearRecords();
    // A file name and OK are scripted before SaveRomToFile runs. If SAVE asked for a name it would
    // get saved.bin, so the single box and the missing file show it refused before asking.
    run.desktop().setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField, "saved.bin");
    run.desktop().click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
    SaveRomToFile();
    ASSERT_EQ(run.desktop().boxes().size(), 1u);
    EXPECT_EQ(run.desktop().boxes()[0].text,
              "The ROM BIOS could not be read !\nThere is nothing to save.");
    EXPECT_FALSE(fs::exists(run.machine().workDir() + "/saved.bin"));
    // statusLines may be empty here; the ternary guards back() on an empty vector.
    EXPECT_FALSE(Has(run.statusLines().empty() ? "" : run.statusLines().back(), "Save BIOS"));

    struct Case {
        const char* name;
        uint32_t areaMask;
        int32_t verifyReleaseDate;
        const char* reason;
    };
    // Each case needs bytes from the unread ROM. The two keep options name the data areas and boot
    // block, and the model-ID and release-date checks say the ROM cannot be compared; the reason
    // substring must appear in the refusal.
    const Case cases[] = {
        {"keeps the DMI data", kVerifyAll | kKeepDmi, 0, "Its data areas and boot block"},
        {"keeps the boot block", kVerifyChecksum | kKeepBootBlock, 0,
         "Its data areas and boot block"},
        {"compares the model ID", kVerifyModelId, 0, "cannot be compared"},
        {"compares the release date", 0, 1, "cannot be compared"},
    };
    run.notebook.setFaults("");  // the ROM could be read now; the run must not take zeros for it
    run.loadImage(image);
    // Snapshot of the loaded image, taken so the loop can show that nothing from the unread ROM
    // was copied into it.
    const std::vector<uint8_t> loaded(process.newImage.data,
                                      process.newImage.data + process.newImage.length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.desktop().clearRecords();
        process.areaMask = c.areaMask;
        process.options.verifyReleaseDate = c.verifyReleaseDate;
        // Taken before the call, so the refusal can be shown to add no status line.
        const size_t linesBefore = run.statusLines().size();
        // Called directly, not through `programAnsweringSuccess()`, because the refusal must come
        // before any confirmation box. A single "Read ROM" box proves it.
        OnProgramBios();
        ASSERT_EQ(run.desktop().boxes().size(), 1u) << "refused before the confirmation";
        EXPECT_EQ(run.desktop().boxes()[0].caption, "Read ROM");
        EXPECT_TRUE(Has(run.desktop().boxes()[0].text, c.reason)) << run.desktop().boxes()[0].text;
        EXPECT_EQ(run.statusLines().size(), linesBefore);
        EXPECT_TRUE(run.romFile() == rom);
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), process.newImage.data))
            << "nothing was copied from the unread ROM";
        // No backup folder means the run stopped before the backup step.
        EXPECT_FALSE(fs::exists(run.machine().workDir() + "/backup"));
    }
}

TEST_P(TrustRun, StaleSegmentEndsInAnErrorWithoutTheSuccessDialog) {
    RunPage run(GetParam());
    prepare(run, kVerifyAll, image);
    run.notebook.setFaults("program_stale");
    // A write that lands stale is reported as RomMayHaveChanged, not as NothingProgrammed, since
    // other segments may already hold new bytes.
    EXPECT_EQ(run.programAnsweringSuccess(), ProgramOutcome::RomMayHaveChanged);

    // The stale segment is the first one the write changes: its first changed byte.
    size_t first = 0;
    while (first < rom.size() && rom[first] == image[first]) ++first;
    // rom and image must differ somewhere, or there is no stale segment. For example, if they
    // agree on bytes 0..0xFF and differ at 0x100, first is 0x100.
    ASSERT_LT(first, rom.size());
    char offset[32];
    // `%zX` prints size_t in uppercase hex, so first = 0x100 gives "at offset 0x100.". This must
    // match the run's wording exactly, including the final period.
    std::snprintf(offset, sizeof offset, "at offset 0x%zX.", first);

    // Exactly a Warning box and the "Verify ROM" box; no "Program ROM Fail" box appears on this
    // path.
    EXPECT_EQ(Captions(run), (std::vector<std::string>{"Warning", "Verify ROM"}));
    const std::string text = run.desktop().boxes().back().text;
    EXPECT_TRUE(Has(text, offset)) << text;
    const std::vector<fs::path> backups = BackupFiles(run.machine().workDir());
    // The backup taken before the write must be the only one, and the message must name it so the
    // user can restore from it.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(Names(text, backups[0])) << text;
    EXPECT_TRUE(Has(text, "partly written")) << text;
    EXPECT_EQ(run.statusLines(),
              (std::vector<std::string>{kLoaded, kNewFile, "Programming.........", kError,
                                        kPartlyWritten}));
    // The single template shown depends on the route's nt field. Since it is never
    // kSuccessTemplate, the success dialog did not appear.
    EXPECT_EQ(run.shownTemplates(), std::vector<int>{GetParam().nt ? 138 : 153})
        << "no success dialog";
    EXPECT_TRUE(run.restartLog().empty());
    // The loaded image is not released after this failure, so running the program again can retry
    // without another LOAD.
    EXPECT_EQ(process.newImage.length, image.size()) << "the image stays loaded for another try";
    EXPECT_EQ(process.runOutcomes.outcome(), RunOutcome::RomMayHaveChanged);
    const std::vector<std::string> history =
        FileLines(run.machine().workDir() + "/backup/history.txt");
    // history.txt holds exactly one started line and one ended line. The ended line carries the
    // outcome and the error status line.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(Has(history[0], "| started |")) << history[0];
    EXPECT_TRUE(Has(history[1], "| ended |")) << history[1];
    EXPECT_TRUE(Has(history[1], "| outcome may have changed | " + std::string(kError)))
        << history[1];
}

TEST_P(TrustRun, KeptBootBlockIsComparedAtTheSizeTheBiosKeeps) {
    struct Region {
        uint32_t offset;
        uint32_t size;
    };
    struct Case {
        const char* name;
        const char* bootBlockSize;
        const char* faults;
        std::vector<Region> changed;  // where the image differs from the ROM
        bool ok;
        bool romChanged;
        ProgramOutcome outcome;
    };
    // The top segment below a 16 KiB boot block; a 128 KiB boot block reaches
    // below the top segment, and a segment below it changes too.
    const std::vector<Region> topSegment = {{0x71000, 0x100}};
    const std::vector<Region> belowAndInside = {{0x50000, 0x100}, {0x61000, 0x100}};
    // With the stale fault the expected ROM is the old one and the outcome is NothingProgrammed.
    // When written, the result must equal the image outside the kept boot block.
    const Case cases[] = {
        {"16 KiB, the changed segment stale", "0x4000", "program_stale", topSegment, false, false,
         ProgramOutcome::NothingProgrammed},
        {"16 KiB, written", "0x4000", "", topSegment, true, true, ProgramOutcome::Verified},
        {"128 KiB, the changed segment stale", "0x20000", "program_stale", belowAndInside, false,
         false, ProgramOutcome::NothingProgrammed},
        {"128 KiB, written", "0x20000", "", belowAndInside, true, true, ProgramOutcome::Verified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // XOR with 0x5A changes every byte, since the mask is non-zero. For example, 0x00 becomes
        // 0x5A and 0xFF becomes 0xA5, so each region differs from rom throughout.
        std::vector<uint8_t> changed = rom;
        for (const Region& region : c.changed) {
            for (uint32_t i = region.offset; i < region.offset + region.size; ++i)
                changed[i] ^= 0x5A;
        }
        RunPage run(GetParam());
        run.machine().setMachineKey("boot_block_size", c.bootBlockSize);
        process.options.verifyReleaseDate = 0;
        // The flags include kKeepBootBlock but not the checksum check. Release-date checking is
        // turned off just before, so the changed image is accepted.
        prepare(run, kVerifySize | kVerifyModelId | kKeepBootBlock, changed);
        run.notebook.setFaults(c.faults);
        EXPECT_EQ(run.programAnsweringSuccess(), c.outcome);

        const std::vector<std::string> lines = run.statusLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kOk), c.ok ? 1 : 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kError), c.ok ? 0 : 1);
        const std::vector<int> shown = run.shownTemplates();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kSuccessTemplate), c.ok ? 1 : 0);
        // The BIOS keeps the boot block: the ROM is the image below it, the old ROM in it.
        std::vector<uint8_t> asked = changed;
        // stoul with base 16 accepts the "0x" prefix: "0x4000" gives 16384 and "0x20000" gives
        // 131072.
        const size_t bootBlock = std::stoul(c.bootBlockSize, nullptr, 16);
        // Example: for 0x4000 on a 512 KiB ROM, bytes 0x7C000..0x7FFFF come from rom and
        // everything below comes from changed.
        std::copy(rom.end() - bootBlock, rom.end(), asked.end() - bootBlock);
        EXPECT_EQ(run.romFile() == asked, c.ok);
        // A stale write must leave the ROM byte-for-byte as before. A verified write must change
        // it, since the changed regions lie in the written part.
        EXPECT_EQ(run.romFile() != rom, c.romChanged);
    }
}

TEST_P(TrustRun, FailedWriteSaysWhetherTheRomChanged) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        ProgramOutcome outcome;
        const char* boxPart;
        const char* line;
        const char* historyPart;
    };
    // The BIOS failure case stops after four 64 KiB blocks, so the first difference is at 4 ×
    // 0x10000 = 0x40000. The box, the status line and history all report that offset.
    const Case cases[] = {
        {"a refused request", "fail", "program", ProgramOutcome::NothingProgrammed,
         "The flash ROM still holds the old BIOS.", "Nothing was programmed.",
         "(nothing programmed)"},
        {"a BIOS failure after four blocks", "program_error_block", "4",
         ProgramOutcome::RomMayHaveChanged,
         "partly written !\nIt differs from the new BIOS at offset 0x40000.\nDo not restart the "
         "system: run the program again.",
         kPartlyWritten, "(partly written, differs at 0x40000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPage run(GetParam());
        prepare(run, kVerifyAll, image);
        // The fault is set only for this call and cleared right after, so the second run below
        // proceeds without it.
        run.machine().setMachineKey(c.key, c.value);
        const ProgramOutcome outcome = OnProgramBios();
        run.machine().setMachineKey(c.key, "");

        EXPECT_EQ(outcome, c.outcome);
        const auto& boxes = run.desktop().boxes();
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes.end()[-2].text, "Program ROM Fail !");
        EXPECT_EQ(boxes.back().caption, "Verify ROM");
        EXPECT_TRUE(Has(boxes.back().text, c.boxPart)) << boxes.back().text;
        const std::vector<std::string> lines = run.statusLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.end()[-2], kError);
        EXPECT_EQ(lines.back(), c.line);
        const std::vector<std::string> history =
            FileLines(run.machine().workDir() + "/backup/history.txt");
        // The started line, then the ended line with the ROM's state.
        ASSERT_EQ(history.size(), 2u);
        EXPECT_TRUE(Has(history[0], "started")) << history[0];
        EXPECT_TRUE(Has(history[1], c.historyPart)) << history[1];
        // The ROM copy is what the ROM holds now, whatever the write left.
        const std::vector<uint8_t> now = run.romFile();
        // The ROM equals the old one only when the outcome is NothingProgrammed; a partial write
        // must show up in `romFile()`.
        EXPECT_EQ(outcome == ProgramOutcome::NothingProgrammed, now == rom);
        // After a failed write the ROM is read again. `romDataRead` is 1 and romCopy matches what
        // the ROM holds now, not the bytes from before the write.
        EXPECT_EQ(process.romDataRead, 1);
        EXPECT_TRUE(std::equal(now.begin(), now.end(), process.romCopy.data()));

        // Run again: the ROM holds the new BIOS.
        run.desktop().clearRecords();
        run.programAnsweringSuccess();
        EXPECT_EQ(run.statusLines().back(), kOk);
        EXPECT_TRUE(run.romFile() == image);
    }
}

TEST_P(TrustRun, RomThatCannotBeReadBackIsNeitherReportedWrittenNorSaved) {
    RunPage run(GetParam());
    prepare(run, kVerifyAll, image);
    run.notebook.setFaults("rom_data");
    // If the ROM cannot be read back after writing, the run cannot know what it holds, so the
    // outcome is RomMayHaveChanged rather than a success.
    EXPECT_EQ(run.programAnsweringSuccess(), ProgramOutcome::RomMayHaveChanged);

    const std::vector<std::string> lines = run.statusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kOk), 0);
    EXPECT_EQ(lines.back(), "ROM not verified: do not restart, run the program again !!");
    const auto verify = std::find_if(run.desktop().boxes().begin(), run.desktop().boxes().end(),
                                     [](const auto& box) { return box.caption == "Verify ROM"; });
    ASSERT_NE(verify, run.desktop().boxes().end());
    EXPECT_TRUE(Has(verify->text, "could not be read back")) << verify->text;
    EXPECT_TRUE(run.restartLog().empty());
    // The copy from before the write is not offered as the ROM.
    EXPECT_EQ(process.romDataRead, 0);
    run.desktop().clearRecords();
    run.desktop().setText(CFileNameDlg::kTemplateId, CFileNameDlg::kFileNameField, "saved.bin");
    run.desktop().click(CFileNameDlg::kTemplateId, CFileNameDlg::kOkButton);
    SaveRomToFile();
    EXPECT_FALSE(fs::exists(run.machine().workDir() + "/saved.bin"));
    ASSERT_EQ(run.desktop().boxes().size(), 1u);
    EXPECT_EQ(run.desktop().boxes()[0].text,
              "The ROM BIOS could not be read !\nThere is nothing to save.");
}

TEST_P(TrustRun, TornRomIsProgrammedWithTheNewModuleAndTheRecordedModel) {
    constexpr char kModuleLine[] =
        "ROM program module missing or torn: the new BIOS's module is used !!";
    constexpr char kRecordedLine[] =
        "ROM BIOS cannot identify itself: model ID QN recorded before the last write is used !!";
    constexpr char kUnknownLine[] = "ROM model ID unknown !!";
    struct Case {
        const char* name;
        uint32_t erased;     // the 64 KiB block left erased by an interrupted write
        const char* record;  // backup/last-write.txt; null: none
        bool unattended;
        int answer;  // to the question about an unknown model; 0: none asked
        bool programs;
        std::vector<std::string> lines;  // expected among "Program Status"
    };
    const Case cases[] = {
        {"module block erased", 2, "state=writing\nmodel=QN\n", false, 0, true, {kModuleLine}},
        {"module block erased, no record", 2, nullptr, false, 0, true, {kModuleLine}},
        {"F segment erased, model recorded",
         7,
         "state=writing\nmodel=QN\n",
         false,
         0,
         true,
         {kModuleLine, kRecordedLine}},
        {"F segment erased, another model recorded",
         7,
         "state=writing\nmodel=XY\n",
         false,
         0,
         false,
         {"Model ID Mismatch !!"}},
        {"F segment erased, nothing recorded: No",
         7,
         nullptr,
         false,
         platform::kIDNO,
         false,
         {kUnknownLine}},
        {"F segment erased, nothing recorded: Yes", 7, nullptr, false, platform::kIDYES, true, {}},
        {"F segment erased, nothing recorded, unattended",
         7,
         nullptr,
         true,
         0,
         false,
         {kUnknownLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New below the block, erased in it, old above it (the boot block included).
        std::vector<uint8_t> torn = image;
        // Each block is 64 KiB. For erased 2 the block is 0x20000..0x30000. For erased 7 it starts
        // at 0x70000 but is cut at the start of the boot block, which keeps its old bytes.
        const uint32_t start = c.erased * 0x10000;
        const uint32_t end = std::min<uint32_t>(start + 0x10000, 0x80000 - kBootBlockBytes);
        std::fill(torn.begin() + start, torn.begin() + end, uint8_t(0xFF));
        // Bytes from end up to the top come from the old ROM, as an interrupted write would leave
        // them. The boot block always falls in this part.
        std::copy(rom.begin() + end, rom.end(), torn.begin() + end);
        RunPage run(GetParam());
        if (c.record) {
            fs::create_directory(run.machine().workDir() + "/backup");
            run.machine().writeFile("backup/last-write.txt", c.record);
        }
        // The fourth argument makes torn the ROM's contents, while image is the BIOS to program.
        prepare(run, kVerifyAll, image, &torn);
        process.options.unattended = c.unattended ? 1 : 0;
        // Answers are queued in the order the boxes appear: the confirmation first, then the
        // unknown-model question when a case scripts one.
        if (!c.unattended) run.desktop().answerBox(platform::kIDOK);  // the confirmation
        if (c.answer != 0) run.desktop().answerBox(c.answer);
        run.programAnsweringSuccess();

        const auto& boxes = run.desktop().boxes();
        const auto question = std::find_if(boxes.begin(), boxes.end(), [](const auto& box) {
            return Has(box.text, "cannot identify itself");
        });
        // The question appears when an answer is scripted, and in an unattended run that stops.
        // Attended it is Yes/No with No as the default button; unattended it is a plain OK notice.
        if (c.answer != 0 || (c.unattended && !c.programs)) {
            ASSERT_NE(question, boxes.end());
            EXPECT_EQ(question->type,
                      c.unattended
                          ? static_cast<unsigned>(platform::kMB_OK)
                          : static_cast<unsigned>(platform::kMB_YESNO | platform::kMB_DEFBUTTON2));
        } else {
            EXPECT_EQ(question, boxes.end());
        }
        const std::vector<std::string> lines = run.statusLines();
        for (const std::string& line : c.lines) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        }
        // A run counts as programmed only if its last line is kOk and the ROM now equals the
        // image.
        EXPECT_EQ(lines.back() == kOk, c.programs);
        EXPECT_EQ(run.romFile() == image, c.programs);
        // A successful run rewrites last-write.txt so its first line reads "state=ended". The next
        // run then treats the ROM as whole.
        if (c.programs) {
            const std::vector<std::string> record =
                FileLines(run.machine().workDir() + "/backup/last-write.txt");
            ASSERT_FALSE(record.empty());
            EXPECT_EQ(record[0], "state=ended");
        }
    }
}

TEST_P(TrustRun, NormalRunKeepsTheOldRomInBackupAndAHistoryLine) {
    RunPage run(GetParam());
    // A different file already holds the first name: it is left alone.
    prepare(run, kVerifyAll | kKeepDmi, image);
    const std::string workDir = run.machine().workDir();
    fs::create_directory(workDir + "/backup");
    // The backup name is the model, the old BIOS date 03/15/01 as MMDDYY, and the checksum in
    // lowercase hex, at least four digits.
    const std::string firstName = "QN-031501-" + [] {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(process.romImage.checksum));
        return std::string(hex);
    }();
    // Occupying the first name with a different file forces the backup onto the "-2" name. The
    // foreign file must stay byte-for-byte untouched.
    run.machine().writeFile(workDir + "/backup/" + firstName + ".bin", "another notebook");
    run.programAnsweringSuccess();

    EXPECT_EQ(run.statusLines().back(), kOk);
    EXPECT_EQ(process.runOutcomes.outcome(), RunOutcome::Done);
    EXPECT_EQ(FileBytes(workDir + "/backup/" + firstName + ".bin"),
              std::vector<uint8_t>({'a', 'n', 'o', 't', 'h', 'e', 'r', ' ', 'n', 'o', 't', 'e', 'b',
                                    'o', 'o', 'k'}));
    const fs::path backup = workDir + "/backup/" + firstName + "-2.bin";
    EXPECT_TRUE(FileBytes(backup) == rom) << "the old ROM's exact bytes";
    // Beside it the restore package: the running program, the header, the old ROM.
    const fs::path package = workDir + "/backup/" + firstName + "-2.exe";
    // The package is three parts in order: the program's bytes from the testing constant (without
    // the terminating zero of the string literal), the "QUILLMAR\r\n" header, then every byte of
    // the old ROM.
    std::vector<uint8_t> expected(testing::kStandInProgram,
                                  testing::kStandInProgram + sizeof testing::kStandInProgram - 1);
    for (char c : std::string("QUILLMAR\r\n")) expected.push_back(static_cast<uint8_t>(c));
    expected.insert(expected.end(), rom.begin(), rom.end());
    EXPECT_TRUE(FileBytes(package) == expected) << "the restore package";
    // The owner execute bit must be set, so the package can be run directly.
    EXPECT_NE(fs::status(package).permissions() & fs::perms::owner_exec, fs::perms::none);
    // A started line before the flash was written, an ended line after.
    const std::vector<std::string> history = FileLines(workDir + "/backup/history.txt");
    ASSERT_EQ(history.size(), 2u);
    for (const std::string& line : history) {
        EXPECT_TRUE(Has(line, "| old QN V3.1 03/15/01 0x")) << line;
        EXPECT_TRUE(Has(line, "| new QN V3.3 07/09/01 0x")) << line;
        EXPECT_TRUE(Has(line, "| kept DMI |")) << line;
    }
    EXPECT_TRUE(Has(history[0], "| started | old ")) << history[0];
    // Appending "$" to both sides anchors the match, so the backup name must be the very last
    // field of the started line.
    EXPECT_TRUE(Has(history[0] + "$", "| backup " + firstName + "-2.bin$")) << history[0];
    EXPECT_FALSE(Has(history[0], kOk)) << history[0];
    // The ended line names its run by the started line's first space-separated field, which pairs
    // the two lines.
    EXPECT_TRUE(Has(history[1], "| ended | run " + history[0].substr(0, history[0].find(' '))))
        << history[1];
    EXPECT_TRUE(Has(history[1], "| backup " + firstName + "-2.bin |")) << history[1];
    EXPECT_TRUE(Has(history[1], std::string("| outcome verified | ") + kOk)) << history[1];

    // The same ROM saved again is the same backup, not a third file.
    run.notebook.writeRomFile(rom);
    ASSERT_TRUE(ReadRom());
    run.loadImage(image);
    run.programAnsweringSuccess();
    EXPECT_EQ(BackupFiles(workDir).size(), 2u);
    EXPECT_EQ(FileLines(workDir + "/backup/history.txt").size(), 4u);
}

// A verified write is on record before "Program Successfully" waits: a power
// loss there leaves no run that looks interrupted.
TEST_P(TrustRun, VerifiedWriteIsOnRecordBeforeTheSuccessDialog) {
    RunPage run(GetParam());
    prepare(run, kVerifyAll, image);
    const std::string path = run.machine().workDir() + "/backup/history.txt";
    std::vector<std::string> atTheDialog;
    // The callback runs while the success dialog waits. It captures history at that moment: both
    // lines must already be there, and the outcome must already read verified.
    run.desktop().run([&] { atTheDialog = FileLines(path); });
    run.programAnsweringSuccess();
    ASSERT_EQ(atTheDialog.size(), 2u);
    EXPECT_TRUE(Has(atTheDialog[1], "| outcome verified | ")) << atTheDialog[1];
    // The file after the dialog equals the snapshot, so nothing is appended or rewritten once the
    // dialog closes.
    EXPECT_EQ(FileLines(path), atTheDialog) << "the ended line is written once";
}

// "kept" names the areas carried over, not the options: an area the new image
// lacks is not kept whatever the mask says; the boot block is kept by the BIOS.
TEST_P(TrustRun, HistoryNamesTheAreasActuallyKept) {
    ImageSpec spec = testing::ImageWithAreasSpec();
    // The last table entry is the BU code area. Dropping it leaves the mask asking for an area the
    // image lacks, so only DMI and the boot block are listed.
    spec.tableEntries.pop_back();  // no BU code area in the new image
    const std::vector<uint8_t> withoutBuCode = BuildImage(spec);
    RunPage run(GetParam());
    prepare(run, kVerifyAll | kKeepDmi | kKeepBuCode | kKeepBootBlock, withoutBuCode);
    run.programAnsweringSuccess();
    const std::vector<std::string> history =
        FileLines(run.machine().workDir() + "/backup/history.txt");
    ASSERT_FALSE(history.empty());
    EXPECT_TRUE(Has(history.back(), "| kept DMI, boot block |")) << history.back();
}

// A run after one that never ended (a power loss) repairs it: its lines name
// the BIOS and the backup from before that write, and the torn ROM it read.
TEST_P(TrustRun, RepairRunNamesTheLastGoodBackup) {
    RunPage run(GetParam());
    prepare(run, kVerifyAll, image);
    const std::string workDir = run.machine().workDir();
    fs::create_directory(workDir + "/backup");
    // One started line with no ended line is what ReadLastRunEntries reports as interrupted. Its
    // old BIOS (V3.0) and backup name come from before the torn write.
    run.machine().writeFile(workDir + "/backup/history.txt",
                            "2001-07-09T10:00:00Z | started | old QN V3.0 01/02/01 0x1234 | new QN "
                            "V3.3 07/09/01 0x7a00 | kept none | backup QN-010201-1234.bin\n");
    const LastRunEntries before = ReadLastRunEntries();
    ASSERT_TRUE(before.started.has_value());
    EXPECT_TRUE(before.interrupted());
    EXPECT_EQ(HistoryEntry::ModelOf(before.started->oldBios), "QN");

    run.programAnsweringSuccess();
    EXPECT_EQ(run.statusLines().back(), kOk);
    const std::vector<std::string> lines = run.statusLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "No restore package: the ROM holds an interrupted write."),
              lines.end());
    // The repair run makes no .exe beside any backup, because the ROM it read holds an interrupted
    // write.
    for (const fs::path& backup : BackupFiles(workDir)) {
        EXPECT_FALSE(fs::exists(fs::path(backup).replace_extension(".exe"))) << backup;
    }
    const std::vector<std::string> history = FileLines(workDir + "/backup/history.txt");
    ASSERT_EQ(history.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(Has(history[i], "| old QN V3.0 01/02/01 0x1234 |")) << history[i];
        EXPECT_TRUE(Has(history[i], "| backup QN-010201-1234.bin |")) << history[i];
        EXPECT_TRUE(Has(history[i], "| repair of 2001-07-09T10:00:00Z: ROM read QN V3.1 03/15/01"))
            << history[i];
        EXPECT_TRUE(Has(history[i], ", saved as QN-031501-")) << history[i];
    }
    const LastRunEntries after = ReadLastRunEntries();
    ASSERT_TRUE(after.started && after.ended);
    EXPECT_FALSE(after.interrupted());
    EXPECT_EQ(after.started->repairOf, "2001-07-09T10:00:00Z");
    EXPECT_EQ(after.ended->outcome, "verified");
}

// A folder made unwritable through its mode: POSIX only.
#ifndef _WIN32
TEST_P(TrustRun, BackupThatCannotBeWrittenAsksBeforeGoingOn) {
    struct Case {
        const char* name;
        int answer;  // 0: unattended, no question; kEnter: the default button
        bool programs;
    };
    // A sentinel for "no scripted answer", so the box takes its default button. The expected type
    // has kMB_DEFBUTTON2, so Enter means No.
    constexpr int kEnter = -1;
    const Case cases[] = {
        {"No", platform::kIDNO, false},
        {"Yes", platform::kIDYES, true},
        {"Enter answers No", kEnter, false},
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
        // A process with effective uid 0 can still write past the mode. A file named "backup" is
        // placed first, so making the folder fails for root as well.
        if (::geteuid() == 0) {
            fs::permissions(workDir, fs::perms::owner_all);
            run.machine().writeFile(workDir + "/backup", "not a folder");
            fs::permissions(workDir, fs::perms::owner_read | fs::perms::owner_exec);
        }
        if (c.answer == 0) {
            process.options.unattended = 1;
        } else {
            run.desktop().answerBox(platform::kIDOK);  // the confirmation
            if (c.answer != kEnter) run.desktop().answerBox(c.answer);
        }
        run.programAnsweringSuccess();
        // Write permission is restored right after the run, before any ASSERT below can end the
        // test early.
        fs::permissions(workDir, fs::perms::owner_all);

        const std::vector<std::string> captions = Captions(run);
        if (c.answer != 0) {
            ASSERT_GE(captions.size(), 2u);
            EXPECT_EQ(captions[1], "Backup BIOS");
            const std::string question = run.desktop().boxes()[1].text;
            EXPECT_TRUE(Has(question, "could not be saved")) << question;
            EXPECT_TRUE(Has(question, "without a backup ?")) << question;
            EXPECT_EQ(run.desktop().boxes()[1].type,
                      static_cast<unsigned>(platform::kMB_YESNO | platform::kMB_DEFBUTTON2));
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
            // Declining before the write leaves the file line as the last status line. The ROM is
            // unchanged and the outcome is recorded as NothingChanged.
            EXPECT_EQ(run.statusLines().back(), kNewFile);
            EXPECT_TRUE(run.romFile() == rom);
            EXPECT_EQ(process.runOutcomes.outcome(), RunOutcome::NothingChanged);
        }
    }
}
#endif

// One suite instance per entry of kRoutes, with names given by RouteName so a failure shows its
// route.
INSTANTIATE_TEST_SUITE_P(Routes, TrustRun, ::testing::ValuesIn(kRoutes),
                         [](const auto& caseInfo) { return testing::RouteName(caseInfo.param); });

}  // namespace
}  // namespace tarvik
