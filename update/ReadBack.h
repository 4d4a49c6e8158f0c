#pragma once
// Read-back verification: after the BIOS reports success, the ROM is read
// again and compared with what must now be there.

#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

class GeneralPage;
struct ProgramSnapshot;

// The first offset at which the ROM read back (`now`) is not what programming
// must have left: the new image (`expected`, with its kept areas), except that
// with the boot block kept the top of the ROM, up to its last 64 KiB segment,
// may hold the old ROM's bytes (`old`). Nothing when the ROM is right.
std::optional<uint32_t> FirstReadBackDifference(const uint8_t* now, const uint8_t* expected,
                                                const uint8_t* old, uint32_t size,
                                                bool bootBlockKept);

// Reads the ROM back on the program's route through the still open driver and
// compares it with the new image that `programmed` handed to the BIOS, under
// its area mask; oldRom is the ROM as read before programming (null when it
// was not read). On a difference, or when the ROM cannot be read back, shows a
// box on the page naming the offset and the backup (an empty path: none was
// written) and returns false; finding then says in a few words what was wrong.
bool VerifyProgrammedRom(GeneralPage& page, const ProgramSnapshot& programmed,
                         const uint8_t* oldRom, const std::string& backupPath,
                         std::string& finding);

}  // namespace tarvik
