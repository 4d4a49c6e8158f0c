#include "os/NamedMutex.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/BootCount.h"
#include "base/Clock.h"
#include "base/FileLock.h"
#include "os/Environment.h"

namespace platform {

namespace {

// Pause between two attempts to take a held lock.
constexpr uint32_t kPollMs = 10;

// A mutex name as a file name: separators become '_'. A mutex lives as long
// as the system: each boot of the notebook after the first has files of its
// own, so a holder from before a power loss or restart holds nothing now.
std::string LockFileName(const std::string& name, uint64_t boot) {
    std::string file = name;
    for (char& c : file) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    return file + (boot == 0 ? "" : ".boot" + std::to_string(boot)) + ".lock";
}

// The owner writes its process id into the lock file and empties it when it
// releases the mutex; a process that dies owning it leaves its id behind.
void RecordHolder(int fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    }
}

void ForgetHolder(int fd) { (void)!::ftruncate(fd, 0); }

}  // namespace

NamedMutex::~NamedMutex() { close(); }

bool NamedMutex::create(const std::string& name) {
    close();
    const std::string& machineDir = CurrentEnvironment().machineDir;
    if (name.empty() || name == "." || name == ".." || machineDir.empty()) return false;
    std::string dir = machineDir + "/locks";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    key_ = dir + "/" + LockFileName(name, base::NotebookBootCount(machineDir));
    handle_ = base::OpenLockFile(key_);
    return handle_ >= 0;
}

NamedMutex::Wait NamedMutex::wait(unsigned timeoutMs) {
    if (handle_ < 0) return Wait::Failed;
    const int fd = int(handle_);
    if (owned_) return Wait::Acquired;
    base::Clock& clock = base::CurrentClock();
    uint64_t start = clock.nowMs();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            owned_ = true;
            // A holder recorded in the file that no longer holds the lock died
            // while owning the mutex: it is abandoned, and now ours.
            const bool abandoned = ::lseek(fd, 0, SEEK_END) > 0;
            RecordHolder(fd);
            return abandoned ? Wait::Abandoned : Wait::Acquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return Wait::Failed;
        uint64_t waited = clock.nowMs() - start;
        if (waited >= timeoutMs) return Wait::Timeout;
        clock.sleepMs(static_cast<uint32_t>(std::min<uint64_t>(kPollMs, timeoutMs - waited)));
    }
}

void NamedMutex::close() {
    if (handle_ >= 0) {
        const int fd = int(handle_);
        if (owned_) {
            ForgetHolder(fd);
            ::flock(fd, LOCK_UN);
        }
        ::close(fd);
    }
    handle_ = -1;
    key_.clear();
    owned_ = false;
}

}  // namespace platform
