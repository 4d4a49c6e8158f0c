#pragma once
// Fast skipping over 16-byte steps that carry none of a few tags.

#include <cstdint>

namespace tarvik {

inline constexpr uint64_t kTagStep = 16;
inline constexpr uint64_t kTagBlock = 128;  // eight steps

// From offset from (a multiple of 16), skips whole 128-byte blocks below end in
// which no step's first four bytes equal one of the four tag words. Returns the
// first block that may hold one, or the offset where fewer than 128 bytes remain
// before end; the caller tests the steps from there one by one.
uint64_t SkipUntaggedBlocks(const uint8_t* data, uint64_t from, uint64_t end,
                            const uint32_t (&tags)[4]);

}  // namespace tarvik
