// When the next poll is due: the first tick, the back-off and Retry-After, at
// both ends of the random range.

#include <gtest/gtest.h>

#include <cstdint>

#include "watch/PollSchedule.h"
#include "watch/PollingPeriod.h"

namespace tarvik {
namespace {

constexpr uint32_t kMinute = 60000;
constexpr uint32_t kHour = 60 * kMinute;
constexpr uint32_t kDay = 24 * kHour;
constexpr double kAlmostOne = 0.9999999;

TEST(PollScheduleTest, FirstTickFallsInsideTheFirstPeriod) {
    const struct {
        uint32_t periodMs;
        double unit;
        uint32_t delayMs;
    } cases[] = {
        {5 * kMinute, 0.0, 1},
        {5 * kMinute, 0.5, 150000},
        {5 * kMinute, kAlmostOne, 5 * kMinute - 1},
        {5 * kMinute, 1.0, 5 * kMinute - 1},  // out of range: kept inside
        {5 * kMinute, -3.0, 1},
        {1, 0.5, 1},
        {PollingPeriodMs(kMaxPollingMinutes), kAlmostOne, 4294920000u - 430},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodMs << " " << c.unit);
        const uint32_t delay = FirstPollDelayMs(c.periodMs, c.unit);
        EXPECT_NEAR(delay, c.delayMs, 1.0);
        EXPECT_GE(delay, 1u);
        EXPECT_LE(delay, c.periodMs);
    }
}

// Each failure in a row doubles the step up to the cap; the delay is a moment
// in the later half of the step. Retry-After is a floor, up to a day.
TEST(PollScheduleTest, FailedPollsBackOffUpToTheCapAndHonourRetryAfter) {
    const uint32_t five = 5 * kMinute;
    const uint32_t longest = PollingPeriodMs(kMaxPollingMinutes);
    const struct {
        const char* name;
        uint32_t periodMs;
        uint32_t failures;
        int64_t retryAfterSeconds;
        uint32_t earliestMs;  // unit 0
        uint32_t latestMs;    // unit almost 1
    } cases[] = {
        {"first failure", five, 1, -1, five, 2 * five},
        {"second failure", five, 2, -1, 2 * five, 4 * five},
        {"third failure", five, 3, -1, 4 * five, 8 * five},
        {"capped at an hour", five, 4, -1, kHour / 2, kHour},
        {"many failures stay capped", five, 4000000000u, -1, kHour / 2, kHour},
        {"period above the cap", 2 * kHour, 3, -1, kHour, 2 * kHour},
        {"longest period", longest, 9, -1, longest / 2, longest},
        {"Retry-After below the back-off", five, 1, 10, five, 2 * five},
        {"Retry-After above the back-off", five, 1, 3600, kHour, kHour},
        {"Retry-After 0", five, 1, 0, five, 2 * five},
        {"Retry-After beyond a day", five, 1, 864000, kDay, kDay},
        {"Retry-After beyond any clock", five, 1, int64_t{1} << 40, kDay, kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(FailedPollDelayMs(c.periodMs, c.failures, c.retryAfterSeconds, 0.0),
                    c.earliestMs, 1.0);
        EXPECT_NEAR(FailedPollDelayMs(c.periodMs, c.failures, c.retryAfterSeconds, kAlmostOne),
                    c.latestMs, c.latestMs / 1000000.0 + 1.0);
    }
}

}  // namespace
}  // namespace tarvik
