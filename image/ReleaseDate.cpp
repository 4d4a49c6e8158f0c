#include "image/ReleaseDate.h"

namespace tarvik {

namespace {
constexpr uint32_t kLargestDate = 999999;
constexpr uint32_t kFirstCenturyYear = 80;  // YY from here on are 19YY
}  // namespace

uint64_t ReleaseDateOrder(uint32_t yymmdd) {
    if (yymmdd > kLargestDate) return 20800000u + uint64_t{yymmdd};
    const uint32_t yy = yymmdd / 10000;
    const uint32_t year = yy >= kFirstCenturyYear ? 1900 + yy : 2000 + yy;
    return uint64_t{year} * 10000 + yymmdd % 10000;
}

bool IsNewerRelease(uint32_t candidate, uint32_t current) {
    return ReleaseDateOrder(candidate) > ReleaseDateOrder(current);
}

}  // namespace tarvik
