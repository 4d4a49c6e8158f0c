// The time limits every request of the Internet client obeys.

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

void ResetInternetLimits() { SetInternetLimits(InternetLimits{}); }

}  // namespace platform
