#pragma once
// A test machine with the program's resources registered, an empty message
// queue and no General page bound, for tests of the small dialogs.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/ProcessState.h"
#include "res/Resources.h"
#include "tests/support/TestMachine.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {

class DialogTest : public ::testing::Test {
  protected:
    // Before the members of a derived fixture are built: no General page is bound.
    DialogTest() { process.generalPage = nullptr; }
    void SetUp() override {
        ASSERT_TRUE(machine_.ready());
        RegisterTarvikResources();
    }
    void TearDown() override { process.generalPage = nullptr; }

    platform::ScriptedDesktop& desktop() { return machine_.desktop(); }

    std::vector<std::string> restartLog() const {
        std::vector<std::string> lines;
        std::ifstream file(machine_.machineDir() + "/restart.log");
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    TestMachine machine_;
};

}  // namespace tarvik::testing
