/*
 * Restarts the machine. On a route without a forced restart it asks for a plain reboot and reports
 * 1 whatever that call returns. Otherwise it enables the shutdown privilege on the process token
 * and forces the reboot. Any failure there shows a box naming the system function and returns 0.
 */
#include "update/RestartSystem.h"

#include "flash/FlashRoute.h"
#include "os/Device.h"
#include "os/System.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

// The application's box: the program's name as caption, OK only.
int FailWith(const char* function) {
    platform::ShowMessageBox(nullptr, function, nullptr, platform::kMB_OK);
    return 0;
}

}  // namespace

int RestartSystem() {
    if (!CurrentFlashRoute().forcedRestart()) {
        platform::ExitWindowsEx(platform::kEWX_REBOOT);
        return 1;
    }
    intptr_t token = 0;
    if (!platform::OpenProcessToken(token)) return FailWith("OpenProcessToken");
    uint64_t shutdownPrivilege = 0;
    platform::LookupPrivilegeValueA("SeShutdownPrivilege", shutdownPrivilege);
    platform::AdjustTokenPrivileges(token, shutdownPrivilege, true);
    // The privilege change is judged by the last error, not by a return value: any nonzero error
    // counts as failure.
    if (platform::GetLastError() != 0) return FailWith("AdjustTokenPrivileges");
    if (!platform::ExitWindowsEx(platform::kEWX_FORCE | platform::kEWX_REBOOT)) {
        return FailWith("ExitWindowsEx");
    }
    return 1;
}

}  // namespace tarvik
