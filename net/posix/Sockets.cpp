#include "net/Sockets.h"

namespace platform {

// The C library's sockets need no start.
bool SocketsReady() { return true; }

}  // namespace platform
