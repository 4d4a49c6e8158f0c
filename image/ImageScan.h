#pragma once
// Identification of a BIOS image: F segment, data areas, version, serial number,
// model ID, release date, and its 16-bit checksum.

#include "core/BiosImageInfo.h"

namespace tarvik {

inline constexpr uint32_t kSegmentSize = 0x10000;
// The BIOS reports the ROM size as a count of segments in one byte.
inline constexpr uint32_t kMaxRomSegments = 255;

// Fills fSegment, the data areas (adding to the areasFound bits of
// process.statusWord) and the identification fields of a record whose data and
// length are set. Every read stays inside the image.
void ScanBiosImage(BiosImageInfo& image);

// True when offset 8 of a segment, a last partial one included, carries "A!F0".
bool HasFSegmentTag(const BiosImageInfo& image);

// Sets checksum to the sum of the image's bytes modulo 65536.
void ComputeImageChecksum(BiosImageInfo& image);

}  // namespace tarvik
