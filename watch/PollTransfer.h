#pragma once
// The transfer of one poll on a worker thread, so that the main window keeps
// answering while a server is slow. The worker runs the work and then calls
// the notice (which posts to the main window); the main thread then collects
// the result with wait(). At most one transfer runs at a time.

#include <atomic>
#include <functional>
#include <thread>

namespace tarvik {

class PollTransfer {
  public:
    using Work = std::function<void(const std::atomic<bool>& abort)>;

    PollTransfer() = default;
    // Aborts a transfer still running and waits for its thread.
    ~PollTransfer();
    PollTransfer(const PollTransfer&) = delete;
    PollTransfer& operator=(const PollTransfer&) = delete;

    // Starts work on a worker thread, then notice on that thread. False when a
    // transfer is still running (or not yet collected) or no thread starts.
    bool start(Work work, std::function<void()> notice);
    // True from start() until wait() collected the worker.
    bool running() const { return worker_.joinable(); }
    // Asks the running work to stop (its abort flag turns true).
    void abort() { abort_ = true; }
    bool aborted() const { return abort_; }
    // Waits for the worker; it has ended or been aborted.
    void wait();

  private:
    std::thread worker_;
    std::atomic<bool> abort_{false};
};

}  // namespace tarvik
