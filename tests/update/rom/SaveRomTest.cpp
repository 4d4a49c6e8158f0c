/*
 * SaveRomToFile writes the ROM copy read in SetUp to a file whose name comes from the page's
 * scripted dialog. It reports on the page's status list and in desktop boxes. The tests cover a
 * round trip through LoadBiosImage, the replace prompt and its answers, cancelling or having no
 * copy, a path that cannot be created, and a write cut short by a file-size limit, which must
 * leave the existing file and the folder's file count as they were.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "image/LoadBiosImage.h"
#include "os/Files.h"
#include "tests/update/rom/RomPage.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::RomPage;

// Every test here runs on the first route only.
const testing::RouteCase kNt = testing::kRoutes[0];

class SaveRom : public ::testing::Test {
  protected:
    // Each test starts with the ROM already read, so romCopy holds the 512 KiB a save writes.
    void SetUp() override { ASSERT_TRUE(ReadRom()); }
    std::string workPath(const std::string& name) {
        return page_.notebook.machine().workDir() + "/" + name;
    }
    std::vector<uint8_t> romCopy() const {
        return std::vector<uint8_t>(process.romCopy.data(),
                                    process.romCopy.data() + process.romCopy.size);
    }
    // Files in the working directory, to see that no temporary file stays.
    size_t fileCount() {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(page_.notebook.machine().workDir())) {
            n += entry.is_regular_file();
        }
        return n;
    }

    // Members are built before SetUp runs, so the notebook resets the process state before ReadRom
    // reads into it.
    RomPage page_{kNt};
};

TEST_F(SaveRom, SavedFileLoadsAsTheSameBios) {
    page_.dialog.answer("saved.bin");
    SaveRomToFile();
    EXPECT_EQ(ReadWholeFile(workPath("saved.bin")), romCopy());
    // The file holds exactly the 524288-byte ROM, nothing more.
    EXPECT_EQ(fs::file_size(workPath("saved.bin")), 524288u);
    ASSERT_EQ(page_.programStatus.getCount(), 1);
    EXPECT_EQ(page_.programStatus.getText(0), "Save BIOS file OK !!!");
    // The new status line is also the selected one.
    EXPECT_EQ(page_.programStatus.getCurSel(), 0);
    EXPECT_TRUE(page_.desktop().boxes().empty());

    // Loading the same file back fills process.newImage, which must describe the ROM exactly as
    // romImage does.
    page_.dialog.answer("saved.bin");
    LoadBiosImage();
    const BiosImageInfo& loaded = process.newImage;
    const BiosImageInfo& rom = process.romImage;
    EXPECT_EQ(loaded.length, rom.length);
    EXPECT_EQ(loaded.version, rom.version);
    EXPECT_EQ(loaded.serialNo, rom.serialNo);
    EXPECT_EQ(loaded.releaseDate, rom.releaseDate);
    EXPECT_EQ(loaded.checksum, rom.checksum);
    EXPECT_EQ(std::string(loaded.modelId), std::string(rom.modelId));
}

// The name field keeps the last file loaded: an existing file is replaced only
// when the user says Yes; Enter answers No.
TEST_F(SaveRom, AsksBeforeReplacingAnExistingFile) {
    struct Case {
        const char* name;
        int answer;  // 0: none given, the default button
        bool replaced;
    };
    const Case cases[] = {
        {"Yes", platform::kIDYES, true}, {"No", platform::kIDNO, false}, {"Enter", 0, false}};
    // The old file of 700000 bytes is larger than the ROM, so a replaced file equal to the copy
    // shows it was also shortened.
    const std::string before(700000, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_.notebook.machine().writeFile("OLD.bin", before);
        // Records are cleared for each case, so boxes holds only this case's prompt.
        page_.desktop().clearRecords();
        // The Enter case queues no answer, so the box's default button, the second one (No),
        // decides.
        if (c.answer != 0) page_.desktop().answerBox(c.answer);
        // The name asked for is lower case while the file on disk is OLD.bin, and the prompt still
        // appears.
        page_.dialog.answer("old.bin");  // found ignoring case
        SaveRomToFile();
        const auto& boxes = page_.desktop().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("already exists"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(boxes[0].caption, "Save ROM");
        EXPECT_EQ(boxes[0].type,
                  static_cast<unsigned>(platform::kMB_YESNO | platform::kMB_DEFBUTTON2 |
                                        platform::kMB_ICONEXCLAMATION));
        const std::vector<uint8_t> file = ReadWholeFile(workPath("OLD.bin"));
        if (c.replaced) {
            EXPECT_EQ(file, romCopy());
        } else {
            EXPECT_EQ(std::string(file.begin(), file.end()), before);
        }
    }
}

TEST_F(SaveRom, CancelOrNoCopyDoesNothing) {
    // With no name the dialog still runs, but nothing is written.
    SaveRomToFile();  // no name queued: cancelled
    EXPECT_EQ(page_.dialog.runs, 1);
    // With no copy, even a given name writes no file, adds no status line and shows no box.
    process.romCopy.release();
    page_.dialog.answer("none.bin");
    SaveRomToFile();
    EXPECT_EQ(page_.dialog.runs, 2);
    EXPECT_FALSE(fs::exists(workPath("none.bin")));
    EXPECT_EQ(page_.programStatus.getCount(), 0);
    EXPECT_TRUE(page_.desktop().boxes().empty());
}

// The folders in the path do not exist, so the file cannot be opened.
TEST_F(SaveRom, FileThatCannotBeCreated) {
    page_.dialog.answer("no/such/dir/rom.bin");
    SaveRomToFile();
    const auto& boxes = page_.desktop().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not open file.");
    EXPECT_EQ(boxes[0].caption, "Tarvik");
    EXPECT_EQ(boxes[0].owner, &page_.page);
    EXPECT_EQ(boxes[0].type, platform::kMB_OK);
    // The cause and remedy (the path, whole), then the save's own line.
    const std::vector<std::string> lines = page_.programStatus.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Could not open file");
    std::string cause;
    // The cause may span several lines, so every line but the last is joined with spaces before
    // searching.
    for (size_t i = 0; i + 1 < lines.size(); ++i) cause += lines[i] + " ";
    EXPECT_NE(
        cause.find("Could not create " + platform::CurrentDirectory() + "/no/such/dir/rom.bin"),
        std::string::npos)
        << cause;
    // The selection moves to the last status line.
    EXPECT_EQ(page_.programStatus.getCurSel(), page_.programStatus.getCount() - 1);
}

// A file-size limit below the ROM size makes the write fail part way.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
    // process.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit is lowered, and the hard limit is kept, so the destructor can raise
        // it again.
        limit.rlim_cur = bytes;
        // active_ stays false if the limit cannot be set, and the test then stops.
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Puts back the limit and then the earlier signal handler.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// The 100000-byte limit is below the 524288-byte ROM, so the write fails part way. The 1000-byte
// file must stay whole and no extra file may stay in the folder.
TEST_F(SaveRom, FailedWriteLeavesTheExistingFile) {
    const std::string before(1000, 'k');
    page_.notebook.machine().writeFile("kept.bin", before);
    const size_t files = fileCount();
    page_.dialog.answer("kept.bin");
    page_.desktop().answerBox(platform::kIDYES);  // replace it
    {
        FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.active());
        SaveRomToFile();
    }
    const std::vector<uint8_t> kept = ReadWholeFile(workPath("kept.bin"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), before);
    EXPECT_EQ(fileCount(), files);
    const auto& boxes = page_.desktop().boxes();
    // The first box is the replace prompt and the second is the write error.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Save ROM");
    EXPECT_EQ(boxes[1].text, "Write File Error !");
    EXPECT_EQ(boxes[1].caption, "Tarvik");
    ASSERT_EQ(page_.programStatus.getCount(), 1);
    // The status line ends in "!!", unlike the box text with one "!".
    EXPECT_EQ(page_.programStatus.getText(0), "Write File Error !!");
}

}  // namespace
}  // namespace tarvik
