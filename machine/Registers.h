/*
 * Holds six 32-bit registers and reads or writes their low byte, second byte or low word, leaving
 * every other bit as it was, so a BIOS call can set AH without touching AL or the upper half.
 */
#pragma once
// The register set of one BIOS call, with the byte and word views the BIOS
// interface uses (AL/AH, BL/BH, CX, ...).

#include <cstdint>

namespace machine {

struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;

    static uint8_t Low(uint32_t r) { return uint8_t(r); }
    static uint8_t High(uint32_t r) { return uint8_t(r >> 8); }
    static void SetLow(uint32_t& r, uint8_t v) { r = (r & ~0xFFu) | v; }
    // Clears bits 8 to 15 before or-ing the value in: eax 0x12345678 set with 0xAB becomes
    // 0x1234AB78.
    static void SetHigh(uint32_t& r, uint8_t v) { r = (r & ~0xFF00u) | uint32_t(v) << 8; }
    // Replaces the low word only; bits 16 to 31 stay.
    static void SetWord(uint32_t& r, uint16_t v) { r = (r & ~0xFFFFu) | v; }

    // Getters truncate: eax 0x12345678 reads as ax 0x5678, al 0x78 and ah 0x56.
    uint16_t ax() const { return uint16_t(eax); }
    uint8_t al() const { return Low(eax); }
    uint8_t ah() const { return High(eax); }
    uint8_t bl() const { return Low(ebx); }
    uint8_t bh() const { return High(ebx); }
    uint8_t cl() const { return Low(ecx); }
    uint8_t ch() const { return High(ecx); }
    uint16_t cx() const { return uint16_t(ecx); }
    uint8_t dl() const { return Low(edx); }
    uint8_t dh() const { return High(edx); }
    uint16_t si() const { return uint16_t(esi); }
    uint16_t di() const { return uint16_t(edi); }

    void setAl(uint8_t v) { SetLow(eax, v); }
    void setAh(uint8_t v) { SetHigh(eax, v); }
    void setBh(uint8_t v) { SetHigh(ebx, v); }
    void setBx(uint16_t v) { SetWord(ebx, v); }
    void setCl(uint8_t v) { SetLow(ecx, v); }
    void setCh(uint8_t v) { SetHigh(ecx, v); }
    void setCx(uint16_t v) { SetWord(ecx, v); }
    void setDl(uint8_t v) { SetLow(edx, v); }
    void setDh(uint8_t v) { SetHigh(edx, v); }
    void setSi(uint16_t v) { SetWord(esi, v); }
    void setDi(uint16_t v) { SetWord(edi, v); }
};

}  // namespace machine
