#pragma once
// Read-back verification: after every programming call, whatever the BIOS
// answered, the ROM is read again and compared with what must now be there and
// with what was there before.

#include <cstdint>
#include <optional>

namespace tarvik {

struct ProgramSnapshot;

// The first offset at which the ROM read back (`now`) is not what programming
// must have left: the new image (`expected`, with its kept areas), except that
// the top keptBootBlock bytes, the boot block the BIOS keeps when asked to,
// must still hold the old ROM's bytes (`old`; without it they must hold the
// image's). Nothing when the ROM is right.
std::optional<uint32_t> FirstReadBackDifference(const uint8_t* now, const uint8_t* expected,
                                                const uint8_t* old, uint32_t size,
                                                uint32_t keptBootBlock);

// What the flash ROM holds after a programming call.
enum class RomReadBack {
    AsProgrammed,  // exactly what was asked
    AsBefore,      // byte for byte the ROM as read before: nothing was programmed
    Changed,       // neither: partly (or wrongly) written
    NotReadBack,   // it could not be read
};

struct ReadBackResult {
    RomReadBack state = RomReadBack::NotReadBack;
    uint32_t firstDifference = 0;  // Changed: the first offset that is not as asked
};

// Judges the ROM read back (`now`, the ROM's size) against the snapshot that
// was programmed and the ROM as read before (oldRom; null when it was not
// read, and then the ROM is never taken for unchanged).
ReadBackResult JudgeReadBack(const uint8_t* now, const ProgramSnapshot& programmed,
                             const uint8_t* oldRom);

// Reads the ROM back on the program's route through the still open driver and
// judges it.
ReadBackResult ReadBackProgrammedRom(const ProgramSnapshot& programmed, const uint8_t* oldRom);

}  // namespace tarvik
