#pragma once
// rom.bin: the flash ROM byte for byte. Its size is the ROM size, a whole
// number of 64 KiB segments (1 to 255, as the BIOS reports it in one byte).
// Writes go through a temporary file renamed over rom.bin, so a crash leaves
// the old or the new ROM.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

inline constexpr uint32_t kSegmentSize = 0x10000;
inline constexpr uint32_t kMaxRomSegments = 255;

bool IsValidRomSize(uint64_t size);

// The ROM of the machine directory; nothing when the file is missing,
// unreadable or of a size that is no valid ROM size.
std::optional<std::vector<uint8_t>> ReadRomFile(const std::string& dir);
// Replaces rom.bin; false (rom.bin unchanged) for an invalid size or a failed write.
bool WriteRomFile(const std::string& dir, const std::vector<uint8_t>& rom);

// The physical address of the ROM's first byte: the ROM ends at 4 GiB.
inline uint32_t RomPhysicalAddress(uint32_t romSize) { return uint32_t(0x100000000ull - romSize); }

}  // namespace machine
