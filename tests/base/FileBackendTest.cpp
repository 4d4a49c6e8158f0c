// What each OS backend must do with files the same way: a write-once file is
// never replaced, a file's stamp changes with it, stale temporaries go while a
// fresh one stays, a save replaces a file and refuses a folder, a log line
// after a cut one stands on its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/FileRecords.h"
#include "base/FileStamp.h"
#include "base/TempFiles.h"
#include "os/Files.h"
#include "os/SaveFile.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileBackendTest : public ::testing::Test {
  protected:
    // Every test file lives directly in the machine's work directory, which entries() counts.
    std::string path(const std::string& name) const { return machine.workDir() + "/" + name; }

    // Reads in binary so line endings come back exactly as written.
    static std::string text(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    static const uint8_t* bytes(const std::string& s) {
        return reinterpret_cast<const uint8_t*>(s.data());
    }

    // Counts the work directory's direct entries; a result of 1 after a write means no temporary
    // file was left beside the target.
    size_t entries() const {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(machine.workDir())) {
            (void)entry;
            ++count;
        }
        return count;
    }

    tarvik::testing::TestMachine machine;
};

TEST_F(FileBackendTest, WriteOnceFileIsNeverReplaced) {
    const std::string first = "first", second = "second";
    EXPECT_EQ(base::WriteNewFileAtomically(path("once.bin"), bytes(first), first.size()),
              base::NewFileResult::Written);
    // A second write to the same name reports Exists and leaves the first content in place.
    EXPECT_EQ(base::WriteNewFileAtomically(path("once.bin"), bytes(second), second.size()),
              base::NewFileResult::Exists);
    EXPECT_EQ(text(path("once.bin")), "first");
    EXPECT_EQ(entries(), 1u) << "a temporary was left behind";
    // A target whose folder is missing yields Failed rather than Exists.
    EXPECT_EQ(base::WriteNewFileAtomically(path("no/folder/x"), bytes(first), first.size()),
              base::NewFileResult::Failed);
}

TEST_F(FileBackendTest, StampFollowsTheFile) {
    EXPECT_FALSE(base::StampOf(path("stamped.txt")).exists);
    const std::string one = "one", three = "three";
    ASSERT_TRUE(WriteFileAtomically(path("stamped.txt"), bytes(one), one.size()));
    const base::FileStamp before = base::StampOf(path("stamped.txt"));
    EXPECT_TRUE(before.exists);
    EXPECT_EQ(before.size, 3u);
    // Reading the stamp twice without a change gives equal stamps.
    EXPECT_EQ(base::StampOf(path("stamped.txt")), before);
    ASSERT_TRUE(WriteFileAtomically(path("stamped.txt"), bytes(three), three.size()));
    const base::FileStamp after = base::StampOf(path("stamped.txt"));
    EXPECT_EQ(after.size, 5u);
    // Replacing "one" with "three" changes the size from 3 to 5, and the stamps then differ.
    EXPECT_NE(after, before);
}

TEST_F(FileBackendTest, StaleTemporaryGoesAndAFreshOneStays) {
    const std::string target = path("rom.bin");
    const std::string pattern = base::TemporaryPattern(target);
    // Both temporaries take the pattern's name with its last six characters replaced, so they
    // match the target's temporaries; only their file times differ.
    const std::string stale = pattern.substr(0, pattern.size() - 6) + "aaaaaa";
    const std::string fresh = pattern.substr(0, pattern.size() - 6) + "bbbbbb";
    machine.writeFile(stale, "left by a writer that died");
    machine.writeFile(fresh, "being written");
    // Only stale is aged, by five minutes; fresh keeps the time of its write.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    base::RemoveStaleTemporariesOf(target);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
}

struct SaveCase {
    const char* label;
    bool existing;
    bool folder;
    // What SaveFileReporting must report for this case.
    FileWriteResult result;
    const char* content;  // what the name holds afterwards (nullptr: a folder)
};

class FileBackendSaveTest : public FileBackendTest,
                            public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FileBackendSaveTest, SavesOrRefuses) {
    const SaveCase& c = GetParam();
    const std::string target = path("saved.bin");
    if (c.existing) machine.writeFile(target, "old content");
    // With folder set, a directory takes the target's name before the save.
    if (c.folder) fs::create_directory(target);
    const std::string fresh = "new";
    EXPECT_EQ(SaveFileReporting(target, bytes(fresh), fresh.size()), c.result);
    if (c.content) {
        EXPECT_EQ(text(target), c.content);
    } else {
        EXPECT_TRUE(fs::is_directory(target));
    }
    // In each case the target, file or folder, is the only entry left.
    EXPECT_EQ(entries(), 1u) << "a temporary was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBackendSaveTest,
    ::testing::Values(SaveCase{"Missing", false, false, FileWriteResult::Written, "new"},
                      SaveCase{"Existing", true, false, FileWriteResult::Written, "new"},
                      SaveCase{"Folder", false, true, FileWriteResult::NotCreated, nullptr}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(FileBackendTest, LineAfterACutLineStandsOnItsOwn) {
    const std::string log = path("history.txt");
    ASSERT_TRUE(base::AppendLineToFile(log, "first line\n"));
    ASSERT_TRUE(base::AppendLineToFile(log, "second line\n"));
    EXPECT_EQ(text(log), "first line\nsecond line\n");
    // The cut text has no final newline.
    const std::string cut = "first line\ncut li";
    ASSERT_TRUE(WriteFileAtomically(log, bytes(cut), cut.size()));
    ASSERT_TRUE(base::AppendLineToFile(log, "next line\n"));
    // AppendLineToFile adds the missing newline first, so "cut li" and "next line" end up on
    // separate lines.
    EXPECT_EQ(text(log), "first line\ncut li\nnext line\n");
}

}  // namespace
}  // namespace platform
