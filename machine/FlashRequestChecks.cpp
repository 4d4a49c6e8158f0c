/*
 * Pure checks of a flash request against what the call defines and what the driver handed out.
 * Register checks share UpperHalvesClear, range checks share Inside, and the address checks also
 * consult the process-wide AddressSpace and mapped memory.
 */
#include "machine/FlashRequestChecks.h"

#include "base/AddressSpace.h"
#include "machine/BiosMemory.h"
#include "machine/PhysicalMemory.h"

namespace machine {

using base::AddressSpace;

namespace {

// ECX may carry only these two bits, and ProgramRegistersDefined rejects any other bit: 0x03
// passes, 0x04 fails.
constexpr uint32_t kFlagBits = 0x03;  // bit 0: also the boot block; bit 1: load CMOS defaults
constexpr uint32_t kModuleTagBytes = 4;
constexpr size_t kProgramListEntries = 4;

bool UpperHalvesClear(const Registers& in) {
    return (in.eax & 0xFFFF0000u) == 0 && (in.ebx & 0xFFFFFF00u) == 0;
}

// Widening to 64 bits keeps the end from wrapping: address 0xFFFFFFFE with size 4 ends at
// 0x100000002, past any 32-bit range, so it fails instead of wrapping round to 2.
bool Inside(uint32_t address, uint32_t size, uint32_t start, uint32_t length) {
    return address >= start && uint64_t(address) + size <= uint64_t(start) + length;
}

}  // namespace

bool RomInfoRegistersDefined(const Registers& in) {
    return UpperHalvesClear(in) && in.ecx == 0 && in.edx == 0;
}

bool ProgramRegistersDefined(const Registers& in) {
    return UpperHalvesClear(in) && (in.ecx & ~kFlagBits) == 0 && in.edi == 0;
}

bool FSegmentBaseHandedOut(uint32_t base) { return base == PhysicalMemory::kFSegmentWindow; }

bool ProgramAddressListHandedOut(const std::vector<uint32_t>& list, uint32_t imageAddress,
                                 uint32_t workAreaAddress) {
    if (list.size() != kProgramListEntries) return false;
    // list[3] is the address of a variable, not the base itself; an address that cannot be read
    // gives nothing, and the list is refused.
    std::optional<uint32_t> fSegmentBase = ReadMapped32(list[3]);
    return list[0] == imageAddress && list[1] == PhysicalMemory::kRomWindow &&
           list[2] == workAreaAddress && fSegmentBase && FSegmentBaseHandedOut(*fSegmentBase);
}

bool ModuleInsideImageOrRomCopy(uint32_t moduleAddress, uint32_t imageAddress, uint32_t romSize) {
    if (Inside(moduleAddress, kModuleTagBytes, imageAddress, romSize)) return true;
    std::optional<AddressSpace::Extent> mapping = AddressSpace::instance().mappingAt(moduleAddress);
    return mapping && mapping->size == romSize &&
           Inside(moduleAddress, kModuleTagBytes, mapping->start, romSize);
}

bool TargetsDriverWindow(uint32_t destination, uint32_t length) {
    // The driver's windows lie at and above the top of the program's mappings.
    return destination >= AddressSpace::kProgramLimit ||
           uint64_t(destination) + length > AddressSpace::kProgramLimit;
}

}  // namespace machine
