#include "os/NamedMutex.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "base/BootCount.h"
#include "base/Clock.h"
#include "os/Environment.h"

namespace platform {

namespace {

// Pause between two attempts to take a held mutex.
constexpr uint32_t kPollMs = 10;

// A kernel mutex belongs to a thread, which may take it again; the names this
// process owns through some object are kept here so that a second object
// finds the mutex held.
std::mutex ownedMutex;
std::set<std::string> ownedHere;

// The kernel name: the notebook's folder (as a hash), the boot and the name,
// with the separators a kernel name may not hold replaced.
std::string KernelName(const std::string& machineDir, const std::string& name, uint64_t boot) {
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : machineDir) {
        hash ^= (c == '\\' ? '/' : c);
        hash *= 1099511628211ULL;
    }
    char folder[17];
    std::snprintf(folder, sizeof folder, "%016llx", static_cast<unsigned long long>(hash));
    std::string kernel = "Tarvik." + std::string(folder) + "." + name;
    for (char& c : kernel) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    if (boot != 0) kernel += ".boot" + std::to_string(boot);
    return kernel.substr(0, MAX_PATH - 1);
}

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

NamedMutex::~NamedMutex() { close(); }

bool NamedMutex::create(const std::string& name) {
    close();
    const std::string& machineDir = CurrentEnvironment().machineDir;
    if (name.empty() || name == "." || name == ".." || machineDir.empty()) return false;
    key_ = KernelName(machineDir, name, base::NotebookBootCount(machineDir));
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, key_.c_str());
    if (mutex == nullptr) {
        key_.clear();
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(mutex);
    return true;
}

NamedMutex::Wait NamedMutex::wait(unsigned timeoutMs) {
    if (handle_ == -1) return Wait::Failed;
    if (owned_) return Wait::Acquired;
    base::Clock& clock = base::CurrentClock();
    const uint64_t start = clock.nowMs();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(ownedMutex);
            if (!ownedHere.count(key_)) {
                const DWORD result = ::WaitForSingleObject(Handle(handle_), 0);
                if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
                    ownedHere.insert(key_);
                    owned_ = true;
                    return result == WAIT_ABANDONED ? Wait::Abandoned : Wait::Acquired;
                }
                if (result != WAIT_TIMEOUT) return Wait::Failed;
            }
        }
        const uint64_t waited = clock.nowMs() - start;
        if (waited >= timeoutMs) return Wait::Timeout;
        clock.sleepMs(static_cast<uint32_t>(std::min<uint64_t>(kPollMs, timeoutMs - waited)));
    }
}

void NamedMutex::close() {
    if (handle_ != -1) {
        if (owned_) {
            ::ReleaseMutex(Handle(handle_));
            std::lock_guard<std::mutex> guard(ownedMutex);
            ownedHere.erase(key_);
        }
        ::CloseHandle(Handle(handle_));
    }
    handle_ = -1;
    key_.clear();
    owned_ = false;
}

}  // namespace platform
