#include "image/ImageFile.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {
constexpr char kHeaderCode[] = "QUILLMAR";
constexpr size_t kHeaderCodeLength = 8;
constexpr size_t kHeaderLength = kHeaderCodeLength + 2;
}  // namespace

ImageSpan LocateImage(const uint8_t* bytes, size_t count) {
    if (!bytes || count < kHeaderCodeLength) return {0, bytes ? count : 0};
    // memchr finds each candidate first byte; every position is looked at once.
    const uint8_t* const last = bytes + count - kHeaderCodeLength;
    const uint8_t* header = nullptr;
    const uint8_t* at = bytes;
    while (at <= last) {
        const void* q = std::memchr(at, kHeaderCode[0], static_cast<size_t>(last - at) + 1);
        if (!q) break;
        at = static_cast<const uint8_t*>(q);
        if (std::memcmp(at, kHeaderCode, kHeaderCodeLength) == 0) header = at;
        ++at;
    }
    if (!header) return {0, count};
    const size_t start = std::min(static_cast<size_t>(header - bytes) + kHeaderLength, count);
    return {start, count - start};
}

}  // namespace tarvik
