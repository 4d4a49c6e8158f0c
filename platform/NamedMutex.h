#pragma once
// A named system mutex shared between processes (a file lock in the machine directory).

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
    // Tries to own it for at most timeoutMs.
    Wait wait(unsigned timeoutMs);
    void close();

private:
    int fd_ = -1;
    bool owned_ = false;
};

}  // namespace platform
