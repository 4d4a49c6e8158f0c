#pragma once
// The test machine for the start-up tests, with the paths and helpers they share.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "machine/SimulatedNotebook.h"
#include "os/Environment.h"
#include "tests/support/TestMachine.h"

namespace tarvik::testing {

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_ = std::make_unique<TestMachine>();
        ASSERT_TRUE(machine_->ready());
    }

    void TearDown() override { machine_.reset(); }

    // Reinstalls the environment with another program file path.
    bool UseProgramPath(const std::string& programPath) {
        platform::Environment environment;
        environment.machineDir = machine_->machineDir();
        environment.programPath = programPath;
        environment.clock = &machine_->clock();
        environment.notebook = &machine::TheSimulatedNotebook();
        return platform::InitEnvironment(environment);
    }

    const std::string& WorkDir() const { return machine_->workDir(); }
    const std::string& MachineDir() const { return machine_->machineDir(); }
    platform::ScriptedDesktop& Desktop() { return machine_->desktop(); }
    // A fresh process on the same notebook (the scripted desktop stays installed).
    void ResetProcess() { machine_->resetProcess(); }

    // Creates a directory below the working directory and returns its path.
    std::string MakeDir(const std::string& relative) const {
        const std::filesystem::path dir = std::filesystem::path(WorkDir()) / relative;
        std::filesystem::create_directories(dir);
        return dir.string();
    }

    void WriteFile(const std::string& path, const std::string& bytes) {
        machine_->writeFile(path, bytes);
    }

  private:
    std::unique_ptr<TestMachine> machine_;
};

}  // namespace tarvik::testing
