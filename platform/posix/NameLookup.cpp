// Name lookup on a thread of its own; only this file calls getaddrinfo.

#include "platform/NameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {
namespace {

// The wait loop wakes at least this often to look at the abort flag, so a 1000 ms timeout is
// waited in steps of at most 50 ms.
constexpr uint32_t kAbortCheckMs = 50;

// Returns each IPv4 and IPv6 address getaddrinfo gives, as text, in its order and without removing
// duplicates; other families are skipped, and a failed lookup gives an empty list.
std::vector<std::string> SystemResolve(const std::string& host) {
    std::vector<std::string> addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* where = nullptr;
        if (a->ai_family == AF_INET) {
            where = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        } else if (a->ai_family == AF_INET6) {
            where = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        }
        if (where != nullptr && inet_ntop(a->ai_family, where, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    // Reached only after getaddrinfo succeeded, so found is the list it gave.
    freeaddrinfo(found);
    return addresses;
}

std::mutex resolverMutex;
NameResolver currentResolver;
// Counts threads started whose resolve has not yet returned, including those whose caller has
// already given up waiting.
int hangingLookups = 0;  // guarded by resolverMutex

// What the lookup thread and its caller share; the thread may outlive the caller.
struct PendingLookup {
    // The thread and the caller each hold a shared_ptr to this, so it lives until the later of the
    // two lets go; finished and addresses change only under this mutex.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<std::string> addresses;
};

// A host written as an address needs no lookup.
bool IsNumericAddress(const std::string& host) {
    // Sized for an IPv6 address, so it also holds an IPv4 one; the parsed bytes are not used.
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

// Lookups already started keep the resolver they copied; an empty resolver means SystemResolve.
void SetNameResolver(NameResolver resolver) {
    std::lock_guard<std::mutex> lock(resolverMutex);
    currentResolver = std::move(resolver);
}

NameLookupResult LookUpHost(const std::string& host, const std::atomic<bool>* abort,
                            uint32_t timeoutMs) {
    NameLookupResult result;
    // A literal address is returned as given, with no thread and no count in hangingLookups.
    if (IsNumericAddress(host)) {
        result.status = NameLookupStatus::Found;
        result.addresses.push_back(host);
        return result;
    }
    NameResolver resolve;
    {
        std::lock_guard<std::mutex> lock(resolverMutex);
        // With kMaxHangingLookups resolves still stuck, the call returns at once with the result
        // as default-constructed and no addresses.
        if (hangingLookups >= kMaxHangingLookups) return result;
        ++hangingLookups;
        resolve = currentResolver ? currentResolver : NameResolver(SystemResolve);
    }
    auto pending = std::make_shared<PendingLookup>();
    try {
        // The thread holds its own copies of host and resolver and a share of pending, so it can
        // run on after LookUpHost has returned; its addresses are then dropped.
        std::thread([pending, host, resolve = std::move(resolve)] {
            std::vector<std::string> addresses = resolve(host);
            {
                // The count falls only once resolve returns, so a hung resolve keeps its place in
                // the limit.
                std::lock_guard<std::mutex> lock(resolverMutex);
                --hangingLookups;
            }
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->addresses = std::move(addresses);
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // The thread never started, so the count taken for it is given back.
        std::lock_guard<std::mutex> lock(resolverMutex);
        --hangingLookups;
        return result;
    }

    // A timeout of 0 makes the first check report TimedOut, unless the lookup has already
    // finished.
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
        // With 120 ms left the step is 50 ms; with 30 ms left it is 30 ms, so the deadline is not
        // overshot.
        const auto step = std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(kAbortCheckMs));
        pending->done.wait_for(lock, step, [&] { return pending->finished; });
    }
    result.addresses = std::move(pending->addresses);
    // An empty list counts as Failed, so no resolver can report Found with no address.
    result.status = result.addresses.empty() ? NameLookupStatus::Failed : NameLookupStatus::Found;
    return result;
}

}  // namespace platform
