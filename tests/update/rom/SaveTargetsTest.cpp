// Saving the ROM over what a user may name: each kind of target with the
// message the save gives and what remains on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "base/TempFiles.h"
#include "core/ProcessState.h"
#include "os/FileNameCase.h"
#include "tests/support/ChildProcess.h"
#include "tests/update/rom/RomPage.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::RomPage;

constexpr char kSaved[] = "Save BIOS file OK !!!";
constexpr char kNotOpened[] = "Could not open file";
constexpr char kNotWritten[] = "Write File Error !!";
constexpr uint32_t kOtherUid = 4321;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

class SaveTargets : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ReadRom()); }
    std::string work(const std::string& name) {
        return page_.notebook.machine().workDir() + "/" + name;
    }
    std::vector<uint8_t> rom() const {
        return std::vector<uint8_t>(process.romCopy.data(),
                                    process.romCopy.data() + process.romCopy.size);
    }
    static std::vector<uint8_t> Old(size_t size = 1000) { return std::vector<uint8_t>(size, 'o'); }
    static void WriteOld(const std::string& path, size_t size = 1000) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        const std::vector<uint8_t> old = Old(size);
        std::fwrite(old.data(), 1, old.size(), file);
        std::fclose(file);
    }
    // Saves to name and returns the one status line it added; the save must end
    // within a deadline (a FIFO must not block it).
    std::string Save(const std::string& name) {
        page_.programStatus.resetContent();
        page_.dialog.answer(name);
        if (platform::NameTakenIgnoringCase(name)) page_.desktop().answerBox(platform::kIDYES);
        std::future<void> done = std::async(std::launch::async, [] { SaveRomToFile(); });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the save of " << name << " does not end";
            std::_Exit(1);  // a thread stuck in open() cannot be joined
        }
        // The last line is the save's own (the cause and remedy of a box come before it).
        const int count = page_.programStatus.getCount();
        return count > 0 ? page_.programStatus.getText(count - 1) : "";
    }
    // No temporary of the save stays in the folder.
    void ExpectNoTemporaryIn(const std::string& dir) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name.rfind(".tvk", 0), 0u) << name;
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }

    RomPage page_{testing::kRoutes[0]};
};

TEST_F(SaveTargets, EachKindOfTargetGetsItsMessageAndKeepsWhatItIs) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<std::string()> make;  // makes the target, returns the name to save to
        std::string line;
        std::function<void(const std::string&)> check;  // what remains on disk
    };
    const Case cases[] = {
        {"missing file", [&] { return work("new.bin"); }, kSaved,
         [&](const std::string& path) {
             EXPECT_EQ(ReadWholeFile(path), rom());
             EXPECT_EQ(StatOf(path).st_mode & 07777, 0644u);
         }},
        {"ordinary file: mode kept",
         [&] {
             WriteOld(work("old.bin"));
             ::chmod(work("old.bin").c_str(), 0640);
             return work("old.bin");
         },
         kSaved,
         [&](const std::string& path) {
             EXPECT_EQ(ReadWholeFile(path), rom());
             EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
         }},
        {"read-only file: refused, untouched",
         [&] {
             WriteOld(work("ro.bin"));
             ::chmod(work("ro.bin").c_str(), 0444);
             return work("ro.bin");
         },
         kNotOpened,
         [&](const std::string& path) {
             EXPECT_EQ(ReadWholeFile(path), Old());
             EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
         }},
        {"symbolic link: the target gets the bytes, the link stays",
         [&] {
             WriteOld(work("linked.bin"));
             fs::create_symlink("linked.bin", work("link.bin"));
             return work("link.bin");
         },
         kSaved,
         [&](const std::string& path) {
             EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
             EXPECT_EQ(ReadWholeFile(work("linked.bin")), rom());
         }},
        {"hard link: both names see the bytes",
         [&] {
             WriteOld(work("first.bin"));
             fs::create_hard_link(work("first.bin"), work("second.bin"));
             return work("second.bin");
         },
         kSaved,
         [&](const std::string& path) {
             EXPECT_EQ(ReadWholeFile(path), rom());
             EXPECT_EQ(ReadWholeFile(work("first.bin")), rom());
             EXPECT_EQ(StatOf(path).st_ino, StatOf(work("first.bin")).st_ino);
         }},
        {"FIFO: refused without blocking, still a FIFO",
         [&] {
             EXPECT_EQ(::mkfifo(work("fifo").c_str(), 0644), 0);
             return work("fifo");
         },
         kNotOpened, [&](const std::string& path) { EXPECT_TRUE(S_ISFIFO(StatOf(path).st_mode)); }},
        {"device: written through, still the device", [&] { return std::string("/dev/null"); },
         kSaved, [&](const std::string& path) { EXPECT_TRUE(S_ISCHR(StatOf(path).st_mode)); }},
        {"full device: write error", [&] { return std::string("/dev/full"); }, kNotWritten,
         [&](const std::string& path) { EXPECT_TRUE(S_ISCHR(StatOf(path).st_mode)); }},
        {"directory: refused",
         [&] {
             fs::create_directory(work("dir.bin"));
             return work("dir.bin");
         },
         kNotOpened, [&](const std::string& path) { EXPECT_TRUE(fs::is_directory(path)); }},
        {"name of 251 characters", [&] { return work(std::string(247, 'n') + ".bin"); }, kSaved,
         [&](const std::string& path) { EXPECT_EQ(ReadWholeFile(path), rom()); }},
        {"name in another case finds the existing file",
         [&] {
             WriteOld(work("Upper.BIN"));
             return work("upper.bin");
         },
         kSaved,
         [&](const std::string&) {
             EXPECT_EQ(ReadWholeFile(work("Upper.BIN")), rom());
             EXPECT_FALSE(fs::exists(work("upper.bin")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        EXPECT_EQ(Save(path), c.line);
        c.check(path);
        ExpectNoTemporaryIn(page_.notebook.machine().workDir());
    }

    // A file of another owner keeps its owner: as root through the replacement,
    // otherwise there is no such file to make.
    if (root) {
        WriteOld(work("theirs.bin"));
        ASSERT_EQ(::chown(work("theirs.bin").c_str(), kOtherUid, kOtherUid), 0);
        EXPECT_EQ(Save(work("theirs.bin")), kSaved);
        EXPECT_EQ(ReadWholeFile(work("theirs.bin")), rom());
        EXPECT_EQ(StatOf(work("theirs.bin")).st_uid, kOtherUid);
        EXPECT_EQ(StatOf(work("theirs.bin")).st_gid, kOtherUid);
        ExpectNoTemporaryIn(page_.notebook.machine().workDir());
    }
}

// A full file system: the temporary cannot take the bytes, the existing file
// stays whole and no temporary is left. Needs a small tmpfs (mount as root).
TEST_F(SaveTargets, FullFileSystemLeavesTheOldFileWhole) {
    const std::string dir = work("small");
    fs::create_directory(dir);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=600k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here; /dev/full covers the write error";
    }
    // 200 KiB in place: the 512 KiB temporary beside it does not fit in 600 KiB.
    constexpr size_t kOldSize = 200 * 1024;
    WriteOld(dir + "/old.bin", kOldSize);
    EXPECT_EQ(Save(dir + "/old.bin"), kNotWritten);
    EXPECT_EQ(ReadWholeFile(dir + "/old.bin"), Old(kOldSize));
    ExpectNoTemporaryIn(dir);
    // A read-only file system: neither a temporary nor the in-place write can reach it.
    ASSERT_EQ(::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=600k"), 0);
    EXPECT_EQ(Save(dir + "/old.bin"), kNotOpened);  // read-only file system: nothing reaches it
    EXPECT_EQ(ReadWholeFile(dir + "/old.bin"), Old(kOldSize));
    ::umount(dir.c_str());
}

// A writable file in a folder the user may not write: no temporary can be made
// beside it, so it is written in place. Run as another user in a child process
// (root can write every folder).
TEST_F(SaveTargets, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string dir = work("locked");
    fs::create_directory(dir);
    WriteOld(dir + "/mine.bin");
    ASSERT_EQ(::chown(dir.c_str(), kOtherUid, kOtherUid), 0);
    ASSERT_EQ(::chown((dir + "/mine.bin").c_str(), kOtherUid, kOtherUid), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(work("").c_str(), 0755), 0);
    page_.programStatus.resetContent();
    page_.dialog.answer(dir + "/mine.bin");
    page_.desktop().answerBox(platform::kIDYES);  // replace it
    tarvik::testing::ChildProcess child;
    ASSERT_TRUE(child.startFunction([this] {
        if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) return 3;
        SaveRomToFile();
        const bool saved =
            page_.programStatus.getCount() == 1 && page_.programStatus.getText(0) == kSaved;
        return saved ? 0 : 1;
    }));
    EXPECT_EQ(child.waitForExit(60000), 0);
    EXPECT_EQ(ReadWholeFile(dir + "/mine.bin"), rom());
    EXPECT_EQ(StatOf(dir + "/mine.bin").st_uid, kOtherUid);
    ::chmod(dir.c_str(), 0755);
}

TEST_F(SaveTargets, StaleTemporariesOfTheTargetAreRemoved) {
    const std::string target = work("saved.bin");
    std::string shortName = base::TemporaryPattern(target);
    shortName.replace(shortName.size() - 6, 6, "abcdef");
    const std::string legacy = target + ".tmp-abcdef";
    std::string other = base::TemporaryPattern(work("other.bin"));
    other.replace(other.size() - 6, 6, "abcdef");
    for (const std::string& path : {shortName, legacy, other}) {
        WriteOld(path);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    EXPECT_EQ(Save(target), kSaved);
    EXPECT_FALSE(fs::exists(shortName));
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::exists(other));  // another target's temporary is not this save's
}

}  // namespace
}  // namespace tarvik
