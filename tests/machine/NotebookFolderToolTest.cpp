// tarvik-machine on folders that are no notebook and on damaged notebooks:
// the folder is refused (create makes it a notebook on purpose), and show
// names each damaged file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/machine/NotebookFixture.h"
#include "tools/machine/MachineReport.h"

namespace machine_test {
namespace {

namespace fs = std::filesystem;

// Runs the tool in the same process with a three-entry argv and captures its standard output and
// error streams.
class NotebookFolderTool : public NotebookTest {
  protected:
    void SetUp() override { ASSERT_TRUE(machine.ready()); }
    int Tool(const char* command, const std::string& dir) {
        // Both streams are cleared so that each check sees only the latest run.
        out_.clear();
        err_.clear();
        const char* argv[] = {"tarvik-machine", command, dir.c_str()};
        return tarvik::machinetool::RunMachineTool(3, argv, out_, err_);
    }
    std::string out_, err_;
};

// A folder holding someone's file but no machine.ini is refused with exit code 1, and nothing is
// created in it. create then adds machine.ini next to letter.txt, after which show accepts the
// folder.
TEST_F(NotebookFolderTool, ShowRefusesAFolderThatIsNoNotebookAndCreateAdoptsIt) {
    const std::string folder = machine.workDir() + "/papers";
    fs::create_directory(folder);
    std::ofstream(folder + "/letter.txt") << "mine\n";
    EXPECT_EQ(Tool("show", folder), 1);
    EXPECT_NE(err_.find(folder), std::string::npos) << err_;
    EXPECT_NE(err_.find("tarvik-machine create"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(folder + "/machine.ini"));
    EXPECT_FALSE(fs::exists(folder + "/rom.bin"));

    EXPECT_EQ(Tool("create", folder), 0) << err_;
    EXPECT_TRUE(fs::exists(folder + "/machine.ini"));
    EXPECT_TRUE(fs::exists(folder + "/letter.txt"));
    EXPECT_EQ(Tool("show", folder), 0) << err_;
}

TEST_F(NotebookFolderTool, CreateOnANotebookSaysSoAndChangesNothing) {
    const std::string dir = machine.machineDir();
    // An appended key and a fixed 64 KiB rom.bin give byte contents that a rewrite would alter.
    std::ofstream(dir + "/machine.ini", std::ios::app) << "os=win98\n";
    std::ofstream(dir + "/rom.bin", std::ios::binary | std::ios::trunc)
        << std::string(0x10000, 'r');
    const auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ini = readAll(dir + "/machine.ini");

    // The refusal must write nothing to standard output, and both files must stay byte-identical.
    EXPECT_EQ(Tool("create", dir), 1);
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find(dir + " is a simulated notebook already; nothing was changed"),
              std::string::npos)
        << err_;
    EXPECT_EQ(readAll(dir + "/machine.ini"), ini);
    EXPECT_EQ(readAll(dir + "/rom.bin"), std::string(0x10000, 'r'));
}

TEST_F(NotebookFolderTool, ShowNamesEachDamagedFile) {
    const std::string dir = machine.machineDir();
    // A fresh notebook shows no damage section, so the later lines come only from the damage made
    // below.
    EXPECT_EQ(Tool("show", dir), 0) << err_;
    EXPECT_EQ(out_.find("Damaged files"), std::string::npos) << out_;

    // Three separate faults are made: the registry text is replaced, the lock file becomes a
    // directory, and rom.bin is cut to 1000 bytes. show still exits with 0.
    std::ofstream(dir + "/registry.reg") << "not a registry\n";
    fs::remove(dir + "/registry.lock");
    fs::create_directory(dir + "/registry.lock");
    fs::resize_file(dir + "/rom.bin", 1000);
    EXPECT_EQ(Tool("show", dir), 0) << err_;
    for (const std::string& line :
         {dir + "/registry.reg: not a registry file", dir + "/registry.lock: cannot be opened",
          dir + "/rom.bin: unreadable"}) {
        EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
    }
}

}  // namespace
}  // namespace machine_test
