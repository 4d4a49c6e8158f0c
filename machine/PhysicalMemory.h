#pragma once
// Physical memory as the driver sees it: the flash ROM at the top of the
// 32-bit physical space, and its top 64 KiB again below 1 MiB as the BIOS F
// segment (physical 0xF0000). Both are reachable through fixed windows of
// the address space, which show the ROM as last loaded or programmed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace machine {

class PhysicalMemory {
  public:
    static constexpr uint32_t kFSegmentPhysical = 0xF0000;
    static constexpr uint32_t kFSegmentSize = 0x10000;
    // Window addresses of the F segment and of the ROM's first byte.
    static constexpr uint32_t kFSegmentWindow = 0x800F0000;
    static constexpr uint32_t kRomWindow = 0xA0000000;

    static PhysicalMemory& instance();

    // Shows rom (a valid ROM) in the windows.
    void show(const std::vector<uint8_t>& rom);
    // Removes both windows and forgets the ROM.
    void hide();

    uint32_t romSize() const;
    // The window address of [physical, physical + length) when the range lies
    // inside the F segment or inside the ROM; nothing otherwise.
    std::optional<uint32_t> windowAddress(uint32_t physical, uint32_t length) const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<std::vector<uint8_t>> rom_;
};

// Hides the ROM from the physical windows (process reset).
void ResetPhysicalMemory();

}  // namespace machine
