#pragma once
// backup/last-write.txt: the notebook's model ID as known before the program
// last asked the BIOS to write the flash ROM, and whether that write ended
// with a whole ROM (the new BIOS or the old one, read back). A write that the
// record does not know to have ended so (the program was ended during it, or
// the ROM was read back partly written) may have left a torn ROM, which can
// neither identify itself nor be trusted to hold its own programming module.

#include <optional>
#include <string>

namespace tarvik {

struct FlashWriteRecord {
    bool ended = false;   // the write ended and the ROM read back whole
    std::string modelId;  // empty: not known
};

// The record in the backup folder; nothing when none can be read.
std::optional<FlashWriteRecord> ReadFlashWriteRecord();

// Replaces the record (making the backup folder when missing); false when it
// could not be written.
bool WriteFlashWriteRecord(const FlashWriteRecord& record);

}  // namespace tarvik
