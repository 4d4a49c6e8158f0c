// The packaged program tried as users and a hostile environment would: its own
// name, FIFOs where files are expected, a kill inside the driver service's
// installation, damaged or odd notebook folders.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Profile.h"
#include "machine/DriverFile.h"
#include "machine/images/ImageBuilder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Wait.h"
#include "tools/package/Package.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kProgramOk[] = "[Program Status] Program BIOS OK !!!!!!";

class UserTrials : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef TARVIK_PROGRAM_FILE
        GTEST_SKIP() << "the program is not part of this build";
#else
        ASSERT_TRUE(machine_.ready());
        std::error_code sizeError;
        const auto programBytes = fs::file_size(TARVIK_PROGRAM_FILE, sizeError);
        ASSERT_FALSE(sizeError);
        if (programBytes + 10 > 0x200000) GTEST_SKIP() << "instrumented program too large";
        image_ = imagebuilder::BuildDemoImage();
        ASSERT_TRUE(Package(image_, "Tarvik.exe"));
        for (const char* driver : {"flash.sys", "TKVXD.VXD"}) {
            WriteBytes(Work(driver), machine::DriverFileContent(driver));
        }
        machine_.writeFile("setting.txt", "#SHOWLOGO=0#");
        romBefore_ = Rom();
#endif
    }

    std::string Work(const std::string& name) const { return machine_.workDir() + "/" + name; }
    std::string Machine(const std::string& name) const {
        return machine_.machineDir() + "/" + name;
    }

    bool Package(const std::vector<uint8_t>& image, const std::string& name) {
#ifdef TARVIK_PROGRAM_FILE
        WriteBytes(Work("image.bin"), image);
        std::string error;
        const bool ok =
            package::WritePackage(TARVIK_PROGRAM_FILE, Work("image.bin"), Work(name), error);
        fs::remove(Work("image.bin"));
        return ok;
#else
        (void)image;
        (void)name;
        return false;
#endif
    }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<uint8_t> Rom() const {
        std::ifstream file(Machine("rom.bin"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    // The shell command that runs program in the working directory on the
    // console desktop, with the machine named by machineDir.
    std::string Command(const std::string& program, const std::string& args,
                        const std::string& machineDir) {
        return "cd '" + machine_.workDir() + "' && TARVIK_UI=console TARVIK_MACHINE='" +
               machineDir + "' timeout 60 " + program + " " + args +
               " <answers.txt >output.txt 2>errors.txt";
    }
    // Runs it to its end; returns what it printed. status_ is the exit code
    // (124: it hung until the deadline).
    std::string Run(const std::string& answers, const std::string& program = "./Tarvik.exe",
                    const std::string& args = "", std::string machineDir = "") {
        if (machineDir.empty()) machineDir = machine_.machineDir();
        machine_.writeFile("answers.txt", answers);
        const int raw = std::system(Command(program, args, machineDir).c_str());
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        errors_ = ReadText(Work("errors.txt"));
        return ReadText(Work("output.txt"));
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    TestMachine machine_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> romBefore_;
    int status_ = -1;
    std::string errors_;
};

// The program opens its own whole name: a long name never opens the file of
// its cut name, and an upper-case package finds itself.
TEST_F(UserTrials, OwnNameIsTheWholeNameInAnyCase) {
    struct Case {
        const char* program;
        const char* beside;  // a package of another BIOS under this name
    };
    const Case cases[] = {{"NB4QN_BIOS_UPDT_V34.exe", "NB4QN_BIOS_UPDT.exe"},
                          {"TARVIK.EXE", "Tarvik.exe"}};
    imagebuilder::ImageSpec otherSpec = imagebuilder::DemoImageSpec();
    otherSpec.version = "V9.9";
    const std::vector<uint8_t> other = imagebuilder::BuildImage(otherSpec);
    ASSERT_FALSE(other.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(Package(image_, c.program));
        ASSERT_TRUE(Package(other, c.beside));
        WriteBytes(Machine("rom.bin"), romBefore_);
        const std::string out = Run("OK\nNo\n", std::string("./") + c.program);
        EXPECT_EQ(status_, 0) << out;
        EXPECT_TRUE(Has(out, kProgramOk)) << out;
        EXPECT_TRUE(Has(out, "BIOS Version   :  V3.3")) << out;
        EXPECT_EQ(Rom(), image_);
        fs::remove(Work(c.beside));
    }
}

// A FIFO where a file is expected is a file that cannot be opened: the start
// goes on or fails with its own message, and never waits for a writer.
TEST_F(UserTrials, FifoWhereAFileIsExpectedNeverHangs) {
    struct Case {
        const char* name;
        std::string path;
        const char* expected;  // printed by the run
        const char* args = "";
    };
    const Case cases[] = {
        {"setting file", Work("setting.txt"), kProgramOk},
        {"own image", Work("Tarvik.exe"), "Could not open file."},
        {"ROM", Machine("rom.bin"), "Device Driver Open Fail !"},
        {"registry", Machine("registry.reg"), "Device Driver Open Fail !"},
        {"profile", Machine("machine.ini"), kProgramOk},
        {"BIOS settings", Machine("bios.ini"), kProgramOk},
        {"ini file", Machine("windows/Tarvik.ini"), kProgramOk, "/sysb"},
        {"driver file", Work("flash.sys"), "Device Driver Open Fail !"},
        {"nonce", Machine("state/nonce"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The own image as a FIFO: the program runs under another name whose
        // image name is Tarvik.exe.
        const bool ownImage = c.path == Work("Tarvik.exe");
        std::string program = "./Tarvik.exe";
        if (ownImage) {
            fs::copy_file(Work("Tarvik.exe"), Work("Tarvik"), fs::copy_options::overwrite_existing);
            fs::permissions(Work("Tarvik"), fs::perms::owner_all);
            program = "./Tarvik";
        }
        // The driver file is copied into the drivers directory on every start:
        // only without an earlier copy does a FIFO in its place matter.
        fs::remove(Machine("windows/system32/drivers/flash.sys"));
        const std::string saved = Work("saved-before-fifo");
        fs::remove(saved);
        if (fs::exists(c.path)) fs::rename(c.path, saved);
        ASSERT_EQ(::mkfifo(c.path.c_str(), 0644), 0) << c.path;
        const std::string out = Run("OK\nNo\n", program, c.args);
        EXPECT_NE(status_, 124) << "hung on the FIFO\n" << out;
        EXPECT_TRUE(Has(out, c.expected)) << out << errors_;
        fs::remove(c.path);
        if (fs::exists(saved)) fs::rename(saved, c.path);
        if (ownImage) fs::remove(Work("Tarvik"));
        WriteBytes(Machine("rom.bin"), romBefore_);
    }
}

// A kill inside the driver service's installation (the pause after creating
// it) leaves the instance mutex abandoned and a half-made service entry: the
// next start takes over the instance lock the killed program left, repairs the
// entry and programs normally.
TEST_F(UserTrials, KillInsideTheServiceInstallationThenACleanStart) {
    // The shell replaces itself by the program, so the kill reaches the program.
    const std::string command = "cd '" + machine_.workDir() +
                                "' && TARVIK_UI=console TARVIK_MACHINE='" + machine_.machineDir() +
                                "' exec ./Tarvik.exe </dev/null >killed.txt 2>&1";
    tarvik::testing::ChildProcess child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", command}));
    // Wait (bounded) until the service entry exists with its image path: the
    // installation is inside its pause then.
    const bool inside = tarvik::testing::WaitUntil(
        [&] {
            const std::string registry = ReadText(Machine("registry.reg"));
            return Has(registry, "Services\\flash]") &&
                   Has(registry, "\"ImagePath\"=\"flash.sys\"");
        },
        std::chrono::seconds(30), std::chrono::milliseconds(2));
    ::kill(child.pid(), SIGKILL);
    child.waitForExit(10000);
    ASSERT_TRUE(inside) << "the installation was not seen in its pause";

    // The lock of the killed program is taken over: this start runs at once.
    const std::string out = Run("OK\nNo\n");
    EXPECT_EQ(status_, 0) << out;
    EXPECT_FALSE(Has(out, "Tarvik have been running !")) << out;
    EXPECT_FALSE(Has(out, "Device Driver Open Fail !")) << out;
    EXPECT_TRUE(Has(out, kProgramOk)) << out;
    EXPECT_EQ(Rom(), image_);
    // The service is removed at the end of the clean run.
    EXPECT_FALSE(Has(ReadText(Machine("registry.reg")), "Services\\flash]"));
}

// Damaged notebook files are named on standard error.
TEST_F(UserTrials, DamagedNotebookFileIsNamed) {
    struct Case {
        const char* file;
        std::function<void(const std::string&)> damage;
    };
    const Case cases[] = {
        {"registry.reg",
         [](const std::string& path) { std::ofstream(path) << "not a registry\n"; }},
        {"registry.lock",
         [](const std::string& path) {
             fs::remove(path);
             fs::create_directory(path);
         }},
        {"rom.bin", [](const std::string& path) { fs::resize_file(path, 1000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Machine(c.file);
        const std::string keep = Work("kept");
        fs::remove_all(keep);
        if (fs::exists(path)) fs::copy(path, keep);
        c.damage(path);
        const std::string out = Run("OK\nNo\n");
        EXPECT_TRUE(Has(errors_, "damaged notebook file " + path)) << errors_;
        EXPECT_NE(Rom(), image_) << out;
        fs::remove_all(path);
        if (fs::exists(keep)) fs::rename(keep, path);
    }
}

// A folder that holds files but no machine.ini is not a notebook: refused
// with its name and the way to make one, and nothing is added to it.
TEST_F(UserTrials, FolderThatIsNoNotebookIsRefusedAndLeftAlone) {
    const std::string folder = Work("photos");
    fs::create_directory(folder);
    WriteBytes(folder + "/rom.bin", romBefore_);
    std::ofstream(folder + "/notes.txt") << "mine\n";
    const std::string out = Run("", "./Tarvik.exe", "", folder);
    EXPECT_EQ(status_, 1) << out;
    EXPECT_TRUE(Has(errors_, folder)) << errors_;
    EXPECT_TRUE(Has(errors_, "tarvik-machine create")) << errors_;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "rom.bin"}));
}

// A relative TARVIK_MACHINE is resolved once at start: "/sysb" changes the
// current directory, and the notebook stays the same.
TEST_F(UserTrials, RelativeMachineFolderSurvivesTheSystemStartDirectory) {
    fs::create_directory_symlink(machine_.machineDir(), Work("notebook"));
    const std::string registered = Work("registered");
    fs::create_directory(registered);
    fs::copy_file(Work("Tarvik.exe"), registered + "/Tarvik.exe");
    fs::permissions(registered + "/Tarvik.exe", fs::perms::owner_all);
    for (const char* file : {"setting.txt", "flash.sys", "TKVXD.VXD"}) {
        fs::copy_file(Work(file), registered + "/" + file);
    }
    ASSERT_TRUE(base::WriteIniString("Tarvik", "TarvikPath", registered + "/",
                                     Machine("windows/Tarvik.ini")));
    const std::string out = Run("OK\nNo\n", "./Tarvik.exe", "/sysb", "notebook");
    EXPECT_EQ(status_, 0) << out;
    EXPECT_FALSE(Has(out, "Device Driver Open Fail !")) << out;
    EXPECT_TRUE(Has(out, kProgramOk)) << out;
    EXPECT_EQ(Rom(), image_);
    EXPECT_FALSE(fs::exists(registered + "/notebook"));
}

}  // namespace
}  // namespace tarvik::testing
