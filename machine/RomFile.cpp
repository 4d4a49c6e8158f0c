/*
 * Checks ROM sizes and reads or writes rom.bin, refusing any size that is not 1 to 255 whole 64
 * KiB segments.
 */
#include "machine/RomFile.h"

#include "base/Files.h"
#include "machine/MachineDirectory.h"

namespace machine {

bool IsValidRomSize(uint64_t size) {
    // For example 0x20000 passes as two segments, while 0, 0x10001 and 256 segments fail.
    return size > 0 && size % kSegmentSize == 0 && size / kSegmentSize <= kMaxRomSegments;
}

std::optional<std::vector<uint8_t>> ReadRomFile(const std::string& dir) {
    std::vector<uint8_t> rom;
    // One byte more than the largest ROM tells an over-long file apart.
    if (!base::ReadFilePrefix(RomPath(dir), size_t(kMaxRomSegments) * kSegmentSize + 1, rom)) {
        return std::nullopt;
    }
    if (!IsValidRomSize(rom.size())) return std::nullopt;
    return rom;
}

bool WriteRomFile(const std::string& dir, const std::vector<uint8_t>& rom) {
    if (!IsValidRomSize(rom.size())) return false;
    return base::WriteFileAtomically(RomPath(dir), rom.data(), rom.size());
}

}  // namespace machine
