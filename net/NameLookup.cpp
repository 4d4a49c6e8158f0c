// Name lookup on a thread of its own.

#include "net/NameLookup.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "net/SystemResolver.h"

namespace platform {
namespace {

// Longest single wait before the abort flag is read again, which bounds how late an abort is
// noticed.
constexpr uint32_t kAbortCheckMs = 50;

std::mutex resolverMutex;
NameResolver currentResolver;
// Lookup threads started whose resolver has not yet returned, whether or not their callers still
// wait. It rises in LookUpHost and falls in the thread, or right away when no thread could be
// started.
int hangingLookups = 0;  // guarded by resolverMutex

// What the lookup thread and its caller share; the thread may outlive the caller.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable done;
    // finished and addresses are written by the lookup thread and read by the caller, both only
    // under mutex.
    bool finished = false;
    std::vector<std::string> addresses;
};

}  // namespace

void SetNameResolver(NameResolver resolver) {
    std::lock_guard<std::mutex> lock(resolverMutex);
    // A lookup already under way keeps the resolver it copied; only later lookups see the new one.
    currentResolver = std::move(resolver);
}

NameLookupResult LookUpHost(const std::string& host, const std::atomic<bool>* abort,
                            uint32_t timeoutMs) {
    NameLookupResult result;
    if (IsNumericAddress(host)) {
        result.status = NameLookupStatus::Found;
        // A numeric host is answered at once, with no thread and no slot counted against the cap.
        result.addresses.push_back(host);
        return result;
    }
    NameResolver resolve;
    {
        std::lock_guard<std::mutex> lock(resolverMutex);
        // With the cap reached, the default result (Failed) comes back at once, without waiting.
        if (hangingLookups >= kMaxHangingLookups) return result;
        ++hangingLookups;
        // An empty resolver stands for the system's one.
        resolve = currentResolver ? currentResolver : NameResolver(SystemResolve);
    }
    auto pending = std::make_shared<PendingLookup>();
    try {
        // host and the resolver are captured by value and pending through a shared pointer, so the
        // detached thread still has them after the caller has returned.
        std::thread([pending, host, resolve = std::move(resolve)] {
            std::vector<std::string> addresses = resolve(host);
            {
                // The slot is freed as soon as the resolver returns, before the result is
                // published, even when nobody waits for it any more.
                std::lock_guard<std::mutex> lock(resolverMutex);
                --hangingLookups;
            }
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->addresses = std::move(addresses);
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started: give the slot back and report Failed.
        std::lock_guard<std::mutex> lock(resolverMutex);
        --hangingLookups;
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->finished) {
        if (abort != nullptr && abort->load()) {
            result.status = NameLookupStatus::Aborted;
            return result;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            result.status = NameLookupStatus::TimedOut;
            return result;
        }
        // Waits in steps of at most 50 ms so that abort is polled. For example, timeoutMs 120
        // gives waits of 50, 50 and 20 ms.
        const auto step = std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(kAbortCheckMs));
        pending->done.wait_for(lock, step, [&] { return pending->finished; });
    }
    result.addresses = std::move(pending->addresses);
    // An answer with no addresses counts as Failed.
    result.status = result.addresses.empty() ? NameLookupStatus::Failed : NameLookupStatus::Found;
    return result;
}

}  // namespace platform
