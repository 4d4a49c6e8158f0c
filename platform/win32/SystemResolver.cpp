// The resolver on Winsock's getaddrinfo.

#include "platform/SystemResolver.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace platform {
namespace {

// Starts Winsock 2.2 once per process; call_once keeps concurrent first calls from racing, and a
// failed start is remembered, so later calls fail without trying again.
bool WinsockReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        WSADATA data;
        ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return ready;
}

}  // namespace

// Gives IPv4 and IPv6 addresses as text in getaddrinfo's order. It gives an empty list when
// Winsock cannot start or the lookup fails.
std::vector<std::string> SystemResolve(const std::string& host) {
    std::vector<std::string> addresses;
    if (!WinsockReady()) return addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        void* where = nullptr;
        if (a->ai_family == AF_INET) {
            where = &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
        } else if (a->ai_family == AF_INET6) {
            where = &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr;
        }
        if (where != nullptr && inet_ntop(a->ai_family, where, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

// Also false when Winsock is not ready, so the host is then handled as a name.
bool IsNumericAddress(const std::string& host) {
    if (!WinsockReady()) return false;
    // Sized for an IPv6 address, so it holds either family.
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace platform
