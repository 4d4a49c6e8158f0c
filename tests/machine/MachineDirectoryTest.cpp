// The machine directory: creation with the demo ROM and documented profile,
// tolerance of corrupt or missing files, reset, and the tarvik-machine tool.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "machine/MachineConfig.h"
#include "machine/MachineDirectory.h"
#include "machine/RomFile.h"
#include "machine/ScanCodes.h"
#include "machine/images/ImageBuilder.h"
#include "tests/machine/NotebookFixture.h"
#include "tools/machine/MachineReport.h"

namespace machine_test {
namespace {

namespace fs = std::filesystem;

// fresh() names a notebook directory under the work directory, separate from the fixture's machine
// directory, so that creation and reset can be tested on it.
class MachineDirectoryTest : public NotebookTest {
  protected:
    void SetUp() override { ASSERT_TRUE(machine.ready()); }
    std::string fresh() const { return machine.workDir() + "/notebook"; }
};

// The whole file is read as raw bytes. A file that cannot be opened yields an empty string, so the
// key searches then fail.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Creating the directory must produce the demo ROM, the drivers directory, bios.ini and a
// machine.ini that lists each key and carries "; " comment lines.
TEST_F(MachineDirectoryTest, CreationWritesDemoRomProfileSettingsAndWindowsDirectory) {
    ASSERT_TRUE(machine::EnsureMachineDirectory(fresh()));
    std::optional<Bytes> rom = machine::ReadRomFile(fresh());
    ASSERT_TRUE(rom);
    EXPECT_EQ(*rom, tarvik::imagebuilder::BuildDemoRom());
    EXPECT_TRUE(fs::is_directory(fresh() + "/windows/system32/drivers"));
    EXPECT_TRUE(fs::is_regular_file(fresh() + "/bios.ini"));
    std::string ini = ReadText(fresh() + "/machine.ini");
    for (const char* key :
         {"os=win2000", "rom_flags=0x02", "flash_part=", "bios_interface=", "setup_password=",
          "battery_percent=100", "battery_flag=1", "shutdown_privilege=1", "program_seconds=2",
          "boot_block_size=0x4000", "fail="}) {
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    }
    EXPECT_NE(ini.find("; "), std::string::npos) << "keys are documented";
}

// A second EnsureMachineDirectory keeps an existing ROM and profile value, so calling it again is
// harmless.
TEST_F(MachineDirectoryTest, ExistingFilesAreLeftAlone) {
    ASSERT_TRUE(machine::EnsureMachineDirectory(fresh()));
    Bytes own(0x20000, 0x11);
    ASSERT_TRUE(machine::WriteRomFile(fresh(), own));
    machine::WriteMachineKey(fresh(), "os", "win98");
    ASSERT_TRUE(machine::EnsureMachineDirectory(fresh()));
    EXPECT_EQ(*machine::ReadRomFile(fresh()), own);
    EXPECT_EQ(machine::ReadMachineConfig(fresh()).os, "win98");
}

TEST_F(MachineDirectoryTest, ResetPutsBackTheDemoRomAndDefaults) {
    ASSERT_TRUE(machine::EnsureMachineDirectory(fresh()));
    machine::WriteRomFile(fresh(), Bytes(0x10000, 0));
    machine::WriteMachineKey(fresh(), "fail", "program");
    // Reset overwrites both files: the zeroed ROM becomes the demo ROM again, and the fail entry
    // is gone.
    ASSERT_TRUE(machine::ResetMachineDirectory(fresh()));
    EXPECT_EQ(*machine::ReadRomFile(fresh()), tarvik::imagebuilder::BuildDemoRom());
    EXPECT_TRUE(machine::ReadMachineConfig(fresh()).faults.empty());
}

// Only the rows at 0x10000, 0x80000 and 0xFF0000 are valid sizes. A refused write must leave the
// earlier file byte for byte. An accepted write replaces that file, so `before` is reread on each
// pass.
TEST_F(MachineDirectoryTest, RomSizesMustBeWholeSegments) {
    struct Case {
        size_t size;
        bool valid;
    } cases[] = {{0, false},       {0x10000, true},  {0x80000, true},   {0x80001, false},
                 {0x7FFFF, false}, {0xFF0000, true}, {0x1000000, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(machine::IsValidRomSize(c.size), c.valid) << c.size;
        Bytes before = *machine::ReadRomFile(machine.machineDir());
        EXPECT_EQ(machine::WriteRomFile(machine.machineDir(), Bytes(c.size, 0xA5)), c.valid);
        if (!c.valid) {
            EXPECT_EQ(*machine::ReadRomFile(machine.machineDir()), before) << c.size;
        }
    }
    // writeRom puts a 0x12345-byte file in place directly, and reading refuses it. This shows the
    // size rule holds on read as well as on write.
    writeRom(Bytes(0x12345, 0));
    EXPECT_FALSE(machine::ReadRomFile(machine.machineDir()));
}

// Binary junk, an unclosed section and bad values all fall back to the default profile, with no
// password and no faults.
TEST_F(MachineDirectoryTest, CorruptProfileReadsAsTheDefaultNotebook) {
    machine.writeFile(machine.machineDir() + "/machine.ini",
                      std::string("\x01\x02garbage\n[machine\nos==nonsense\nrom_flags=zz\n"
                                  "program_seconds=-3\nsetup_password=has space\n",
                                  70));
    machine::MachineConfig config = machine::ReadMachineConfig(machine.machineDir());
    machine::MachineConfig defaults;
    EXPECT_EQ(config.os, defaults.os);
    EXPECT_EQ(config.romFlags, defaults.romFlags);
    EXPECT_EQ(config.programSeconds, defaults.programSeconds);
    EXPECT_EQ(config.setupPassword, "");
    EXPECT_TRUE(config.faults.empty());
}

TEST_F(MachineDirectoryTest, ProfileValuesAndFaultList) {
    machine.setMachineKey("os", "WinMe");
    machine.setMachineKey("rom_flags", "3");
    // The fault list is trimmed, lower-cased and skips empty entries, and ":2" sets a count.
    // hasFault matches whole names, so "rom_data" does not make "rom" present.
    machine.setMachineKey("fail", " Program , service_manager:2,,rom_data ");
    machine::MachineConfig config = machine::ReadMachineConfig(machine.machineDir());
    EXPECT_EQ(config.os, "winme");
    EXPECT_TRUE(config.isWin9xRoute());
    EXPECT_EQ(config.romFlags, 3u);
    EXPECT_TRUE(config.hasFault("program"));
    EXPECT_TRUE(config.hasFault("rom_data"));
    EXPECT_TRUE(config.hasFault("service_manager"));
    EXPECT_EQ(config.faultCount("service_manager"), 2);
    EXPECT_FALSE(config.hasFault("restart"));
    EXPECT_FALSE(config.hasFault("rom"));
}

TEST(ScanCodesTest, LettersAndDigitsMapToSetOneCodesAndBack) {
    // These are the set-one codes: A is 0x1E, Z is 0x2C, 0 is 0x0B, 9 is 0x0A and Q is 0x10. A
    // character or code without a mapping gives an empty optional, and PasswordText returns upper
    // case.
    EXPECT_EQ(machine::PasswordScanCodes("aZ09q"), (Bytes{0x1E, 0x2C, 0x0B, 0x0A, 0x10}));
    EXPECT_EQ(machine::PasswordScanCodes("A"), machine::PasswordScanCodes("a"));
    EXPECT_FALSE(machine::PasswordScanCodes("a b"));
    EXPECT_FALSE(machine::PasswordScanCodes("a-"));
    EXPECT_EQ(machine::PasswordText({0x1E, 0x2C, 0x0B, 0x02}), "AZ01");
    EXPECT_FALSE(machine::PasswordText({0x1E, 0x39}));
    EXPECT_FALSE(machine::PasswordText({0x01}));
}

TEST_F(MachineDirectoryTest, ToolShowsTheRomSettingsServicesAndRegistry) {
    startFlashService();
    std::string out, err;
    const char* show[] = {"tarvik-machine", "show", machine.machineDir().c_str()};
    ASSERT_EQ(tarvik::machinetool::RunMachineTool(3, show, out, err), 0) << err;
    // 524288 bytes is 0x80000, so a ROM ending at the top of the 32-bit space starts at
    // 0x100000000 - 0x80000 = 0xfff80000.
    for (const char* text : {"524288 bytes", "0xfff80000", "SST 39SF040", "version:", "V3.1",
                             "release date:", "checksum:", "(valid)", "os:", "win2000",
                             "boot_sequence:", "flash:", "running",
                             "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\flash",
                             "\"Type\" = dword 0x1", "Restart requests"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    }
}

// The build directory: $TARVIK_BUILD_DIR, else the one above this test
// program's directory (build/tests/machine_tests).
std::string BuildDir() {
    if (const char* dir = std::getenv("TARVIK_BUILD_DIR")) return dir;
    std::error_code error;
    // If the link cannot be read, the result is empty. The tool path then becomes
    // "/tarvik-machine", which does not exist, so the tool test skips.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().parent_path().string();
}

// The built program, run as a separate process.
std::string RunTool(const std::string& arguments, int& status) {
    std::string command = BuildDir() + "/tarvik-machine " + arguments;
    // Merging stderr into the pipe lets the usage text reach out. pclose returns the wait status,
    // which is 0 only for a clean exit 0. If popen fails, status keeps the caller's value.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

TEST_F(MachineDirectoryTest, ToolProgramCreatesShowsAndResets) {
    // This test runs the built executable as a separate process and skips when it is missing.
    // Create, show and reset must succeed, while a missing directory or an unknown command must
    // give a nonzero status.
    if (!fs::is_regular_file(BuildDir() + "/tarvik-machine")) GTEST_SKIP() << "not built";
    int status = -1;
    std::string out = RunTool("create " + fresh(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::is_regular_file(fresh() + "/rom.bin"));
    out = RunTool("show " + fresh(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("524288 bytes"), std::string::npos) << out;
    machine::WriteRomFile(fresh(), Bytes(0x10000, 0));
    out = RunTool("reset " + fresh(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(*machine::ReadRomFile(fresh()), tarvik::imagebuilder::BuildDemoRom());
    out = RunTool("show " + fresh() + "/missing", status);
    EXPECT_NE(status, 0);
    out = RunTool("frobnicate " + fresh(), status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("usage"), std::string::npos);
}

}  // namespace
}  // namespace machine_test
