#pragma once
// Tests of the Qt desktop: a test machine with the program's resources, the Qt
// desktop installed (offscreen) and its probe, and a pump that delivers what
// the widgets posted.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "faces/qt/QtDesktop.h"
#include "faces/qt/QtProbe.h"
#include "res/Resources.h"
#include "tests/support/TestMachine.h"
#include "window/MessageQueue.h"

namespace tarvik::testing {

class QtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Real widgets without a display; a private runtime directory keeps Qt quiet.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !std::filesystem::is_directory(runtime)) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tarvik-qt-XXXXXX").string();
            if (::mkdtemp(pattern.data())) ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(machine_.ready());
        RegisterTarvikResources();
        desktop_ = std::make_unique<platform::QtDesktop>();
        probe_ = std::make_unique<platform::QtProbe>(*desktop_);
        platform::SetDesktop(desktop_.get());
    }

    void TearDown() override {
        probe_->processEvents();
        platform::SetDesktop(&machine_.desktop());
        probe_.reset();
        desktop_.reset();
    }

    // Handles Qt's queue, then delivers every posted message and pending paint.
    void Deliver() {
        probe_->processEvents();
        platform::Message message;
        while (platform::PeekWindowMessage(message, nullptr, true))
            platform::DispatchWindowMessage(message);
        probe_->processEvents();
    }

    platform::QtProbe& probe() { return *probe_; }
    platform::QtDesktop& desktop() { return *desktop_; }

    TestMachine machine_;
    std::unique_ptr<platform::QtDesktop> desktop_;
    std::unique_ptr<platform::QtProbe> probe_;
};

}  // namespace tarvik::testing
