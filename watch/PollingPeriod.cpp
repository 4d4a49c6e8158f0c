#include "watch/PollingPeriod.h"

namespace tarvik {

bool IsUsablePollingTime(int32_t pollingTime) {
    return pollingTime >= 1 && pollingTime <= kMaxPollingMinutes;
}

int32_t PollingMinutes(int32_t pollingTime) {
    if (pollingTime < 1) return kDefaultPollingMinutes;
    return pollingTime > kMaxPollingMinutes ? kMaxPollingMinutes : pollingTime;
}

uint32_t PollingPeriodMs(int32_t pollingTime) {
    return static_cast<uint32_t>(PollingMinutes(pollingTime)) * 60000u;
}

uint32_t PollTransferLimitMs(uint32_t periodMs) { return periodMs - periodMs / 6; }

}  // namespace tarvik
