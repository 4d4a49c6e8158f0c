// The programming run's own records are reset with the rest of the process.

#include <gtest/gtest.h>

#include "core/ProcessState.h"
#include "tests/support/FakeGeneralPage.h"
#include "tests/support/TestMachine.h"
#include "update/ProgramRun.h"
#include "window/MessageBox.h"

namespace tarvik::testing {
namespace {

// The first box the run shows resets the process while the run is under way.
class ResettingPage : public FakeGeneralPage {
  public:
    int showBox(std::string_view, const char*, unsigned) override {
        if (boxes++ == 0) {
            inProgressBefore = ProgramRunInProgress();
            ResetProcessState();
            inProgressAfter = ProgramRunInProgress();
        }
        return platform::kIDCANCEL;
    }
    int boxes = 0;
    bool inProgressBefore = false;
    bool inProgressAfter = true;
};

TEST(RunReset, ResetProcessStateEndsTheRunInProgressRecord) {
    TestMachine machine;
    ASSERT_TRUE(machine.ready());
    ResettingPage page;
    page.bind();
    ASSERT_FALSE(ProgramRunInProgress());

    OnProgramBios();

    ASSERT_GE(page.boxes, 1) << "the run shows a box";
    EXPECT_TRUE(page.inProgressBefore);
    EXPECT_FALSE(page.inProgressAfter);
    EXPECT_FALSE(ProgramRunInProgress());
}

}  // namespace
}  // namespace tarvik::testing
