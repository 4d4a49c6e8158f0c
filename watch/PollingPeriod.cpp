#include "watch/PollingPeriod.h"

#include <algorithm>

namespace tarvik {

uint32_t PollingPeriodMs(int32_t pollingTime) {
    const int32_t minutes = std::clamp(pollingTime, kMinPollingMinutes, kMaxPollingMinutes);
    return static_cast<uint32_t>(minutes) * 60000u;
}

}  // namespace tarvik
