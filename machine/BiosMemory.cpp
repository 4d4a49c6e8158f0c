/*
 * Reads 32-bit values and zero-ended address lists from guest addresses, returning nothing rather
 * than touching memory the address space does not resolve.
 */
#include "machine/BiosMemory.h"

#include "base/AddressSpace.h"
#include "base/LittleEndian.h"

namespace machine {

using base::AddressSpace;
using base::Get16;
using base::Get32;
using base::Put32;

std::optional<uint32_t> ReadMapped32(uint32_t address) {
    const uint8_t* bytes = AddressSpace::instance().resolve(address, 4);
    if (!bytes) return std::nullopt;
    return Get32(bytes, 0);
}

std::optional<std::vector<uint32_t>> ReadAddressList(uint32_t address, size_t maxEntries) {
    std::vector<uint32_t> entries;
    // Up to maxEntries + 1 reads: maxEntries entries and the terminating zero.
    for (size_t i = 0; i <= maxEntries; ++i) {
        // Refuses any entry that would reach past 4 GiB, so address + 4 * i never wraps; e.g. from
        // 0xFFFFFFFC only entry 0 can be read.
        if (uint64_t(address) + 4 * i + 4 > 0x100000000ull) return std::nullopt;
        std::optional<uint32_t> entry = ReadMapped32(address + uint32_t(4 * i));
        if (!entry) return std::nullopt;
        // A zero first entry gives an empty list, not nothing.
        if (*entry == 0) return entries;
        entries.push_back(*entry);
    }
    return std::nullopt;  // no end within maxEntries
}

}  // namespace machine
