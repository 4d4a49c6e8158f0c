#pragma once
// A simulated notebook in a temporary directory for the start-up tests: a
// machine directory, a separate working directory made current, a virtual
// clock, a scripted desktop and a fresh process state.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/ProcessState.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/window/Desktop.h"
#include "platform/window/ScriptedDesktop.h"

namespace tarvik::testing {

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("tarvik-app-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "work");
        previousDirectory_ = std::filesystem::current_path();
        ASSERT_TRUE(UseProgramPath((root_ / "bin" / "Tarvik").string()));
        ASSERT_TRUE(platform::SetCurrentDirectory(WorkDir()));
        platform::SetDesktop(&desktop_);
        ResetProcessState();
    }

    void TearDown() override {
        platform::SetDesktop(nullptr);
        std::filesystem::current_path(previousDirectory_);
        platform::ResetEnvironment();
        std::error_code error;
        std::filesystem::remove_all(root_, error);
        ResetProcessState();
    }

    // Reinstalls the environment with another program file path.
    bool UseProgramPath(const std::string& programPath) {
        platform::Environment environment;
        environment.machineDir = (root_ / "machine").string();
        environment.programPath = programPath;
        environment.clock = &clock_;
        return platform::InitEnvironment(environment);
    }

    std::string WorkDir() const { return (root_ / "work").string(); }
    std::string Root() const { return root_.string(); }

    // Creates a directory below the temporary root and returns its path.
    std::string MakeDir(const std::string& relative) const {
        std::filesystem::path dir = root_ / relative;
        std::filesystem::create_directories(dir);
        return dir.string();
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    platform::ScriptedDesktop desktop_;
    platform::VirtualClock clock_;

  private:
    std::filesystem::path root_;
    std::filesystem::path previousDirectory_;
};

}  // namespace tarvik::testing
