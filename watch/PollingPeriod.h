#pragma once
// The polling timer's identifier and period.

#include <cstdint>

namespace tarvik {

inline constexpr uint32_t kPollTimerId = 1;
inline constexpr int32_t kMinPollingMinutes = 1;
inline constexpr int32_t kMaxPollingMinutes = 24 * 60;

// pollingTime minutes in milliseconds, bounded to 1 minute .. 24 hours so that
// 0, negative and 32-bit-overflowing settings still give a usable period.
uint32_t PollingPeriodMs(int32_t pollingTime);

// The most one poll's transfers may take together: five sixths of the period
// (50 s of the shortest), so a poll has ended before the next tick is due.
uint32_t PollTransferLimitMs(uint32_t periodMs);

}  // namespace tarvik
