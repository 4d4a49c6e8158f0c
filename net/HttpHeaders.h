#pragma once
// Fields of HTTP response headers that the Internet client reads.

#include <cstdint>
#include <string_view>

namespace platform {

// "HTTP/1.1 302 Found": 302; 0 when the line holds no status.
long StatusOfLine(std::string_view line);

// Seconds since 1970-01-01 00:00 UTC of an HTTP-date in its preferred form
// ("Sun, 06 Nov 1994 08:49:37 GMT"); -1 when text is not one.
int64_t ParseHttpDate(std::string_view text);

// The wait a Retry-After value asks for, in seconds: delay-seconds as written,
// or an HTTP-date less nowSeconds (the response's Date, else the local time),
// 0 for a date already past; -1 when the value is neither.
int64_t RetryAfterSeconds(std::string_view value, int64_t nowSeconds);

// The first byte of a Content-Range ("bytes 100-199/1000": 100); -1 when the
// value names no satisfied byte range.
int64_t ContentRangeStart(std::string_view value);

}  // namespace platform
