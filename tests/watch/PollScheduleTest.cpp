// When the next poll is due: the first tick, the back-off and Retry-After, at
// both ends of the random range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "net/HttpHeaders.h"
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
// in the later half of the step. Retry-After is a floor, up to a day, and up
// to a period more comes on top.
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
        {"Retry-After above the back-off", five, 1, 3600, kHour, kHour + five},
        {"Retry-After 0", five, 1, 0, five, 2 * five},
        {"Retry-After beyond a day", five, 1, 864000, kDay, kDay + five},
        {"Retry-After beyond any clock", five, 1, int64_t{1} << 40, kDay, kDay + five},
        {"Retry-After as long as any", five, 1, INT64_MAX, kDay, kDay + five},
        {"Retry-After with the longest period", longest, 1, 864000, longest / 2, UINT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(FailedPollDelayMs(c.periodMs, c.failures, c.retryAfterSeconds, 0.0),
                    c.earliestMs, 1.0);
        EXPECT_NEAR(FailedPollDelayMs(c.periodMs, c.failures, c.retryAfterSeconds, kAlmostOne),
                    c.latestMs, c.latestMs / 1000000.0 + 1.0);
    }
}

// A site answers 503 from 4:00 to 4:30 with "Retry-After: <4:30 as a date>".
// Every notebook of the fleet polls once in the first period of the window,
// at its own moment, and is told the same date: its return falls after that
// date, spread over at least half a period, not all in one second.
TEST(PollScheduleTest, RetryAfterDateSpreadsTheFleetsReturn) {
    constexpr int64_t kFourOClock = 1'798'776'000;  // 2027-01-01T04:00:00Z
    constexpr char kHalfPastFour[] = "Fri, 01 Jan 2027 04:30:00 GMT";
    const uint32_t period = 5 * kMinute;
    std::minstd_rand random(20270101);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::map<int64_t, int> returnsPerSecond;
    int64_t first = INT64_MAX;
    int64_t last = 0;
    for (int notebook = 0; notebook < 10000; ++notebook) {
        const int64_t refusedAtMs =
            kFourOClock * 1000 + static_cast<int64_t>(unit(random) * period);
        const int64_t asked = platform::RetryAfterSeconds(kHalfPastFour, refusedAtMs / 1000);
        ASSERT_GT(asked, 0);
        const int64_t returnMs = refusedAtMs + FailedPollDelayMs(period, 1, asked, unit(random));
        first = std::min(first, returnMs);
        last = std::max(last, returnMs);
        ++returnsPerSecond[returnMs / 1000];
    }
    EXPECT_GE(first, (kFourOClock + 1800) * 1000);
    EXPECT_GE(last - first, period / 2);
    int peak = 0;
    for (const auto& [second, count] : returnsPerSecond) peak = std::max(peak, count);
    // 10,000 over a period of 300 s is 33 a second on average.
    EXPECT_LE(peak, 100);
}

}  // namespace
}  // namespace tarvik
