/*
 * Computes polling delays from a period and a caller-supplied random unit, clamping that unit so
 * each delay stays inside its range.
 */
#include "watch/PollSchedule.h"

#include <algorithm>

namespace tarvik {
namespace {

constexpr uint64_t kHourMs = 3600u * 1000u;

// Clamps out-of-range units; e.g. 1.0 becomes 0.999999, so the top of a range is never reached
// exactly.
double Unit(double unit) { return unit < 0.0 ? 0.0 : (unit >= 1.0 ? 0.999999 : unit); }

}  // namespace

uint32_t MaxBackoffMs(uint32_t periodMs) {
    return static_cast<uint32_t>(std::max<uint64_t>(periodMs, kHourMs));
}

uint32_t FirstPollDelayMs(uint32_t periodMs, double unit) {
    // A period of 0 or 1 ms gives 1; e.g. 300000 with unit 0.5 gives 1 + 149999 = 150000.
    if (periodMs <= 1) return 1;
    return 1 + static_cast<uint32_t>(Unit(unit) * (periodMs - 1));
}

uint32_t FailedPollDelayMs(uint32_t periodMs, uint32_t failures, int64_t retryAfterSeconds,
                           double unit) {
    const uint64_t cap = MaxBackoffMs(periodMs);
    uint64_t step = std::max<uint64_t>(periodMs, 1);
    for (uint32_t i = 0; i < failures && step < cap; ++i) step *= 2;
    step = std::min(step, cap);
    uint64_t delay = step / 2 + static_cast<uint64_t>(Unit(unit) * static_cast<double>(step / 2));
    if (retryAfterSeconds >= 0) {
        const uint64_t asked =
            std::min<uint64_t>(static_cast<uint64_t>(retryAfterSeconds), kMaxRetryAfterMs / 1000u) *
            1000u;
        // The spread on top of a Retry-After is up to one full period, drawn with the same unit.
        const uint64_t spread = static_cast<uint64_t>(Unit(unit) * static_cast<double>(periodMs));
        delay = std::max(delay, asked + spread);
    }
    return static_cast<uint32_t>(std::clamp<uint64_t>(delay, 1, UINT32_MAX));
}

}  // namespace tarvik
