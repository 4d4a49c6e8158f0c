#include <mutex>

#include "platform/Internet.h"

namespace platform {

namespace {

std::mutex limitsMutex;
InternetLimits limits;

}  // namespace

void SetInternetLimits(const InternetLimits& newLimits) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    limits = newLimits;
}

InternetLimits CurrentInternetLimits() {
    std::lock_guard<std::mutex> lock(limitsMutex);
    return limits;
}

// Puts the connect, total-time and byte limits back to their defaults (process reset).
void ResetInternetLimits() { SetInternetLimits(InternetLimits{}); }

}  // namespace platform
