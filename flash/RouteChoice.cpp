// The one place that chooses the flash route from the OS class.

#include <atomic>

#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"

namespace tarvik {

namespace {

// Set before any worker thread starts; read by the programming worker.
std::atomic<const FlashRoute*> chosenRoute{nullptr};

bool OnNtRoute() { return IsNtRoute(GetOsClass()); }

}  // namespace

const FlashRoute& ChooseFlashRoute() {
    const FlashRoute& route = OnNtRoute() ? NtFlashRoute() : NineXFlashRoute();
    chosenRoute.store(&route);
    return route;
}

const FlashRoute& CurrentFlashRoute() {
    const FlashRoute* route = chosenRoute.load();
    return route ? *route : ChooseFlashRoute();
}

void ResetFlashRoute() { chosenRoute.store(nullptr); }

}  // namespace tarvik
