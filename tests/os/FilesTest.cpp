/*
 * Tests the path and file helpers of os/Files against TestMachine's scratch machine, whose work
 * directory is the current directory and whose machine directory holds windows/system32/drivers.
 * JoinPath is checked from a table of cases. The FilesTest fixture reads files back with
 * ReadFilePrefix and fails the test when a read fails. Relative names resolve against the current
 * directory, and FileExists also looks in the system and windows directories.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/FileRecords.h"
#include "os/Files.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// One JoinPath row; label becomes the suffix of the test's name.
struct JoinCase {
    const char* label;
    const char* dir;
    const char* name;
    const char* joined;
};

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

// A separator is added only when dir does not already end in one, and both "/" and "C:\\" count;
// an empty dir yields the bare name.
TEST_P(JoinPathTest, AddsASeparatorOnlyWhereNoneIs) {
    EXPECT_EQ(JoinPath(GetParam().dir, GetParam().name), GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinPathTest,
    ::testing::Values(JoinCase{"SeparatorAdded", "/home/tools", "Tarvik.exe",
                               "/home/tools/Tarvik.exe"},
                      JoinCase{"Root", "/", "Tarvik.exe", "/Tarvik.exe"},
                      JoinCase{"DriveRoot", "C:\\", "Tarvik.exe", "C:\\Tarvik.exe"},
                      JoinCase{"TrailingSeparator", "/home/tools/", "a", "/home/tools/a"},
                      JoinCase{"EmptyDirectory", "", "a", "a"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

class FilesTest : public ::testing::Test {
  protected:
    // max defaults to 1 << 20 = 1048576 bytes; at most max bytes come back.
    std::vector<uint8_t> read(const std::string& path, size_t max = 1 << 20) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadFilePrefix(path, max, bytes)) << path;
        return bytes;
    }

    tarvik::testing::TestMachine machine;
};

TEST_F(FilesTest, DirectoriesOfTheMachine) {
    EXPECT_EQ(WindowsDirectory(), machine.machineDir() + "/windows");
    EXPECT_EQ(SystemDirectory(), machine.machineDir() + "/windows/system32");
    EXPECT_TRUE(fs::is_directory(SystemDirectory() + "/drivers"));
    // Both sides are made canonical so that symlinks or differing spellings of the same directory
    // still compare equal.
    EXPECT_EQ(fs::canonical(CurrentDirectory()), fs::canonical(machine.workDir()));
}

TEST_F(FilesTest, CurrentDirectoryChangesOnlyToADirectory) {
    EXPECT_TRUE(ChangeCurrentDirectory(machine.machineDir()));
    EXPECT_EQ(fs::canonical(CurrentDirectory()), fs::canonical(machine.machineDir()));
    machine.writeFile(machine.machineDir() + "/plain", "x");
    // A regular file, a missing path and an empty path are refused, and the current directory
    // stays where it was, as the last check shows.
    EXPECT_FALSE(ChangeCurrentDirectory(machine.machineDir() + "/plain"));
    EXPECT_FALSE(ChangeCurrentDirectory(machine.machineDir() + "/missing"));
    EXPECT_FALSE(ChangeCurrentDirectory(""));
    EXPECT_EQ(fs::canonical(CurrentDirectory()), fs::canonical(machine.machineDir()));
}

TEST_F(FilesTest, ExistenceTestSearchesCurrentSystemAndWindowsDirectories) {
    EXPECT_FALSE(FileExists("here.txt"));
    machine.writeFile("here.txt", "1");
    machine.writeFile(SystemDirectory() + "/sys.txt", "2");
    machine.writeFile(WindowsDirectory() + "/win.txt", "3");
    machine.writeFile(SystemDirectory() + "/drivers/flash.sys", "4");
    EXPECT_TRUE(FileExists("here.txt"));
    EXPECT_TRUE(FileExists("sys.txt"));
    EXPECT_TRUE(FileExists("win.txt"));
    // The drivers directory is not searched; a full path is tested as it is.
    EXPECT_FALSE(FileExists("flash.sys"));
    EXPECT_TRUE(FileExists(SystemDirectory() + "/drivers/flash.sys"));
    // A directory does not count as an existing file.
    EXPECT_FALSE(FileExists(SystemDirectory() + "/drivers"));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FilesTest, CopyHonoursFailIfExists) {
    machine.writeFile("flash.sys", "driver-v2");
    machine.writeFile("old.sys", "driver-v1");
    // With failIfExists true and the target present, the copy fails and the target keeps its old
    // bytes.
    EXPECT_FALSE(CopyFileTo("flash.sys", "old.sys", true));
    EXPECT_EQ(read("old.sys"), std::vector<uint8_t>({'d', 'r', 'i', 'v', 'e', 'r', '-', 'v', '1'}));
    EXPECT_TRUE(CopyFileTo("flash.sys", "old.sys", false));
    EXPECT_EQ(read("old.sys"), read("flash.sys"));
    // A target that does not exist yet is copied even with failIfExists true.
    EXPECT_TRUE(CopyFileTo("flash.sys", SystemDirectory() + "/drivers/flash.sys", true));
    EXPECT_EQ(read(SystemDirectory() + "/drivers/flash.sys"), read("flash.sys"));
    EXPECT_FALSE(CopyFileTo("missing.sys", "other.sys", false));
    // A missing source or a missing target directory fails, and no target file is left behind.
    EXPECT_FALSE(CopyFileTo("flash.sys", machine.workDir() + "/no/dir/flash.sys", false));
    EXPECT_FALSE(fs::exists("other.sys"));
}

TEST_F(FilesTest, ReadsAtMostThePrefixAsked) {
    // 100000 bytes: the 10 and 70000 byte limits cut the prefix, the 1 MiB default returns the
    // whole file, and 0 returns nothing.
    machine.writeFile("data.bin", std::string(100000, 'z'));
    EXPECT_EQ(read("data.bin", 10).size(), 10u);
    EXPECT_EQ(read("data.bin", 70000).size(), 70000u);
    EXPECT_EQ(read("data.bin").size(), 100000u);
    EXPECT_EQ(read("data.bin", 0).size(), 0u);
    std::vector<uint8_t> bytes{1, 2, 3};
    // On failure the output vector is cleared, not left holding its old contents; reading a
    // directory also fails.
    EXPECT_FALSE(ReadFilePrefix("missing.bin", 10, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFilePrefix(machine.workDir(), 10, bytes));
}

TEST_F(FilesTest, ProgramPathComesFromTheEnvironment) {
    // The program path is Tarvik.exe inside the TestMachine's work directory.
    EXPECT_EQ(ProgramPath(), machine.workDir() + "/Tarvik.exe");
}

}  // namespace
}  // namespace platform
