#pragma once
// The program's view of the simulated 32-bit address space: every buffer handed
// to the driver is mapped first, and the block carries the 32-bit address.

#include <cstddef>
#include <cstdint>

namespace platform {

// Maps size bytes at p; returns the 32-bit address, 0 when no room is left.
uint32_t MapBuffer(void* p, size_t size);
void UnmapBuffer(uint32_t address);
// The bytes behind [address, address + size) when they lie inside one mapping
// (a buffer of the program or a range the driver mapped), else null.
uint8_t* ResolveAddress(uint32_t address, size_t size);

// Maps a buffer for as long as the object lives.
class MappedBuffer {
  public:
    MappedBuffer(void* p, size_t size) : address_(MapBuffer(p, size)) {}
    ~MappedBuffer() {
        if (address_) UnmapBuffer(address_);
    }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;
    uint32_t address() const { return address_; }
    bool ok() const { return address_ != 0; }

  private:
    uint32_t address_;
};

}  // namespace platform
