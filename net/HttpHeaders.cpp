/*
 * Parses the few HTTP header values the client acts on: the code of a status line, an HTTP-date in
 * its fixed 29-character form, a Retry-After value and the start of a Content-Range. Each parser
 * reports malformed input as -1 (0 for the status) instead of failing. Every digit run goes
 * through DigitsAt, so nothing is read past the text or from a non-digit. RetryAfterSeconds tries
 * delay-seconds first and falls back to ParseHttpDate.
 */
#include "net/HttpHeaders.h"

#include <array>

namespace platform {
namespace {

// Largest delay RetryAfterSeconds reports for a delay-seconds value: 2^40 seconds.
constexpr int64_t kMaxDelaySeconds = int64_t{1} << 40;

// Reads exactly count digits at text[pos]; -1 when one is missing.
int64_t DigitsAt(std::string_view text, size_t pos, size_t count) {
    // Also rejects a run that starts inside the text but would end past it.
    if (pos + count > text.size()) return -1;
    int64_t value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A run of digits, bounded so that it cannot overflow; -1 when empty or too long.
int64_t Number(std::string_view text) {
    // Twelve digits keep the value below 10^12, well inside int64_t. The empty check matters
    // because DigitsAt with a count of 0 returns 0, not -1.
    if (text.empty() || text.size() > 12) return -1;
    return DigitsAt(text, 0, text.size());
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Counts years from March, so a leap day falls at the end of the shifted year. For example,
    // 1970-01-01 becomes month 11 of year 1969.
    year -= month <= 2 ? 1 : 0;
    // Floor division for negative years, so era is the 400-year cycle that holds the year.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // For January, (153*10+2)/5 = 306, so 1970-01-01 is day 306 of its March-based year.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 makes 1970-01-01 day 0: era 4 and yearOfEra 369 give dayOfEra 135080, and 4*146097 +
    // 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// Exact, case-sensitive match of the English three-letter name. Anything else gives 0, which
// ParseHttpDate rejects.
int MonthNumber(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (kMonths[i] == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace

long StatusOfLine(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return 0;
    // The status is exactly the three characters after the first space, so "HTTP/1.1 302 Found"
    // gives 302.
    const int64_t status = DigitsAt(line, space + 1, 3);
    return status < 0 ? 0 : static_cast<long>(status);
}

int64_t ParseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
    if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' ||
        text[11] != ' ' || text[16] != ' ' || text[19] != ':' || text[22] != ':' ||
        text.substr(25) != " GMT") {
        return -1;
    }
    // Fields sit at fixed positions: day at 5, month at 8, year at 12, then hour, minute and
    // second at 17, 20 and 23. A non-digit gives -1, which the range check below catches.
    const int64_t day = DigitsAt(text, 5, 2);
    const int month = MonthNumber(text.substr(8, 3));
    const int64_t year = DigitsAt(text, 12, 4);
    const int64_t hour = DigitsAt(text, 17, 2);
    const int64_t minute = DigitsAt(text, 20, 2);
    const int64_t second = DigitsAt(text, 23, 2);
    if (day < 1 || day > 31 || month == 0 || year < 0 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60) {
        return -1;
    }
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

int64_t RetryAfterSeconds(std::string_view value, int64_t nowSeconds) {
    // An all-digit value is taken as delay-seconds. Anything else must be an HTTP-date: a date 120
    // s after nowSeconds gives 120, and one before it gives 0.
    const int64_t seconds = Number(value);
    if (seconds >= 0) return seconds < kMaxDelaySeconds ? seconds : kMaxDelaySeconds;
    const int64_t when = ParseHttpDate(value);
    if (when < 0) return -1;
    return when > nowSeconds ? when - nowSeconds : 0;
}

int64_t ContentRangeStart(std::string_view value) {
    constexpr std::string_view kUnit = "bytes ";
    if (value.substr(0, kUnit.size()) != kUnit) return -1;
    value.remove_prefix(kUnit.size());
    const size_t dash = value.find('-');
    const size_t slash = value.find('/');
    // A slash before the dash means the dash belongs to the total, not the range.
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return -1;
    }
    const int64_t first = Number(value.substr(0, dash));
    const int64_t last = Number(value.substr(dash + 1, slash - dash - 1));
    const std::string_view total = value.substr(slash + 1);
    if (first < 0 || last < first) return -1;
    // A total of "*" is allowed. A numeric total must exceed last: "bytes 100-199/150" fails. A
    // non-numeric total makes Number return -1, which is at most last, so it fails too.
    if (total != "*" && Number(total) <= last) return -1;
    return first;
}

}  // namespace platform
