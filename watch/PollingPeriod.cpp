#include "watch/PollingPeriod.h"

#include <algorithm>

namespace tarvik {

uint32_t PollingPeriodMs(int32_t pollingTime) {
    const int32_t minutes = std::clamp(pollingTime, kMinPollingMinutes, kMaxPollingMinutes);
    return static_cast<uint32_t>(minutes) * 60000u;
}

uint32_t PollTransferLimitMs(uint32_t periodMs) { return periodMs - periodMs / 6; }

}  // namespace tarvik
