#pragma once
// The notebook's BIOS behind the flash driver: register calls of the flash
// interface (0x9616) and of the service groups 0x9602, 0x9610, 0x9611 and
// 0x9612. AH = 0 is success; a call the BIOS does not offer, refuses as a
// whole, or whose addresses do not resolve comes back Refused (the driver
// turns that into its failing status).

#include <cstdint>
#include <optional>
#include <string>

#include "machine/MachineConfig.h"
#include "machine/Registers.h"

namespace machine {

enum class BiosStatus { Done, Refused };

struct BiosReply {
    BiosStatus status = BiosStatus::Refused;
    Registers regs;
};

// Status bytes in AH.
inline constexpr uint8_t kBiosOk = 0x00;
inline constexpr uint8_t kBiosRejected = 0x01;     // password refused, none set, bad value
inline constexpr uint8_t kBiosUnsupported = 0x86;  // function not offered

inline constexpr uint32_t kWorkAreaSize = 68;
inline constexpr uint32_t kFlashRomTypeSize = 27;

// Programming (0x9616 sub-function 1) with what the driver took from its block.
struct ProgramRequest {
    Registers regs;                // EAX 0x9616, BL 1, ECX flags, ESI AddressList
    uint32_t moduleAddress = 0;    // the "A!FR" programming module
    uint32_t workAreaAddress = 0;  // the work area handed out by sub-function 0
    // The new image and its length (which must be the ROM size). Without
    // them (the 9x block carries neither) the image is the AddressList's
    // first entry and its length the ROM size.
    std::optional<uint32_t> imageAddress;
    std::optional<uint32_t> length;
};

class Bios {
  public:
    explicit Bios(std::string dir);

    // Any register call except programming.
    BiosReply call(const Registers& in);
    // Programming the flash ROM; rom.bin changes only on success.
    BiosReply program(const ProgramRequest& request);

  private:
    BiosReply flashInfo(const Registers& in);
    BiosReply serviceCall(const Registers& in);

    std::string dir_;
    MachineConfig config_;
};

// The 68-byte work area the BIOS hands out for a ROM of romSize bytes on the
// machine with the given nonce.
void FillWorkArea(uint8_t* area, uint32_t nonce, uint32_t romSize);

}  // namespace machine
