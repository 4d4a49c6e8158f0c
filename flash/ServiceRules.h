#pragma once
// The result rules of the BIOS service members.

#include <cstdint>

#include "flash/BiosCallBlock.h"

namespace tarvik {

// A member's request: EAX, EBX, bytes 40 and 41 zero.
BiosCallBlock ServiceRequest(uint32_t eax, uint32_t ebx);

// True when the call reached the BIOS and the BIOS carried it out.
bool CallCarriedOut(const char* name, const BiosCallBlock& request, BiosCallBlock& reply);
// AH goes to first before anything else; then as CallCarriedOut.
bool CallWithStatusFirst(const char* name, const BiosCallBlock& request, BiosCallBlock& reply,
                         uint8_t& first);
// AH goes to status; true exactly when AH is 0.
bool CallWithStatus(const char* name, const BiosCallBlock& request, uint8_t& status);
// As CallCarriedOut, then AH goes to status and must be 0.
bool CallCarriedOutWithStatus(const char* name, const BiosCallBlock& request, uint8_t& status);
// True whenever the call reached the BIOS, whatever it answered.
bool CallReachedBios(const char* name, const BiosCallBlock& request);

// A member of one call as a row of the member table (flash/BiosServices.cpp):
// what it sends besides EAX and EBX, its result rule and the byte it returns.
enum class MemberInput : uint8_t {
    None,
    ValueInBh,   // the value in BH, the row's EBX giving BL
    ValueInEcx,  // the value's low byte in ECX
};
enum class MemberRule : uint8_t {
    CarriedOut,            // CallCarriedOut, then the output byte is read
    StatusFirst,           // CallWithStatusFirst: AH is the output
    Status,                // CallWithStatus: AH is the output
    CarriedOutWithStatus,  // CallCarriedOutWithStatus: AH is the output
};
enum class MemberOutput : uint8_t { None, Al, Bh, Cl };

struct ServiceMember {
    const char* name;  // the member, the caption of its failure report
    uint32_t eax;      // function group
    uint32_t ebx;      // sub-function (BL, and BH where it is fixed)
    MemberInput input;
    MemberRule rule;
    MemberOutput output = MemberOutput::None;  // the byte read after CallCarriedOut
};

// Sends the row's request carrying value and applies its rule; out receives
// what the rule writes (the output byte, or AH under the status rules).
bool CallMember(const ServiceMember& member, int value, uint8_t& out);

// Register bytes and words of a reply.
inline uint8_t Al(const BiosCallBlock& b) { return LowByte(b.reg(Reg::Eax)); }
inline uint8_t Ah(const BiosCallBlock& b) { return HighByte(b.reg(Reg::Eax)); }
inline uint8_t Bh(const BiosCallBlock& b) { return HighByte(b.reg(Reg::Ebx)); }
inline uint16_t Bx(const BiosCallBlock& b) { return LowWord(b.reg(Reg::Ebx)); }
inline uint8_t Cl(const BiosCallBlock& b) { return LowByte(b.reg(Reg::Ecx)); }
inline uint8_t Ch(const BiosCallBlock& b) { return HighByte(b.reg(Reg::Ecx)); }
inline uint16_t Cx(const BiosCallBlock& b) { return LowWord(b.reg(Reg::Ecx)); }
inline uint8_t Dl(const BiosCallBlock& b) { return LowByte(b.reg(Reg::Edx)); }
inline uint8_t Dh(const BiosCallBlock& b) { return HighByte(b.reg(Reg::Edx)); }
inline uint16_t Si(const BiosCallBlock& b) { return LowWord(b.reg(Reg::Esi)); }
inline uint16_t Di(const BiosCallBlock& b) { return LowWord(b.reg(Reg::Edi)); }

}  // namespace tarvik
