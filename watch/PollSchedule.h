#pragma once
// When the next poll is due. Many notebooks poll one site: the first poll
// falls at a random moment inside the first period, so that notebooks started
// together do not poll together; then the period stays fixed. A poll that
// failed (the site unreachable or refusing) waits longer each time, doubling
// up to a cap, at a random moment inside each step; a 429 or 503 answer's
// Retry-After is honoured, up to a day, and a random part of up to one period
// comes on top: a site that names one date to all notebooks does not get them
// all back in one second. Pure functions: the caller supplies the random
// number (unit in [0, 1)).

#include <cstdint>

namespace tarvik {

// The most a failed poll's back-off grows to: an hour, or the period when longer.
uint32_t MaxBackoffMs(uint32_t periodMs);
// The longest Retry-After honoured.
inline constexpr uint32_t kMaxRetryAfterMs = 24u * 3600u * 1000u;

// The delay of the first tick: 1 ms to periodMs.
uint32_t FirstPollDelayMs(uint32_t periodMs, double unit);

// The delay after the failures-th failed poll in a row (1, 2, ...): a random
// moment in the second half of min(period x 2^failures, MaxBackoffMs(period)),
// and never before a Retry-After (seconds, -1 for none) and unit x period more
// have passed. At most 2^32 - 1 ms.
uint32_t FailedPollDelayMs(uint32_t periodMs, uint32_t failures, int64_t retryAfterSeconds,
                           double unit);

}  // namespace tarvik
