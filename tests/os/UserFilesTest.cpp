// The platform's files as users and a hostile environment meet them: names in
// another case, FIFOs where files are expected, registry lines the program does
// not read, temporaries left by kills, folders that are no notebook.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "base/TempFiles.h"
#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/NotebookCheck.h"
#include "os/RegFile.h"
#include "os/Registry.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The file is read in binary mode, so the text is compared byte for byte as written; a missing
// file gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UserFiles : public ::testing::Test {
  protected:
    // Work and Machine build paths inside this test machine's work folder and machine folder.
    std::string Work(const std::string& name) const { return machine.workDir() + "/" + name; }
    std::string Machine(const std::string& name) const { return machine.machineDir() + "/" + name; }
    tarvik::testing::TestMachine machine;
};

TEST_F(UserFiles, NamesAreFoundIgnoringCaseWhenTheExactNameIsMissing) {
    fs::create_directory(Work("Package"));
    machine.writeFile("Package/SETTING.TXT", "upper");
    machine.writeFile("Package/Tarvik.EXE", "program");
    machine.writeFile("exact.bin", "exact");
    // Both spellings exist side by side, which needs a case-sensitive file system; they decide
    // which file wins among several candidates.
    machine.writeFile("EXACT.BIN", "other");
    struct Case {
        std::string name;
        const char* text;  // empty: not found
    };
    // Every component is matched ignoring case, including the folder "Package" and the absolute
    // path from Work. For "Exact.Bin" both files match, and "EXACT.BIN" wins because 'E' (0x45)
    // sorts before 'e' (0x65).
    const Case cases[] = {
        {"Package/setting.txt", "upper"},
        {"package/SETTING.txt", "upper"},
        {Work("PACKAGE/tarvik.exe"), "program"},
        {"exact.bin", "exact"},  // the exact name wins
        {"EXACT.BIN", "other"},
        {"Exact.Bin", "other"},  // several match: the first in byte order
        {"Package/missing.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        // The limit of 100 bytes is larger than every file here, so each file is read whole.
        const bool read = ReadFilePrefix(c.name, 100, bytes);
        EXPECT_EQ(read, *c.text != '\0');
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text);
        // Reading and FileExists must agree, and a name that is not found gives false and no
        // bytes.
        EXPECT_EQ(FileExists(c.name), *c.text != '\0');
    }
}

// A FIFO is a file that cannot be opened: no read, no existence, no copy, and
// none of them waits for a writer.
TEST_F(UserFiles, FifoIsAFileThatCannotBeOpened) {
    // No writer ever opens this FIFO, so a plain open for reading would block. Running the checks
    // asynchronously with a 20 s limit turns a hang into a failure.
    ASSERT_EQ(::mkfifo(Work("fifo").c_str(), 0644), 0);
    std::future<bool> done = std::async(std::launch::async, [&] {
        std::vector<uint8_t> bytes;
        return ReadFilePrefixReporting(Work("fifo"), 100, bytes) == FileReadResult::NotOpened &&
               !FileExists(Work("fifo")) && !CopyFileTo(Work("fifo"), Work("copy"), false);
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "opening the FIFO blocks";
        // The destructor of a std::async future waits for its task, so returning normally would
        // hang. _Exit ends the process without running destructors.
        std::_Exit(1);  // the blocked thread cannot be joined
    }
    EXPECT_TRUE(done.get());
    // A failed copy must not leave a target file behind.
    EXPECT_FALSE(fs::exists(Work("copy")));
}

// Lines of the registry file that the program does not read survive its writes.
TEST_F(UserFiles, RegistryLinesThatAreNotReadAreKeptThroughAWrite) {
    // These lines are not read as values: a comment, a dword with nine hex digits where a DWORD
    // holds eight, a continued hex value with bad digits, an unclosed quote and stray text after a
    // header.
    const std::vector<std::string> odd = {
        "; a comment of the user",
        "\"bad\"=dword:123456789",
        "\"wrapped\"=hex:zz,\\\n  01",
        "\"unclosed",
        "REGEDIT4 junk",
    };
    // The file also has a comment before any key and a deletion section "[-...]", and both must
    // survive the rewrite.
    std::string text =
        "Windows Registry Editor Version 5.00\n\n; before any key\n\n"
        "[-HKEY_LOCAL_MACHINE\\Gone]\n\"x\"=\"y\"\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]\n\"good\"=\"yes\"\n";
    for (const std::string& line : odd) text += line + "\n";
    std::ofstream(Machine("registry.reg"), std::ios::binary) << text;

    // Writing to the existing key and creating a new one forces the file to be rewritten twice.
    RegKey key;
    ASSERT_EQ(key.create(RegRoot::LocalMachine, "SOFTWARE\\Kept"), kERROR_SUCCESS);
    ASSERT_EQ(key.setString("new", "value"), kERROR_SUCCESS);
    ASSERT_EQ(key.create(RegRoot::LocalMachine, "SOFTWARE\\Another"), kERROR_SUCCESS);
    ASSERT_EQ(key.setDword("n", 7), kERROR_SUCCESS);

    const std::string written = ReadText(Machine("registry.reg"));
    for (const std::string& line : odd)
        EXPECT_NE(written.find(line + "\n"), std::string::npos) << line;
    for (const char* line : {"; before any key\n", "[-HKEY_LOCAL_MACHINE\\Gone]\n\"x\"=\"y\"\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
    // The odd lines stay in their key's section.
    const size_t kept = written.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]");
    ASSERT_NE(kept, std::string::npos);
    EXPECT_GT(written.find("\"unclosed"), kept);
    // The upper bound is the next '[' after Kept's header, or the end of the text when there is
    // none.
    EXPECT_LT(written.find("\"unclosed"), written.find("[", kept + 1) == std::string::npos
                                              ? written.size()
                                              : written.find("[", kept + 1));
    ASSERT_EQ(key.open(RegRoot::LocalMachine, "SOFTWARE\\Kept"), kERROR_SUCCESS);
    EXPECT_TRUE(key.queryValue("good").has_value());
    EXPECT_TRUE(key.queryValue("new").has_value());
    // The malformed "bad" line is kept as text but never becomes a value.
    EXPECT_FALSE(key.queryValue("bad").has_value());

    // Reading and writing again changes nothing more.
    RegFileTree tree;
    // Parsing the written text and formatting it again must give the same bytes, so a second write
    // adds no changes.
    ASSERT_TRUE(ParseRegFile(written, tree));
    EXPECT_EQ(FormatRegFile(tree), written);
}

// Temporaries left by writers that died go when the notebook opens; one that a
// living writer holds stays.
TEST_F(UserFiles, NotebookRemovesItsStaleTemporariesWhenItOpens) {
    // Every candidate file is dated an hour back, so only the name and the lock decide what is
    // removed.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto temporaryOf = [](const std::string& target) {
        std::string name = base::TemporaryPattern(target);
        // The pattern's last six characters are replaced with fixed ones to give a concrete
        // temporary name.
        return name.replace(name.size() - 6, 6, "abc123");
    };
    // The names lie in the machine folder and in the subfolders state/services, windows and
    // windows/system32/drivers, so the cleanup covers nested folders too.
    const std::vector<std::string> stale = {
        Machine("rom.bin.tmp-k1LL3d"),
        Machine("registry.reg.tmp-Xy12ab"),
        temporaryOf(Machine("rom.bin")),
        Machine("state/services/flash.tmp-Qw3rty"),
        temporaryOf(Machine("windows/Tarvik.ini")),
        Machine("windows/system32/drivers/flash.sys.tmp-Dr1v3r")};
    for (const std::string& path : stale) {
        std::ofstream(path) << std::string(1000, 'x');
        fs::last_write_time(path, old);
    }
    const std::string held = Machine("registry.reg.tmp-L1v1ng");
    std::ofstream(held) << "x";
    fs::last_write_time(held, old);
    // An exclusive flock held on an open descriptor plays the living writer; this file must stay.
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The suffix after ".tmp-" has eleven characters, not six, so this file does not count as a
    // temporary.
    const std::string notTemporary = Machine("rom.bin.tmp-toolongname");
    std::ofstream(notTemporary) << "x";
    fs::last_write_time(notTemporary, old);

    Environment environment = CurrentEnvironment();
    // Opening the notebook through InitEnvironment is what runs the cleanup.
    ASSERT_TRUE(InitEnvironment(environment));
    for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(notTemporary));
    ::close(fd);
}

TEST_F(UserFiles, FolderWithFilesButNoProfileIsNoNotebook) {
    const std::string empty = Work("empty");
    const std::string foreign = Work("foreign");
    fs::create_directory(empty);
    fs::create_directory(foreign);
    machine.writeFile("foreign/rom.bin", std::string(65536, 'r'));
    // A missing folder, an empty one and a real machine folder all give no reason. Only a folder
    // with files but no profile is refused, and the reason names the folder and the create
    // command.
    EXPECT_EQ(::machine::TheSimulatedNotebook().notANotebookReason(Work("missing")), "");
    EXPECT_EQ(::machine::TheSimulatedNotebook().notANotebookReason(empty), "");
    EXPECT_EQ(::machine::TheSimulatedNotebook().notANotebookReason(machine.machineDir()), "");
    const std::string reason = ::machine::TheSimulatedNotebook().notANotebookReason(foreign);
    EXPECT_NE(reason.find(foreign), std::string::npos) << reason;
    EXPECT_NE(reason.find("tarvik-machine create"), std::string::npos) << reason;

    Environment environment;
    environment.machineDir = foreign;
    environment.notebook = &::machine::TheSimulatedNotebook();
    std::string problem;
    // Initialisation fails with the same text that notANotebookReason gave.
    EXPECT_FALSE(InitEnvironmentReporting(environment, problem));
    EXPECT_EQ(problem, reason);
    int entries = 0;
    // entry.exists() adds 1 for each entry, so the count of 1 is the rom.bin written above.
    for (const auto& entry : fs::directory_iterator(foreign)) entries += entry.exists();
    EXPECT_EQ(entries, 1);  // nothing added

    // The same folder made a notebook on purpose.
    environment.adoptFolder = true;
    // adoptFolder lets initialisation turn the foreign folder into a notebook, writing its
    // profile.
    EXPECT_TRUE(InitEnvironmentReporting(environment, problem)) << problem;
    EXPECT_TRUE(fs::exists(foreign + "/machine.ini"));
}

TEST_F(UserFiles, DamagedNotebookFilesAreNamed) {
    // A fresh machine reports no damaged files.
    EXPECT_TRUE(
        DamagedNotebookFiles(::machine::TheSimulatedNotebook(), machine.machineDir()).empty());
    struct Case {
        const char* file;
        std::function<void(const std::string&)> damage;
        const char* what;
    };
    // Each case breaks one file in a new machine, so exactly one report is expected. In the
    // rom.bin case, 1000 bytes is not a multiple of 65536.
    const Case cases[] = {
        {"registry.reg", [](const std::string& p) { std::ofstream(p) << "garbage\n"; },
         "not a registry file"},
        {"registry.reg",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "not a regular file"},
        {"registry.lock",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "cannot be opened for locking"},
        {"rom.bin", [](const std::string& p) { fs::resize_file(p, 1000); },
         "no multiple of 64 KiB"},
        {"rom.bin", [](const std::string& p) { fs::remove(p); }, "missing"},
        {"machine.ini", [](const std::string& p) { fs::remove(p); }, "missing"},
    };
    for (const Case& c : cases) {
        // A new TestMachine for each case keeps the damage from one case out of the next.
        tarvik::testing::TestMachine fresh;
        SCOPED_TRACE(std::string(c.file) + ": " + c.what);
        const std::string path = fresh.machineDir() + "/" + c.file;
        c.damage(path);
        const std::vector<std::string> damaged =
            DamagedNotebookFiles(::machine::TheSimulatedNotebook(), fresh.machineDir());
        ASSERT_EQ(damaged.size(), 1u);
        // Each report starts with the file's full path and ": ", followed by the description.
        EXPECT_EQ(damaged[0].rfind(path + ": ", 0), 0u) << damaged[0];
        EXPECT_NE(damaged[0].find(c.what), std::string::npos) << damaged[0];
    }
}

}  // namespace
}  // namespace platform
