/*
 * Maps the reported platform id and minor version to an OS class from 0 to 4; unknown ids give 2,
 * and IsNtRoute accepts only classes 3 and 4.
 */
#include "flash/FlashChannel.h"
#include "os/System.h"

namespace tarvik {

int GetOsClass() {
    platform::OsVersionInfo info;
    platform::GetOsVersion(info);
    switch (info.platformId) {
        case 0:
            return 0;
        case 1:
            return info.minorVersion == 0 ? 1 : 2;
        case 2:
            return info.minorVersion < 5 ? 3 : 4;
        default:
            return 2;
    }
}

bool IsNtRoute(int osClass) { return osClass == 3 || osClass == 4; }

}  // namespace tarvik
