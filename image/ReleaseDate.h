#pragma once
// Release dates as the YYMMDD numbers read from a serial text, ordered by the
// calendar: YY 80-99 are 1980-1999 and 00-79 are 2000-2079.

#include <cstdint>

namespace tarvik {

// The release date of one image: its number, and whether its six characters
// were all digits (anything else, "-00001" or " 12 34", is not a date).
struct ReleaseStamp {
    uint32_t yymmdd = 0;
    bool isDate = false;
};

// A key that orders dates (0 to 999999) by the calendar.
uint64_t ReleaseDateOrder(uint32_t yymmdd);

// True when candidate is dated later than current. Something that is not a
// date is never newer than anything; any date is newer than a current release
// that is not a date.
bool IsNewerRelease(ReleaseStamp candidate, ReleaseStamp current);

}  // namespace tarvik
