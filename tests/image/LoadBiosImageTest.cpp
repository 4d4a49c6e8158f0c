// The load command: file choice, the two file forms, reading limits, failures,
// the download case, and the "NEW BIOS Information" lines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/BoxCause.h"
#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "image/ImageFile.h"
#include "image/LoadBiosImage.h"
#include "image/LoadReport.h"
#include "machine/images/ImageBuilder.h"
#include "os/Files.h"
#include "tests/image/ImageFixtures.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// The ROM length the fixture sets: 512 KiB, the demo image's size, which the "Not a BIOS image"
// size lines compare against.
constexpr uint32_t kRomSize = 0x80000;
// The buffer holds the ROM size plus 2 MiB; a longer file is cut at this length, as the "file
// longer than the buffer" case shows.
constexpr size_t kBufferSize = kRomSize + 0x200000;

// Turns image bytes into a string for the test machine's writeFile.
std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// `process` is the program's shared state, set here before each test. LoadBiosImage reads the ROM
// length from it and fills imageBuffer and newImage in it.
class LoadBiosImageTest : public ::testing::Test {
  protected:
    LoadBiosImageTest() {
        process.romImage.length = kRomSize;
        demo_ = imagebuilder::BuildDemoImage();
    }

    // newImage.data points into imageBuffer, so the difference is where the image starts in the
    // buffer.
    size_t imageOffset() const {
        return static_cast<size_t>(process.newImage.data - process.imageBuffer.data());
    }
    // Skips the kStatusLines lines the fixture puts in "Program Status", so tests see only the
    // lines the load added.
    std::vector<std::string> statusLinesAfterPrefill() const {
        const auto& lines = page_.programStatus.lines();
        return {lines.begin() + GeneralPageFixture::kStatusLines, lines.end()};
    }

    GeneralPageFixture page_;
    std::vector<uint8_t> demo_;
};

// With an automatic run pending, no file dialog is shown. The program's own file is read, and the
// image after the header code is loaded.
TEST_F(LoadBiosImageTest, AutomaticRunLoadsTheImageAppendedToTheProgram) {
    process.ownImageFileName = "Tarvik.exe";
    process.options.autoRunPending = 1;
    const std::string program = "MZ program bytes";
    page_.machine.writeFile("Tarvik.exe", program + "QUILLMAR\r\n" + AsText(demo_));

    LoadBiosImage();

    // runs stays 0 because the dialog was never shown, yet its file name is set to the program's
    // own file.
    EXPECT_EQ(page_.dialog.runs, 0);
    EXPECT_EQ(page_.dialog.fileName, "Tarvik.exe");
    EXPECT_EQ(page_.dialog.cancelled, 0);
    EXPECT_EQ(process.imageBuffer.size, kBufferSize);
    // The 16 program bytes plus the 10-byte header code put the image at offset 26.
    EXPECT_EQ(imageOffset(), program.size() + 10);
    EXPECT_EQ(process.newImage.length, 524288u);
    EXPECT_EQ(process.newImage.fSegment, 7u);
    EXPECT_EQ(process.newImage.version, "V3.3");
    EXPECT_EQ(process.newImage.releaseDate, "07/09/01");
    // 10709 is the date's fields taken last, first, middle: 01 07 09.
    EXPECT_EQ(process.newImage.releaseDateNumber, 10709u);
    EXPECT_EQ(process.newImage.checksum, 0x7400);
    EXPECT_EQ(process.newImage.flashModule - process.newImage.data, 0x20020);
    EXPECT_EQ(process.newImage.passwordArea.location - process.newImage.data, 0x3FFE0);
    EXPECT_EQ(process.newImage.passwordArea.size, 32u);
    EXPECT_EQ(process.statusWord, 0x04u);
    EXPECT_EQ(statusLinesAfterPrefill(),
              (std::vector<std::string>{
                  "Loading BIOS binary file OK !!!",
                  "File: Tarvik.exe, " + std::to_string(program.size() + 10 + 524288) + " bytes"}));
    // The selection moves to the last line added, the file line.
    EXPECT_EQ(page_.programStatus.getCurSel(), GeneralPageFixture::kStatusLines + 1);
    EXPECT_EQ(
        page_.newBiosInfo.lines(),
        (std::vector<std::string>{"BIOS Serial No : " + imagebuilder::SerialText("QN", "010709"),
                                  "BIOS Version   : V3.3", "CheckSum       : 0x7400",
                                  "Release Date   : 07/09/01"}));
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
}

// Each case lays out a file differently and shows where the image is taken to start, how long it
// is, and which refusal lines follow.
TEST_F(LoadBiosImageTest, FileFormsAndLimits) {
    struct Case {
        const char* name;
        std::string file;
        size_t offset;  // where the image starts in the buffer
        size_t length;
        std::vector<std::string> lines;  // after "Loading BIOS binary file OK !!!"
    };
    // The header code appears twice, and the image starts after the second one.
    const std::string twice = "xxQUILLMAR\r\nfirst part QUILLMAR\r\n";
    const std::string overLong(kBufferSize + 100, 'z');
    const std::string noFSegment = "Not a BIOS image: no F segment";
    const std::string noDate = "Not a BIOS image: release date is no date";
    const auto sizeLine = [](size_t bytes) {
        return "Not a BIOS image: " + std::to_string(bytes) + " bytes, the ROM 524288";
    };
    const Case cases[] = {
        {"bare image", AsText(demo_), 0, 524288, {"File: image.bin, 524288 bytes"}},
        {"header code twice: the last wins",
         twice + AsText(demo_),
         twice.size(),
         524288,
         {"File: image.bin, " + std::to_string(twice.size() + 524288) + " bytes"}},
        {"header code inside the image is taken as the header",
         "QUILLMAR\r\nabcQUILLMAR--xyz",
         23,
         3,
         {"File: image.bin, 26 bytes", sizeLine(3), noFSegment, noDate}},
        {"header code at the very end leaves an empty image",
         "programQUILLMAR\r",
         16,
         0,
         {"File: image.bin, 16 bytes", sizeLine(0), noFSegment, noDate}},
        {"empty file", "", 0, 0, {"File: image.bin, 0 bytes", sizeLine(0), noFSegment, noDate}},
        {"file longer than the buffer is cut",
         overLong,
         0,
         kBufferSize,
         {"File: image.bin, over " + std::to_string(kBufferSize) + " bytes", sizeLine(kBufferSize),
          noFSegment, noDate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh page, with the ROM length restored because the size lines
        // compare against it.
        page_.resetPage();
        process.romImage.length = kRomSize;
        page_.machine.writeFile("image.bin", c.file);
        page_.dialog.answer("image.bin");

        LoadBiosImage();

        ASSERT_TRUE(process.imageBuffer.exists());
        EXPECT_EQ(imageOffset(), c.offset);
        EXPECT_EQ(process.newImage.length, c.length);
        EXPECT_EQ(page_.dialog.fileName, "image.bin");
        std::vector<std::string> expected{"Loading BIOS binary file OK !!!"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(statusLinesAfterPrefill(), expected);
        // The information box always gets its four lines, even for an image that is refused.
        EXPECT_EQ(page_.newBiosInfo.getCount(), 4);
    }
}

// What keeps an image from being a BIOS image for this notebook is said in
// "Program Status" at once, before any question, and the image stays loaded
// for the verification to judge.
TEST_F(LoadBiosImageTest, AnImageThatCannotFitThisNotebookIsNamedInProgramStatus) {
    imagebuilder::ImageSpec undated = imagebuilder::DemoImageSpec();
    // An 'x' in the serial's date digits is all it takes to make the release date "no date".
    undated.serial = imagebuilder::SerialText("QN", "0107x9");
    imagebuilder::ImageSpec small = imagebuilder::DemoImageSpec();
    // Half the ROM size with its F segment at 3, the top of four segments. No checksum target is
    // set, so only the size line appears.
    small.size = 0x40000;
    small.fSegment = 3;
    small.checksum.reset();
    std::vector<uint8_t> noF = demo_;
    // Overwriting the A!F0 tag at 0x70008 leaves no F segment, and the release date is then
    // reported as no date too.
    std::memcpy(noF.data() + 0x70008, "A!FX", 4);
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;  // after the file's line
    };
    const Case cases[] = {
        {"the demo image", AsText(demo_), {}},
        {"text",
         "#KEEPDMIDATA=1#\nnotes\n",
         {"Not a BIOS image: 22 bytes, the ROM 524288", "Not a BIOS image: no F segment",
          "Not a BIOS image: release date is no date"}},
        {"half the ROM's size",
         AsText(imagebuilder::BuildImage(small)),
         {"Not a BIOS image: 262144 bytes, the ROM 524288"}},
        {"no F segment",
         AsText(noF),
         {"Not a BIOS image: no F segment", "Not a BIOS image: release date is no date"}},
        {"release date no date",
         AsText(imagebuilder::BuildImage(undated)),
         {"Not a BIOS image: release date is no date"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_.resetPage();
        process.romImage.length = kRomSize;
        page_.machine.writeFile("image.bin", c.file);
        page_.dialog.answer("image.bin");

        LoadBiosImage();

        std::vector<std::string> expected{
            "Loading BIOS binary file OK !!!",
            "File: image.bin, " + std::to_string(c.file.size()) + " bytes"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(statusLinesAfterPrefill(), expected);
        // Every refusal is only a status line; no message box asks anything.
        EXPECT_TRUE(page_.machine.desktop().boxes().empty());
    }
}

// A long path is cut to kListLineChars from the front behind "File: ...", so the file name and
// size at the end stay whole.
TEST(LoadReportTest, LongNamesKeepTheirEnd) {
    const std::string path = "/home/user/" + std::string(120, 'd') + "/bios.bin";
    const std::string line = LoadedFileLine(path, 524288, false);
    EXPECT_EQ(line.size(), kListLineChars);
    EXPECT_EQ(line.rfind("File: ...", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 23), "/bios.bin, 524288 bytes");
    EXPECT_EQ(LoadedFileLine("a.bin", 7, false), "File: a.bin, 7 bytes");
}

// Two answers are queued, one for each load. The second load must keep the same buffer address,
// not allocate a new one.
TEST_F(LoadBiosImageTest, TheBufferIsAllocatedOnceAndReused) {
    page_.machine.writeFile("a.bin", AsText(demo_));
    page_.dialog.answer("a.bin");
    page_.dialog.answer("a.bin");
    LoadBiosImage();
    const uint8_t* first = process.imageBuffer.data();
    LoadBiosImage();
    EXPECT_EQ(process.imageBuffer.data(), first);
    EXPECT_EQ(page_.dialog.runs, 2);
}

// A dialog with no queued answer counts as cancelled, and present = false means there is no dialog
// at all. Neither may change the image or the lines.
TEST_F(LoadBiosImageTest, CancelledOrMissingDialogChangesNothing) {
    page_.machine.writeFile("a.bin", AsText(demo_));
    page_.dialog.answer("a.bin");
    LoadBiosImage();
    const BiosImageInfo loaded = process.newImage;
    const auto statusLines = page_.programStatus.lines();
    const auto infoLines = page_.newBiosInfo.lines();

    LoadBiosImage();  // no queued answer: the user cancels
    // The cancelled dialog was still shown, so runs counts two shows.
    EXPECT_EQ(page_.dialog.runs, 2);
    page_.dialog.present = false;
    LoadBiosImage();

    EXPECT_EQ(process.newImage.data, loaded.data);
    EXPECT_EQ(process.newImage.length, loaded.length);
    EXPECT_EQ(page_.programStatus.lines(), statusLines);
    EXPECT_EQ(page_.newBiosInfo.lines(), infoLines);
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
}

TEST_F(LoadBiosImageTest, AFileThatCannotBeOpenedOrReadIsReportedAndTheLoadedImageStays) {
    struct Case {
        const char* fileName;
        const char* boxText;
        const char* statusLine;
    };
    // /proc/self/mem opens, but reading its first bytes fails.
    const Case cases[] = {{"missing.bin", "Could not open file.", "Could not open file"},
                          {"/proc/self/mem", "Read File Error !", "Read File Error !!"}};
    // A good image is loaded first, so each failure below can be checked to leave it in place.
    page_.machine.writeFile("a.bin", AsText(demo_));
    page_.dialog.answer("a.bin");
    LoadBiosImage();
    const BiosImageInfo loaded = process.newImage;
    const auto infoLines = page_.newBiosInfo.lines();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        page_.machine.desktop().clearRecords();
        page_.dialog.answer(c.fileName);
        LoadBiosImage();

        const auto& boxes = page_.machine.desktop().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.boxText);
        EXPECT_EQ(boxes[0].caption, "Tarvik");  // no caption: the program's name
        EXPECT_EQ(boxes[0].owner, &page_.page);
        EXPECT_EQ(boxes[0].type & platform::MB_BUTTONMASK, platform::kMB_OK);
        const auto& lines = page_.programStatus.lines();
        ASSERT_GE(lines.size(), 2u);
        // The status line is second to last because the line naming the file comes after it.
        EXPECT_EQ(lines[lines.size() - 2], c.statusLine);
        EXPECT_EQ(page_.programStatus.getCurSel(), page_.programStatus.getCount() - 1);
        EXPECT_EQ(process.newImage.data, loaded.data);
        EXPECT_EQ(process.newImage.length, loaded.length);
        EXPECT_EQ(process.newImage.version, "V3.3");
        EXPECT_EQ(page_.newBiosInfo.lines(), infoLines);
    }
    // A missing file is reported with the full path under the current directory.
    const std::string here = platform::CurrentDirectory();
    // The cause and remedy come first, whole (wrapped where the path makes them long).
    std::vector<std::string> expected{"Loading BIOS binary file OK !!!",
                                      "File: a.bin, 524288 bytes"};
    // The hint goes through the same wrapping as other list lines and comes before the "Could not
    // open file" line; the read error adds no hint.
    for (const std::string& line :
         WrappedListLines("Looked for " + here +
                          "/missing.bin: no such file, or it may not be read. Check the name, or "
                          "choose the file with Browse.....")) {
        expected.push_back(line);
    }
    expected.insert(expected.end(), {"Could not open file", "File: " + here + "/missing.bin",
                                     "Read File Error !!", "File: /proc/self/mem"});
    EXPECT_EQ(statusLinesAfterPrefill(), expected);
}

// With a download file given, the image already in newImage is listed, and the dialog's answer is
// neither opened nor reported.
TEST_F(LoadBiosImageTest, WithADownloadFileTheDownloadedImageIsListed) {
    process.options.ftpFileGiven = 1;
    std::vector<uint8_t> downloaded = demo_;
    // newImage points at this test's vector, so the vector must live until the checks below are
    // done.
    process.newImage.data = downloaded.data();
    process.newImage.length = static_cast<uint32_t>(downloaded.size());
    page_.dialog.answer("not-there.bin");

    LoadBiosImage();

    EXPECT_EQ(process.newImage.data, downloaded.data());
    EXPECT_EQ(process.newImage.checksum, 0x7400);
    EXPECT_TRUE(page_.machine.desktop().boxes().empty());
    EXPECT_EQ(statusLinesAfterPrefill(),
              std::vector<std::string>{"Loading BIOS binary file OK !!!"});
    EXPECT_EQ(page_.newBiosInfo.getText(1), "BIOS Version   : V3.3");
}

TEST_F(LoadBiosImageTest, InformationLinesAreBoundedAndShowEmptyFields) {
    imagebuilder::ImageSpec spec = imagebuilder::DemoImageSpec();
    spec.version = "W9.9";  // not a version: the label alone
    // The 150-character serial is cut so that the line is 99 characters: the 17-character label
    // plus 82 serial characters.
    spec.serial = std::string(150, 'S');
    page_.machine.writeFile("odd.bin", AsText(imagebuilder::BuildImage(spec)));
    page_.dialog.answer("odd.bin");

    LoadBiosImage();

    const auto& lines = page_.newBiosInfo.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "BIOS Serial No : " + std::string(99 - 17, 'S'));
    EXPECT_EQ(lines[1], "BIOS Version   : ");
    EXPECT_EQ(lines[2].rfind("CheckSum       : 0x", 0), 0u);
}

// LocateImage finds the last match of the 8 letters QUILLMAR, case-sensitive, and starts the image
// 10 bytes after it, held at the end of the data. For "exe QUILLMAR", 4 + 10 = 14 is past the 12
// bytes, so the start is 12 and the length 0. With no full match, the whole input is the image.
TEST(LocateImageTest, TheLastHeaderCodeWins) {
    struct Case {
        std::string bytes;
        size_t offset;
        size_t length;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"QUILLMA", 0, 7},
        {"bare image", 0, 10},
        {"QUILLMAR\r\nimage", 10, 5},
        {"QQUILLMAR\r\nimage", 11, 5},
        {"QUILLMAR\r\nQUILLMAR\r\nimage", 20, 5},
        {"QUILLMARQUILLMAR\r\nx", 18, 1},
        {"exe QUILLMAR", 12, 0},
        {"exe QUILLMAR\r", 13, 0},
        {"quillmar\r\nimage", 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const ImageSpan span =
            LocateImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(span.offset, c.offset);
        EXPECT_EQ(span.length, c.length);
    }
}

}  // namespace
}  // namespace tarvik::testing
