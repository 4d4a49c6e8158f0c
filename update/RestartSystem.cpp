#include "update/RestartSystem.h"

#include "flash/FlashRoute.h"
#include "platform/Device.h"
#include "platform/System.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {

// The application's box: the program's name as caption, OK only.
int FailWith(const char* function) {
    platform::MessageBox(nullptr, function, nullptr, platform::MB_OK);
    return 0;
}

}  // namespace

int RestartSystem() {
    if (!CurrentFlashRoute().forcedRestart()) {
        platform::ExitWindowsEx(platform::EWX_REBOOT);
        return 1;
    }
    intptr_t token = 0;
    if (!platform::OpenProcessToken(token)) return FailWith("OpenProcessToken");
    uint64_t shutdownPrivilege = 0;
    platform::LookupPrivilegeValueA("SeShutdownPrivilege", shutdownPrivilege);
    platform::AdjustTokenPrivileges(token, shutdownPrivilege, true);
    if (platform::GetLastError() != 0) return FailWith("AdjustTokenPrivileges");
    if (!platform::ExitWindowsEx(platform::EWX_FORCE | platform::EWX_REBOOT)) {
        return FailWith("ExitWindowsEx");
    }
    return 1;
}

}  // namespace tarvik
