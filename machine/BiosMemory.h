#pragma once
// How the BIOS reaches memory named by addresses in its registers: always
// through the address space, with bounds checks.

#include <cstdint>
#include <optional>
#include <vector>

namespace machine {

// The entries of an AddressList (32-bit addresses ended by 0) at address, at
// most maxEntries of them; nothing when the list or its end is not mapped.
std::optional<std::vector<uint32_t>> ReadAddressList(uint32_t address, size_t maxEntries = 16);

// The 32-bit value at address, when mapped.
std::optional<uint32_t> ReadMapped32(uint32_t address);

}  // namespace machine
