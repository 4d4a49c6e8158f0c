/*
 * Builds one simulated notebook for a test and removes it afterwards. The constructor records the
 * current directory, makes a machine directory and a working directory, and resets the process
 * state with this object's desktop. It then installs the flash failure and ownerless box hooks,
 * moves into the working directory and hands the directories, clock and simulated notebook to the
 * platform environment. A failed step adds a non-fatal test failure and leaves ready_ false. The
 * destructor clears the environment and hooks and returns to the previous directory before it
 * deletes both directories.
 */
#include "tests/support/TestMachine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "base/Profile.h"
#include "core/ProcessState.h"
#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "update/FlashFailureBoxes.h"
#include "update/OwnerlessBox.h"
#include "window/Desktop.h"

namespace tarvik::testing {

namespace fs = std::filesystem;

namespace {

// A new directory of its own under the system's temporary folder, named with
// '/' on both systems.
std::string MakeTempDir(const char* prefix) {
    // The error_code overloads are used throughout, so a filesystem failure becomes a value to
    // test instead of an exception.
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    // Static, so successive calls in one process continue one seeded sequence instead of each
    // starting a new one.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // The low 24 bits become six hex digits: 0x3a9f0c gives "tarvik-machine-3a9f0c".
        std::snprintf(suffix, sizeof suffix, "%06llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFF));
        const fs::path dir = base / (std::string(prefix) + suffix);
        // create_directory returns false with no error when the name already exists, so the loop
        // tries another suffix, up to 100 times; a real error ends the search at once.
        if (fs::create_directory(dir, error)) return dir.generic_string();
        if (error) break;
    }
    // An empty name means failure; the constructor tests for it.
    return std::string();
}

}  // namespace

TestMachine::TestMachine() {
    previousDir_ = platform::CurrentDirectory();
    machineDir_ = MakeTempDir("tarvik-machine-");
    workDir_ = MakeTempDir("tarvik-work-");
    programPath_ = workDir_ + "/Tarvik.exe";
    // Runs before any check below, so the process state is reset and the desktop installed even
    // when setup then fails.
    resetProcess();
    tarvik::SetFlashReporter(&tarvik::TheFlashFailureBoxes());
    tarvik::SetOwnerlessBoxes(&tarvik::ShowOwnerlessBox);
    // The working directory must already be current when InitEnvironment runs. On failure the
    // constructor returns with ready_ false and the environment never set up.
    if (machineDir_.empty() || workDir_.empty() || !platform::ChangeCurrentDirectory(workDir_)) {
        ADD_FAILURE() << "cannot make the temporary directories of a test machine";
        return;
    }
    platform::Environment environment;
    environment.machineDir = machineDir_;
    environment.programPath = programPath_;
    environment.clock = &clock_;
    environment.notebook = &machine::TheSimulatedNotebook();
    ready_ = platform::InitEnvironment(environment);
    if (!ready_) ADD_FAILURE() << "cannot set up the test machine in " << machineDir_;
}

TestMachine::~TestMachine() {
    platform::ResetEnvironment();
    tarvik::SetFlashReporter(nullptr);
    tarvik::SetOwnerlessBoxes(nullptr);
    platform::SetDesktop(nullptr);
    // Leaves the temporary directory before it is deleted below.
    if (!previousDir_.empty()) platform::ChangeCurrentDirectory(previousDir_);
    std::error_code error;
    // Errors are ignored here. Empty names are skipped, so a failed MakeTempDir never leads to
    // remove_all on an empty path.
    if (!machineDir_.empty()) fs::remove_all(machineDir_, error);
    if (!workDir_.empty()) fs::remove_all(workDir_, error);
}

void TestMachine::resetProcess() {
    tarvik::ResetProcessState();  // also forgets the flash route: the next use chooses it
    platform::SetDesktop(&desktop_);
}

void TestMachine::setMachineKey(const std::string& key, const std::string& value) {
    bool written = base::WriteIniString("machine", key, value, machineDir_ + "/machine.ini");
    EXPECT_TRUE(written) << "cannot write " << key << " to machine.ini";
}

void TestMachine::writeFile(const std::string& path, const std::string& bytes) {
    // The '/' test treats Linux-style paths as absolute on Windows too, where fs::path wants a
    // drive. "/tmp/x" stays as given, and "a.bin" becomes workDir_/a.bin.
    const bool absolute = !path.empty() && (path.front() == '/' || fs::path(path).is_absolute());
    std::string full = absolute ? path : workDir_ + "/" + path;
    // trunc replaces any existing content; missing parent directories are not created.
    std::ofstream file(full, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(file.good()) << "cannot write " << full;
}

}  // namespace tarvik::testing
