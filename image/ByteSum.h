#pragma once
// The sum of a run of bytes, each counted 0 to 255, modulo 2^32.

#include <cstddef>
#include <cstdint>

namespace tarvik {

uint32_t ByteSum(const uint8_t* bytes, size_t count);

}  // namespace tarvik
