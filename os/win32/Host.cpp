// What the host OS tells about the machine and the running program.

#include <windows.h>

#include <cstdlib>
#include <string>

#include "os/Environment.h"
#include "os/Files.h"
#include "os/System.h"

namespace platform {

uint64_t GlobalMemoryTotal() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Program data that stays on this machine (not roamed): %LOCALAPPDATA%.
std::string UserDataDirectory() {
    const char* local = std::getenv("LOCALAPPDATA");
    std::string dir = local && *local ? local : ".";
    for (char& c : dir) {
        if (c == '\\') c = '/';
    }
    return dir;
}

// The running module's file, in the ANSI code page the file calls use, with
// '/' between the folders (Windows accepts it, the program writes it).
std::string ExecutablePath() {
    std::wstring wide(MAX_PATH, L'\0');
    DWORD length = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        length = ::GetModuleFileNameW(nullptr, wide.data(), DWORD(wide.size()));
        if (length == 0) return std::string();
        if (length < wide.size()) {
            wide.resize(length);
            break;
        }
        wide.resize(wide.size() * 2);
    }
    if (length == 0 || wide.size() != length) return std::string();  // still cut short
    const int bytes =
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string path(size_t(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(length), path.data(), bytes, nullptr,
                          nullptr);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

}  // namespace platform
