#pragma once
// How the flash channel tells of a failure: it reports, and the layer that owns
// the windows decides what the user sees (update/FlashFailureBoxes shows each
// report as a box).

namespace tarvik {

class FlashReporter {
  public:
    virtual ~FlashReporter() = default;
    // A request that failed or a member the BIOS refused: the text and the
    // caption of its report, in the order they happen.
    virtual void reportFailure(const char* text, const char* caption) = 0;
};

// The reporter of the channel's failures. Like the desktop it is installed, not
// a process record: main() and the test machine install it; with none
// installed a failure is told to no one. Safe to read from a worker.
void SetFlashReporter(FlashReporter* reporter);
FlashReporter* InstalledFlashReporter();

// Installs a reporter for its lifetime and puts the previous one back.
class ScopedFlashReporter {
  public:
    explicit ScopedFlashReporter(FlashReporter& reporter) : previous_(InstalledFlashReporter()) {
        SetFlashReporter(&reporter);
    }
    ~ScopedFlashReporter() { SetFlashReporter(previous_); }
    ScopedFlashReporter(const ScopedFlashReporter&) = delete;
    ScopedFlashReporter& operator=(const ScopedFlashReporter&) = delete;

  private:
    FlashReporter* previous_;
};

}  // namespace tarvik
