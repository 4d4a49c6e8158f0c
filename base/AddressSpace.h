#pragma once
// The simulated 32-bit address space shared by the program and the driver.
// The program maps the buffers it hands over; the driver maps windows onto
// physical memory. Every access from the driver side is resolved here with a
// bounds check: a range that is not wholly inside one mapping resolves to null.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

class AddressSpace {
  public:
    // Program mappings are placed in [kProgramBase, kProgramLimit); windows of
    // the driver at fixed addresses at or above kProgramLimit.
    static constexpr uint32_t kProgramBase = 0x00010000;
    static constexpr uint32_t kProgramLimit = 0x80000000;
    // Unmapped bytes left between two program mappings, and their alignment.
    static constexpr uint32_t kGuardGap = 0x1000;
    static constexpr uint32_t kAlignment = 0x1000;

    // The process-wide space.
    static AddressSpace& instance();

    // Maps size bytes at p; returns the address, 0 when there is no room.
    uint32_t map(uint8_t* p, size_t size);
    // Maps size bytes of owner's storage, from offset on, at a fixed address
    // (replacing a window already there). False when the range does not fit.
    bool mapWindow(uint32_t address, std::shared_ptr<std::vector<uint8_t>> owner, size_t offset,
                   size_t size);
    // Removes the mapping that starts at address; false when there is none.
    bool unmap(uint32_t address);

    // The bytes of [address, address + size) when they lie inside one mapping.
    uint8_t* resolve(uint32_t address, size_t size) const;
    // The bytes from address to the end of its mapping, at most maxSize of them;
    // available receives their number. Null when address is not mapped.
    uint8_t* resolveUpTo(uint32_t address, size_t maxSize, size_t& available) const;

    // Number of mappings, for tests.
    size_t mappingCount() const;

  private:
    struct Mapping {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        std::shared_ptr<std::vector<uint8_t>> owner;  // windows keep their storage alive
    };
    // The mapping holding address, or end().
    std::map<uint32_t, Mapping>::const_iterator find(uint32_t address) const;

    mutable std::mutex mutex_;
    std::map<uint32_t, Mapping> mappings_;  // by start address
};

}  // namespace base
