#pragma once
// The marker of a flash write in progress: state/flash-write names the block
// being erased or written. It is put in place before a block is touched and
// removed when the last block is done, so a marker found later is a write that
// never finished.

#include <cstdint>
#include <optional>
#include <string>

namespace machine {

// One block of the flash ROM as the BIOS erases and writes it.
struct FlashBlock {
    uint32_t index = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    bool bootBlock = false;
};

std::string FlashWriteMarkerPath(const std::string& dir);

// Records the block about to be erased and written; false when it cannot be.
bool WriteFlashWriteMarker(const std::string& dir, const FlashBlock& block);
// The block of an unfinished write; nothing when no write is in progress (an
// unreadable marker counts as a write in the main blocks at offset 0).
std::optional<FlashBlock> ReadFlashWriteMarker(const std::string& dir);
// Ends the write; true when no marker remains.
bool ClearFlashWriteMarker(const std::string& dir);

}  // namespace machine
