#pragma once
// Release dates as the YYMMDD numbers read from a serial text, ordered by the
// calendar: YY 80-99 are 1980-1999 and 00-79 are 2000-2079.

#include <cstdint>

namespace tarvik {

// A key that orders release numbers by date. Numbers above 999999 (a negative
// text read into 32 bits) keep their unsigned order above every date.
uint64_t ReleaseDateOrder(uint32_t yymmdd);

// True when candidate is dated later than current.
bool IsNewerRelease(uint32_t candidate, uint32_t current);

}  // namespace tarvik
