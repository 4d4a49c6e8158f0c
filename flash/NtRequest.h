#pragma once
// One 80-byte request of the NT route, sent on the open device handle.

#include <cstdint>

#include "flash/BiosCallBlock.h"

namespace tarvik {

// Sends the block with the I/O control code; a request that cannot be
// delivered shows "DeviceIoControl failed, Error: %d" with the caption.
bool SendNtRequest(uint32_t code, const BiosCallBlock& request, BiosCallBlock& reply,
                   const char* caption);

// The same for the flash requests, which also fail with "Function not
// supported, Status: %d" when the reply says the BIOS refused them.
bool SendNtFlashRequest(uint32_t code, const BiosCallBlock& request, BiosCallBlock& reply,
                        const char* caption);

}  // namespace tarvik
