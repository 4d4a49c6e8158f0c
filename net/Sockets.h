#pragma once
// Whether the system's socket library can be used (Windows: started once).

namespace platform {

bool SocketsReady();

}  // namespace platform
