#pragma once
// A fresh simulated notebook for one test: a temporary machine directory (with
// its demo ROM), a temporary working directory made current, a virtual clock, a
// scripted desktop with the flash failure boxes installed, and a reset process
// state, the flash route included.
// Everything is put back and removed when the object goes away.

#include <string>

#include "base/Clock.h"
#include "tests/support/ScriptedDesktop.h"

namespace tarvik::testing {

class TestMachine {
  public:
    TestMachine();
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    // False when a directory or the environment could not be set up.
    bool ready() const { return ready_; }

    const std::string& machineDir() const { return machineDir_; }
    const std::string& workDir() const { return workDir_; }
    std::string windowsDir() const { return machineDir_ + "/windows"; }
    // The program file the platform reports: workDir()/Tarvik.exe (not created).
    const std::string& programPath() const { return programPath_; }

    base::VirtualClock& clock() { return clock_; }
    platform::ScriptedDesktop& desktop() { return desktop_; }

    // ResetProcessState(), then this machine's desktop installed again: a fresh
    // process on the same notebook.
    void resetProcess();

    // Writes key=value into section [machine] of machine.ini.
    void setMachineKey(const std::string& key, const std::string& value);
    // Writes a file (relative names go to the working directory).
    void writeFile(const std::string& path, const std::string& bytes);

  private:
    std::string previousDir_;
    std::string machineDir_;
    std::string workDir_;
    std::string programPath_;
    base::VirtualClock clock_;
    platform::ScriptedDesktop desktop_;
    bool ready_ = false;
};

}  // namespace tarvik::testing
