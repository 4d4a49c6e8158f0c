#pragma once
// What the start routine needs of the main window. Constructing the window does
// the start-up hardware work (and may set startupStatus bits); destroying it
// does the teardown.

#include <functional>
#include <memory>

namespace tarvik {

class MainWindow {
  public:
    virtual ~MainWindow() = default;
    // Shows the window and runs it modally until it closes; returns how it closed.
    virtual int runModal() = 0;
};

// Builds the main window; a null result means there is no window to run.
using MainWindowFactory = std::function<std::unique_ptr<MainWindow>()>;

}  // namespace tarvik
