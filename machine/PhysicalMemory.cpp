/*
 * Keeps one shared copy of the current ROM and maps it into two address-space windows, the whole
 * ROM and its last 64 KiB as the F segment. A mutex guards both the copy and the mapping.
 */
#include "machine/PhysicalMemory.h"

#include "base/AddressSpace.h"
#include "machine/RomFile.h"

namespace machine {

using base::AddressSpace;

PhysicalMemory& PhysicalMemory::instance() {
    static PhysicalMemory memory;
    return memory;
}

void PhysicalMemory::show(const std::vector<uint8_t>& rom) {
    if (!IsValidRomSize(rom.size())) return;
    auto copy = std::make_shared<std::vector<uint8_t>>(rom);
    std::lock_guard<std::mutex> lock(mutex_);
    AddressSpace& space = AddressSpace::instance();
    space.unmap(kRomWindow);
    space.mapWindow(kRomWindow, copy, 0, copy->size());
    // The F segment is the ROM's tail: for a 0x20000-byte ROM the window starts at ROM offset
    // 0x10000.
    space.mapWindow(kFSegmentWindow, copy, copy->size() - kFSegmentSize, kFSegmentSize);
    rom_ = std::move(copy);
}

uint32_t PhysicalMemory::romSize() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rom_ ? uint32_t(rom_->size()) : 0;
}

std::optional<uint32_t> PhysicalMemory::windowAddress(uint32_t physical, uint32_t length) const {
    // The end is computed in 64 bits so that a range reaching 4 GiB does not wrap. With a
    // 0x40000-byte ROM, physical 0xFFFC0010 maps to 0xA0000010.
    uint64_t end = uint64_t(physical) + length;
    if (physical >= kFSegmentPhysical && end <= kFSegmentPhysical + kFSegmentSize) {
        return kFSegmentWindow + (physical - kFSegmentPhysical);
    }
    uint32_t size = romSize();
    if (size == 0) return std::nullopt;
    uint32_t base = RomPhysicalAddress(size);
    if (physical >= base && end <= 0x100000000ull) return kRomWindow + (physical - base);
    return std::nullopt;
}

void PhysicalMemory::hide() {
    std::lock_guard<std::mutex> lock(mutex_);
    AddressSpace& space = AddressSpace::instance();
    space.unmap(kRomWindow);
    space.unmap(kFSegmentWindow);
    rom_.reset();
}

void ResetPhysicalMemory() { PhysicalMemory::instance().hide(); }

}  // namespace machine
