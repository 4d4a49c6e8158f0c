#pragma once
// How the keep and verify options become areaMask: the one rule that the start
// and the Advanced page both follow.

#include <cstdint>

#include "core/UpdateOptions.h"

namespace tarvik {

// The areaMask the Advanced page's initialisation leaves, starting from 0:
// 1. No keep option on: no keep bit. Otherwise each keep option sets its bit;
//    keepPasswordData only when areasFound holds a password area (0x04 or
//    0x08); skipAllData sets all four keep bits, 0x004 included.
// 2. All four verify options on, or else each one that is on, sets its bit.
// 3. loadCmosDefault sets 0x100.
// 4. 0x080 stays clear.
// The default options give 0x238.
// True when areasFound holds a password area (0x04 or 0x08).
bool HasPasswordArea(uint32_t areasFound);
// No keep option is on: "Force To Update All BIOS".
bool KeepsNothing(const UpdateOptions& options);
// All four verify options are on: "Verify All".
bool VerifiesAll(const UpdateOptions& options);

uint32_t DeriveAreaMask(const UpdateOptions& options, uint32_t areasFound);

// What the page's activation does to a mask: without a password area in
// areasFound, 0x004 is cleared.
uint32_t ApplyPasswordAreaRule(uint32_t areaMask, uint32_t areasFound);

}  // namespace tarvik
