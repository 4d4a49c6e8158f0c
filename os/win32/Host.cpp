// What the host OS tells about the machine and the running program.

#include <windows.h>

#include "os/Files.h"
#include "os/System.h"

namespace platform {

uint64_t GlobalMemoryTotal() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// The program uses '/' in paths; Windows accepts it.
std::string ExecutablePath() {
    std::string path(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) {
            path.resize(length);
            for (char& c : path) {
                if (c == '\\') c = '/';
            }
            return path;
        }
        path.resize(path.size() * 2);
    }
    return std::string();
}

}  // namespace platform
