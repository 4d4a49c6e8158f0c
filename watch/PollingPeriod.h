#pragma once
// The polling timer's identifier and period.

#include <cstdint>

namespace tarvik {

inline constexpr uint32_t kPollTimerId = 1;
// The period of a pollingTime that gives none (0 or below).
inline constexpr int32_t kDefaultPollingMinutes = 5;
// The longest period whose milliseconds fit 32 bits.
inline constexpr int32_t kMaxPollingMinutes = 71582;

// Whether pollingTime minutes is a period as written: 1 to kMaxPollingMinutes.
bool IsUsablePollingTime(int32_t pollingTime);

// The minutes the timer uses: pollingTime as written when usable; 0 and below
// give 5 minutes, values whose milliseconds overflow 32 bits the longest period.
int32_t PollingMinutes(int32_t pollingTime);

// PollingMinutes(pollingTime) in milliseconds.
uint32_t PollingPeriodMs(int32_t pollingTime);

// The most one poll's transfers may take together: five sixths of the period
// (50 s of the shortest), so a poll has ended before the next tick is due.
uint32_t PollTransferLimitMs(uint32_t periodMs);

}  // namespace tarvik
