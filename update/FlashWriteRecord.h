#pragma once
// backup/last-write.txt: the one record of the program's last write of the
// flash ROM, written whole and flushed before the BIOS is asked to write. It
// holds the notebook's model ID as known before the write, whether the write
// ended with a whole ROM (the new BIOS or the old one, read back), the last
// good ROM (its backup file and that file's SHA-256) and the keep bits asked.
// A write that the record does not know to have ended so (the program was ended
// during it, or the ROM was read back partly written) may have left a torn ROM,
// which can neither identify itself nor be trusted to hold its own programming
// module or its own data areas.

#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

struct FlashWriteRecord {
    bool ended = false;        // the write ended and the ROM read back whole
    std::string modelId;       // empty: not known
    std::string backup;        // file name in the backup folder of the last good ROM; empty: none
    std::string backupSha256;  // that file's SHA-256 in lower-case hexadecimal
    uint32_t keptAreas = 0;    // the areaMask keep bits the write was asked to keep
};

// The record in the backup folder; nothing when none can be read.
std::optional<FlashWriteRecord> ReadFlashWriteRecord();

// Replaces the record (making the backup folder when missing), flushed to
// disk; false when it could not be written whole.
bool WriteFlashWriteRecord(const FlashWriteRecord& record);

// The record's path, for messages.
std::string FlashWriteRecordPath();

// Whether a backup file name may be taken from the record: printable, no path,
// at most 100 characters.
bool IsBackupFileName(const std::string& name);

}  // namespace tarvik
