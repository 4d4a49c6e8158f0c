#pragma once
// The flash driver: the NT driver ("\\.\flash") and the 9x virtual device
// driver ("\\.\TKVXD.VXD"). Each takes buffered I/O controls whose input and
// output buffers have the same fixed size, decodes the block byte by byte and
// hands the registers to the BIOS. A request that cannot be delivered (wrong
// route, unknown code, wrong sizes) fails with a Windows error number; a
// delivered request that the BIOS refuses comes back with the route's
// failing status.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Notebook.h"

namespace machine {

enum class DriverRoute { Nt, Vxd };

// I/O control codes (device type 0x22, buffered, any access).
inline constexpr uint32_t kIoctlBiosCall = 0x222000;      // NT, 80-byte BiosCallBlock
inline constexpr uint32_t kIoctlPhysicalCopy = 0x222010;  // NT, 80-byte BiosCallBlock
inline constexpr uint32_t kIoctlProgram = 0x222014;       // NT, 80-byte BiosCallBlock
inline constexpr uint32_t kIoctlVxdCall = 0x222400;       // 9x, 32-byte VxdCallBlock
inline constexpr uint32_t kIoctlVxdPhysMap = 0x222404;    // 9x, 12-byte PhysMapBlock
inline constexpr uint32_t kIoctlVxdProgram = 0x222408;    // 9x, 40-byte VxdProgramBlock

inline constexpr uint32_t kBiosCallBlockSize = 80;
inline constexpr uint32_t kVxdCallBlockSize = 32;
inline constexpr uint32_t kPhysMapBlockSize = 12;
inline constexpr uint32_t kVxdProgramBlockSize = 40;

inline constexpr uint32_t kStatusFailed = 0xFFFFFFFF;  // NT reply status
inline constexpr uint32_t kBaseQuery = 0xFFFFFFFF;     // offset 72 of a base query

// Windows error numbers of an undeliverable request.
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorInvalidParameter = 87;

using IoResult = base::DeviceReply;

class FlashDriver : public base::NotebookDriver {
  public:
    // Loads the driver for the machine directory: nothing when the ROM
    // cannot be read (the driver does not start).
    static std::unique_ptr<FlashDriver> Load(const std::string& dir, DriverRoute route);

    DriverRoute route() const { return route_; }

    IoResult control(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out,
                     uint32_t outSize) override;

  private:
    FlashDriver(std::string dir, DriverRoute route) : dir_(std::move(dir)), route_(route) {}

    void biosCall(uint8_t* block);
    void physicalCopy(uint8_t* block);
    void ntProgram(uint8_t* block);
    void vxdCall(uint8_t* block);
    uint32_t vxdPhysMap(uint8_t* block);  // 0 or the error of a failed call
    void vxdProgram(uint8_t* block);

    std::string dir_;
    DriverRoute route_;
};

}  // namespace machine
