#pragma once
// Host name lookup that a caller can give up on. The system's resolver may
// hang for a long time; the lookup runs on a thread of its own, and the
// caller waits only until its abort flag turns true or its time is up.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class NameLookupStatus { Found, Failed, Aborted, TimedOut };

struct NameLookupResult {
    NameLookupStatus status = NameLookupStatus::Failed;
    std::vector<std::string> addresses;  // numeric, IPv6 ones without brackets
};

// Looks host up (an address is its own answer); waits at most timeoutMs, and stops waiting within
// 50 ms of abort turning true. Only a few lookups may be left running at a time; when that many
// still hang, the next one fails at once.
NameLookupResult LookUpHost(const std::string& host, const std::atomic<bool>* abort,
                            uint32_t timeoutMs);

// Most lookups left running in the background at a time.
inline constexpr int kMaxHangingLookups = 4;

// The function that asks the resolver: the host's numeric addresses, none when
// it has none. Tests substitute one that hangs; null puts the system's back.
using NameResolver = std::function<std::vector<std::string>(const std::string& host)>;
void SetNameResolver(NameResolver resolver);

}  // namespace platform
