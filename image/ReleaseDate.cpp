/*
 * Maps YYMMDD to YYYYMMDD so that two-digit years compare by the calendar: 991231 becomes 19991231
 * and 050101 becomes 20050101, so the 2005 date is newer.
 */
#include "image/ReleaseDate.h"

namespace tarvik {

namespace {
constexpr uint32_t kFirstCenturyYear = 80;  // YY from here on are 19YY
}  // namespace

uint64_t ReleaseDateOrder(uint32_t yymmdd) {
    const uint32_t yy = yymmdd / 10000;
    const uint32_t year = yy >= kFirstCenturyYear ? 1900 + yy : 2000 + yy;
    return uint64_t{year} * 10000 + yymmdd % 10000;
}

bool IsNewerRelease(ReleaseStamp candidate, ReleaseStamp current) {
    if (!candidate.isDate) return false;
    if (!current.isDate) return true;
    // Equal dates are not newer.
    return ReleaseDateOrder(candidate.yymmdd) > ReleaseDateOrder(current.yymmdd);
}

}  // namespace tarvik
