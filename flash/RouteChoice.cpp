// The one place that chooses the flash route from the OS class.

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"

namespace tarvik {

namespace {

bool OnNtRoute() { return IsNtRoute(GetOsClass()); }

}  // namespace

const FlashRoute& ChooseFlashRoute() {
    const FlashRoute& route = OnNtRoute() ? NtFlashRoute() : NineXFlashRoute();
    process.flashRoute = &route;
    return route;
}

const FlashRoute& CurrentFlashRoute() {
    const FlashRoute* route = process.flashRoute;
    return route ? *route : ChooseFlashRoute();
}

void ResetFlashRoute() { process.flashRoute = nullptr; }

}  // namespace tarvik
