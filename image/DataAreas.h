#pragma once
// The tagged data areas of an image: the "A!MI" area table with its DMI and BU
// code entries, the program module "A!FR", the SMBIOS anchor "_SM_" and the
// password areas "A!PS" and "A!SC"; and their carry-over from the ROM.

#include "core/BiosImageInfo.h"

namespace tarvik {

// The data-area step of ScanBiosImage, on a record whose data, length and
// fSegment are set (its areas and flashModule already cleared). Sets the found
// areas' bits in process.statusWord. An area or table that would reach past the
// end of the image counts as absent.
void ScanDataAreas(BiosImageInfo& image);

// Copies the ROM's DMI, password, SC and BU code areas over the same areas of the
// new image, each when its areaMask option and areasFound bit are set, both
// records have it, the sizes match and the first four bytes agree as text.
// Returns the areaMask keep bits of the areas copied.
uint32_t KeepDataAreas(BiosImageInfo& newImage, const BiosImageInfo& romImage);

}  // namespace tarvik
