#pragma once
// What the BIOS's flash interface checks before it acts, as firmware does:
// registers the call does not define are 0, the addresses handed in are the
// ones handed out, the programming module lies inside what it may run from,
// and the driver never copies into its own windows.

#include <cstdint>
#include <vector>

#include "machine/Registers.h"

namespace machine {

// The ROM information request (0x9616, BL 0): EAX above AX, EBX above BL,
// ECX and EDX are 0.
bool RomInfoRegistersDefined(const Registers& in);

// The programming request (0x9616, BL 1): EAX above AX and EBX above BL are
// 0, ECX holds flag bits 0 and 1 only, EDI is 0.
bool ProgramRegistersDefined(const Registers& in);

// The NT ROM information request carries the F-segment base the driver
// handed out in its base query.
bool FSegmentBaseHandedOut(uint32_t base);

// The programming AddressList: the new image, the ROM as the driver mapped
// it, the work area of the request and a variable holding the F-segment base
// handed out, and nothing more.
bool ProgramAddressListHandedOut(const std::vector<uint32_t>& list, uint32_t imageAddress,
                                 uint32_t workAreaAddress);

// The programming module lies, with its 4-byte tag, inside the new image of
// romSize bytes at imageAddress, or inside a copy of the ROM handed over
// (a mapping of exactly romSize bytes).
bool ModuleInsideImageOrRomCopy(uint32_t moduleAddress, uint32_t imageAddress, uint32_t romSize);

// A physical copy to [destination, destination + length) would write into a
// window of the driver (the F segment or the ROM as mapped).
bool TargetsDriverWindow(uint32_t destination, uint32_t length);

}  // namespace machine
