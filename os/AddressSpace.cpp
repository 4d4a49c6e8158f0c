#include "os/AddressSpace.h"

#include "base/AddressSpace.h"

namespace platform {

uint32_t MapBuffer(void* p, size_t size) {
    return base::AddressSpace::instance().map(static_cast<uint8_t*>(p), size);
}

void UnmapBuffer(uint32_t address) {
    // Only the program's own mappings can be released from this side.
    if (address < base::AddressSpace::kProgramLimit) {
        base::AddressSpace::instance().unmap(address);
    }
}

uint8_t* ResolveAddress(uint32_t address, size_t size) {
    return base::AddressSpace::instance().resolve(address, size);
}

}  // namespace platform
