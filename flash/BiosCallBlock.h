#pragma once
// The request blocks exchanged with the flash driver, kept as byte arrays and
// read and written field by field in little-endian order.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

uint32_t ReadLe32(const uint8_t* p);
void WriteLe32(uint8_t* p, uint32_t value);

// A fixed-size block. Accessors outside the block read 0 and write nothing.
template <size_t N>
class RequestBlock {
  public:
    static constexpr size_t kSize = N;

    uint32_t get32(size_t offset) const {
        return offset + 4 <= N ? ReadLe32(bytes_.data() + offset) : 0;
    }
    void set32(size_t offset, uint32_t value) {
        if (offset + 4 <= N) WriteLe32(bytes_.data() + offset, value);
    }
    uint8_t get8(size_t offset) const { return offset < N ? bytes_[offset] : 0; }
    void set8(size_t offset, uint8_t value) {
        if (offset < N) bytes_[offset] = value;
    }

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

  private:
    std::array<uint8_t, N> bytes_{};
};

// The six registers a BIOS call takes and returns, in block order.
enum class Reg { Eax, Ebx, Ecx, Edx, Esi, Edi };
inline constexpr size_t kRegisterCount = 6;

// One BIOS register call, as request and as reply (80 bytes).
namespace bios_call {
inline constexpr size_t kStatus = 0;
inline constexpr size_t kEax = 4;
inline constexpr size_t kEbx = 8;
inline constexpr size_t kEcx = 12;
inline constexpr size_t kEdx = 16;
inline constexpr size_t kEsi = 20;
inline constexpr size_t kEdi = 24;
inline constexpr size_t kByte40 = 40;
inline constexpr size_t kByte41 = 41;
inline constexpr size_t kPhysAddress = 44;
inline constexpr size_t kImageAddress = 48;
inline constexpr size_t kDestAddress = 56;
inline constexpr size_t kLength = 60;
inline constexpr size_t kModuleAddress = 64;
inline constexpr size_t kWorkAreaAddress = 68;
inline constexpr size_t kFSegmentBase = 72;
inline constexpr size_t kRomFlags = 76;
inline constexpr uint32_t kRefused = 0xFFFFFFFFu;
}  // namespace bios_call

class BiosCallBlock : public RequestBlock<80> {
  public:
    uint32_t reg(Reg r) const { return get32(bios_call::kEax + 4 * static_cast<size_t>(r)); }
    void setReg(Reg r, uint32_t value) {
        set32(bios_call::kEax + 4 * static_cast<size_t>(r), value);
    }
    uint32_t status() const { return get32(bios_call::kStatus); }
    bool refused() const { return status() == bios_call::kRefused; }
};

// The register block of the 9x route (32 bytes); input and output.
namespace vxd_call {
inline constexpr size_t kEax = 0;
inline constexpr size_t kStatus = 28;
}  // namespace vxd_call

class VxdCallBlock : public RequestBlock<32> {
  public:
    uint32_t reg(Reg r) const { return get32(vxd_call::kEax + 4 * static_cast<size_t>(r)); }
    void setReg(Reg r, uint32_t value) {
        set32(vxd_call::kEax + 4 * static_cast<size_t>(r), value);
    }
    uint32_t status() const { return get32(vxd_call::kStatus); }
};

// The programming block of the 9x route (40 bytes): a register block, then the
// module and work area addresses.
namespace vxd_program {
inline constexpr size_t kEax = 0;
inline constexpr size_t kStatus = 28;
inline constexpr size_t kModuleAddress = 32;
inline constexpr size_t kWorkAreaAddress = 36;
}  // namespace vxd_program

class VxdProgramBlock : public RequestBlock<40> {
  public:
    uint32_t reg(Reg r) const { return get32(vxd_program::kEax + 4 * static_cast<size_t>(r)); }
    void setReg(Reg r, uint32_t value) {
        set32(vxd_program::kEax + 4 * static_cast<size_t>(r), value);
    }
    uint32_t status() const { return get32(vxd_program::kStatus); }
};

// A physical range the 9x driver maps for the program (12 bytes).
namespace phys_map {
inline constexpr size_t kPhysAddress = 0;
inline constexpr size_t kLength = 4;
inline constexpr size_t kLinearAddress = 8;
}  // namespace phys_map

using PhysMapBlock = RequestBlock<12>;

// Byte views of a register value.
inline uint8_t LowByte(uint32_t value) { return static_cast<uint8_t>(value & 0xFF); }
inline uint8_t HighByte(uint32_t value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
inline uint16_t LowWord(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
// A register whose BH and BL are given.
inline uint32_t HighLow(uint32_t high, uint32_t low) { return ((high & 0xFF) << 8) | (low & 0xFF); }

}  // namespace tarvik
