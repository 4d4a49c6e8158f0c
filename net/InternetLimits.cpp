// The time limits every request of the Internet client obeys.

#include <mutex>

#include "base/ProcessResets.h"
#include "net/Internet.h"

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

namespace {
[[maybe_unused]] const bool kLimitsResetRegistered =
    base::RegisterProcessReset(&ResetInternetLimits);
}  // namespace

}  // namespace platform
