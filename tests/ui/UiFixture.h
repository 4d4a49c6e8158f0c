#pragma once
// Shared helpers of the window tests: a fresh test machine with the program's
// resources, and a pump that delivers what is already queued.

#include <gtest/gtest.h>

#include "res/Resources.h"
#include "tests/support/TestMachine.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterTarvikResources();
        ASSERT_TRUE(machine_.ready());
    }

    // Delivers every posted message and pending paint, without waiting.
    static void DeliverPending() {
        platform::Message message;
        while (platform::PeekWindowMessage(message, nullptr, true))
            platform::DispatchWindowMessage(message);
    }

    TestMachine machine_;
};

}  // namespace tarvik::testing
