/*
 * Starts Winsock 2.2 at most once per process and then reports on each call whether that start
 * succeeded.
 */
#include "net/Sockets.h"

#include <winsock2.h>

#include <mutex>

namespace platform {

bool SocketsReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        WSADATA data;
        ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return ready;
}

}  // namespace platform
