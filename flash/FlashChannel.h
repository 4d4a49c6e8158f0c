#pragma once
// The channel to the flash driver: the OS class that decides the route (see
// flash/FlashRoute.h), the device handle, BIOS register calls and the three
// flash operations, each sent on the program's route.

#include <cstdint>

#include "core/BiosImageInfo.h"
#include "flash/BiosCallBlock.h"

namespace tarvik {

// The running Windows as 0 to 4; classes 3 and 4 take the NT route.
int GetOsClass();
bool IsNtRoute(int osClass);

// I/O control codes of the two drivers.
inline constexpr uint32_t kIoctlNtBiosCall = 0x222000;
inline constexpr uint32_t kIoctlNtReadRom = 0x222010;
inline constexpr uint32_t kIoctlNtProgram = 0x222014;
inline constexpr uint32_t kIoctlVxdBiosCall = 0x222400;
inline constexpr uint32_t kIoctlVxdMapPhysical = 0x222404;
inline constexpr uint32_t kIoctlVxdProgram = 0x222408;

// Function of the BIOS flash interface and its two sub-functions.
inline constexpr uint32_t kFlashFunction = 0x9616;
inline constexpr uint32_t kFlashReport = 0;
inline constexpr uint32_t kFlashProgram = 1;

// Opens the route's driver into process.flashDeviceHandle.
bool OpenFlashDriver();
bool CloseFlashDriver();

// Sends one BIOS register call. True when it reached the BIOS; the BIOS's
// verdict is then reply.status(). The caption names the call in the failure report.
bool CallBios(BiosCallBlock request, BiosCallBlock& reply, const char* caption);

// Fills the ROM fields of the ROM's record.
bool GetROMInfo(BiosImageInfo& rom);
// Copies length bytes of the flash ROM at physAddr into dest; sets romImage.romMappedAddress.
bool GetROMData(uint32_t physAddr, uint32_t length, uint8_t* dest);
// Has the BIOS program newImage into the flash ROM.
bool ProgramFlashROM();

// The flag word of a programming request for an area mask.
uint32_t ProgramFlagWord(uint32_t areaMask);

// What the programming step reads of the process records, copied before the
// step starts so that the thread running it owns its input.
struct ProgramSnapshot {
    BiosImageInfo newImage;
    BiosImageInfo romImage;
    uint32_t areaMask = 0;
};
ProgramSnapshot TakeProgramSnapshot();
// Has the BIOS program the snapshot's new image into the flash ROM.
bool ProgramFlashROM(const ProgramSnapshot& snapshot);

}  // namespace tarvik
