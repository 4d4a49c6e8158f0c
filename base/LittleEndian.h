/*
 * Reads and writes little-endian integers at byte offsets with no bounds checks. The caller must
 * make sure that offset plus the field width lies within the buffer.
 */
#pragma once
// Little-endian reads and writes of fixed-width fields in byte buffers.

#include <cstddef>
#include <cstdint>

namespace base {

inline uint32_t Get32(const uint8_t* p, size_t offset) {
    // Bytes 01 02 03 04 at offset give 0x04030201.
    return uint32_t(p[offset]) | uint32_t(p[offset + 1]) << 8 | uint32_t(p[offset + 2]) << 16 |
           uint32_t(p[offset + 3]) << 24;
}

inline uint16_t Get16(const uint8_t* p, size_t offset) {
    // Both bytes become int before the shift, so the high byte survives until the result is
    // narrowed to 16 bits.
    return uint16_t(p[offset] | p[offset + 1] << 8);
}

inline void Put32(uint8_t* p, size_t offset, uint32_t value) {
    // The least significant byte goes first, so Get32 reads back the same value.
    p[offset] = uint8_t(value);
    p[offset + 1] = uint8_t(value >> 8);
    p[offset + 2] = uint8_t(value >> 16);
    p[offset + 3] = uint8_t(value >> 24);
}

}  // namespace base
