#pragma once
// Programming rom.bin as flash is programmed: block by block in place, each
// block erased (all 0xFF) and then written, the boot block last, over the
// programming time, with the marker of the write in progress. An interruption
// leaves a ROM that is part new, part erased, part old.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/FlashWriteMarker.h"
#include "machine/MachineConfig.h"

namespace machine {

// The blocks of a ROM in the order they are written: the 64 KiB segments
// below the boot block (the one reaching into it cut short), then the boot
// block (the top bootBlockSize bytes), unless it is kept.
std::vector<FlashBlock> PlanFlashBlocks(uint32_t romSize, uint32_t bootBlockSize,
                                        bool bootBlockToo);

// Writes `programmed` over the ROM `old` (both the ROM's size). The fault
// power_loss ends the process half way, power_loss_block at the block it
// names, once that block is erased; program_stale leaves the first segment
// whose bytes change as it was. False when rom.bin could not be written or
// the write reached program_error_block (the marker then stays).
bool WriteFlashInBlocks(const std::string& dir, const MachineConfig& config,
                        const std::vector<uint8_t>& programmed, const std::vector<uint8_t>& old,
                        bool bootBlockToo);

}  // namespace machine
