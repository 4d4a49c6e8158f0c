// The resolver on getaddrinfo (Winsock's in the Windows build).

#include "net/SystemResolver.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

#include "net/Sockets.h"

namespace platform {

std::vector<std::string> SystemResolve(const std::string& host) {
    std::vector<std::string> addresses;
    // Without a usable socket library there is no lookup, only the empty list.
    if (!SocketsReady()) return addresses;
    addrinfo hints{};
    // Asks for both IPv4 and IPv6. The stream socket type keeps getaddrinfo from listing each
    // address once more for every socket type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup gives the empty list, which LookUpHost reports as Failed; nothing was
    // allocated, so nothing is freed.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // Long enough for either textual form, IPv4 or IPv6.
        char text[INET6_ADDRSTRLEN] = {};
        void* where = nullptr;
        if (a->ai_family == AF_INET) {
            where = &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
        } else if (a->ai_family == AF_INET6) {
            where = &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr;
        }
        // Entries of other families, and ones inet_ntop cannot render, are skipped.
        if (where != nullptr && inet_ntop(a->ai_family, where, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

bool IsNumericAddress(const std::string& host) {
    if (!SocketsReady()) return false;
    // Big enough for both binary forms. inet_pton returns 1 only for a whole valid address, so
    // bracketed IPv6 text is not numeric here.
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace platform
