// Files on POSIX: a replaced file keeps its mode, and a full disk (a file-size
// limit) takes a cut log line back. The Windows build has neither.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/FileRecords.h"
#include "os/Files.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FilesPosixTest : public ::testing::Test {
  protected:
    std::vector<uint8_t> read(const std::string& path, size_t max = 1 << 20) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadFilePrefix(path, max, bytes)) << path;
        return bytes;
    }

    tarvik::testing::TestMachine machine;
};

TEST_F(FilesPosixTest, AtomicWriteReplacesTheFileKeepingItsModeAndLeavesNoTemporaryFile) {
    machine.writeFile("rom.bin", "old");
    ASSERT_EQ(::chmod("rom.bin", 0600), 0);
    const uint8_t bytes[] = {9, 8, 7, 6};
    ASSERT_TRUE(WriteFileAtomically("rom.bin", bytes, sizeof bytes));
    EXPECT_EQ(read("rom.bin"), std::vector<uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(fs::status("rom.bin").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(machine.workDir())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(WriteFileAtomically(machine.workDir() + "/no/dir/x", bytes, sizeof bytes));
    EXPECT_FALSE(WriteFileAtomically("x", nullptr, 3));
}

// A log line is on disk whole or not at all: a full disk (a file-size limit
// here) takes a cut line back, and a line cut by an earlier crash does not
// glue the next one to it.
TEST_F(FilesPosixTest, LogLinesAreAppendedWholeOrNotAtAll) {
    const std::string log = machine.workDir() + "/history.txt";
    ASSERT_TRUE(base::AppendLineToFile(log, "first line\n"));
    {
        void (*previousHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = 20;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool appended = base::AppendLineToFile(log, "a line too long for the disk\n");
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(appended);
    }
    const std::vector<uint8_t> afterFull = read(log);
    EXPECT_EQ(std::string(afterFull.begin(), afterFull.end()), "first line\n");

    WriteFileAtomically(log, reinterpret_cast<const uint8_t*>("first line\ncut li"), 17);
    ASSERT_TRUE(base::AppendLineToFile(log, "next line\n"));
    const std::vector<uint8_t> afterCut = read(log);
    EXPECT_EQ(std::string(afterCut.begin(), afterCut.end()), "first line\ncut li\nnext line\n");
}

}  // namespace
}  // namespace platform
