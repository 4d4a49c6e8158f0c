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
