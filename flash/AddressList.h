#pragma once
// A zero-ended list of 32-bit addresses handed to the BIOS in ESI or EDI. It is
// encoded little-endian and mapped for as long as the object lives.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "flash/BiosCallBlock.h"
#include "os/AddressSpace.h"

namespace tarvik {

template <size_t Entries>
class AddressList {
  public:
    // The entries before the closing 0.
    explicit AddressList(std::initializer_list<uint32_t> entries) {
        size_t i = 0;
        for (uint32_t e : entries) {
            if (i + 1 >= Entries) break;
            WriteLe32(bytes_.data() + 4 * i++, e);
        }
        mapping_.emplace(bytes_.data(), bytes_.size());
    }
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;

    uint32_t address() const { return mapping_->address(); }
    bool ok() const { return mapping_->ok(); }

  private:
    std::array<uint8_t, 4 * Entries> bytes_{};
    std::optional<platform::MappedBuffer> mapping_;
};

// A 32-bit variable in the program's memory whose address goes into a request.
class MappedWord {
  public:
    explicit MappedWord(uint32_t value) : mapping_(bytes_.data(), bytes_.size()) {
        WriteLe32(bytes_.data(), value);
    }
    uint32_t address() const { return mapping_.address(); }
    bool ok() const { return mapping_.ok(); }

  private:
    std::array<uint8_t, 4> bytes_{};
    platform::MappedBuffer mapping_;
};

}  // namespace tarvik
