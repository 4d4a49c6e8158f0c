#pragma once
// A named system mutex shared between processes, one per notebook. POSIX: a
// file lock on machineDir/locks/<name>.lock, the owner recorded in the file
// while it owns the mutex. Windows: a kernel mutex (CreateMutex) whose name
// carries the notebook's folder. Each object owns on its own, so a second
// object in the same process finds the mutex held, as another process would.
// The first wait after an owner died without releasing it reports Abandoned
// (and owns the mutex); later waits see a free mutex again. After the
// notebook's N-th power loss or restart the mutex has a name of its own
// (<name>.boot<N>): a reboot ends every mutex.

#include <cstdint>
#include <string>

namespace platform {

class NamedMutex {
  public:
    enum class Wait { Acquired, Timeout, Abandoned, Failed };

    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates or opens the mutex, not owned. False when it cannot be created.
    bool create(const std::string& name);
    // Tries to own it for at most timeoutMs on the current clock, polling.
    // Waiting again while owning it succeeds at once. Abandoned: owned now, but
    // the previous owner died while owning it.
    Wait wait(unsigned timeoutMs);
    bool owned() const { return owned_; }
    void close();

  private:
    intptr_t handle_ = -1;  // a descriptor, or a Windows handle
    std::string key_;       // the mutex's system-wide name
    bool owned_ = false;
};

}  // namespace platform
