/*
 * Makes directories on demand and formats Unix times as UTC text, clamping at the last second of
 * year 9999 so the year always has four digits.
 */
#include "base/FileRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace base {

bool MakeDirectory(const std::string& path) {
    std::error_code error;
    // The creation error is ignored: what counts is whether a directory is there afterwards, so an
    // existing one gives true and a file in the way gives false.
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

std::string UtcTimeText() {
    using namespace std::chrono;
    return UtcTimeText(
        static_cast<uint64_t>(floor<seconds>(system_clock::now()).time_since_epoch().count()));
}

std::string UtcTimeText(uint64_t unixSeconds) {
    using namespace std::chrono;
    constexpr uint64_t kLastSecondOf9999 = 253402300799;  // the text has four year digits
    const sys_seconds now{seconds{static_cast<int64_t>(std::min(unixSeconds, kLastSecondOf9999))}};
    // Flooring to days splits the date from the time of day: 90061 s is one day plus 3661 s, which
    // gives "1970-01-02T01:01:01Z".
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{now - day};
    // The text needs 20 characters and the terminator, so 32 bytes leave room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

}  // namespace base
