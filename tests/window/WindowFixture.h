#pragma once
// A test machine with the program's resources registered and an empty
// message queue, for tests of the window system.

#include <gtest/gtest.h>

#include "res/Resources.h"
#include "tests/support/TestMachine.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(machine_.ready());
        RegisterTarvikResources();
    }

    platform::ScriptedDesktop& desktop() { return machine_.desktop(); }
    base::VirtualClock& clock() { return machine_.clock(); }

    TestMachine machine_;
};

}  // namespace tarvik::testing
