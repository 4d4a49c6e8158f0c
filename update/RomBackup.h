#pragma once
// The backup of the ROM a programming run replaces: the ROM as read, kept in
// backup/ of the current directory under a name made of its model ID, release
// date and checksum. A backup is written once and never replaces a different
// file of the same name.

#include <cstdint>
#include <string>

#include "core/BiosImageInfo.h"

namespace tarvik {

struct RomBackupResult {
    bool written = false;  // the file at path holds the ROM's bytes
    std::string path;      // when written
    std::string failure;   // when not: why, in a few words
};

// The backup folder: "backup" in the current directory.
std::string BackupDirectory();

// The file name of a backup of the ROM: "QN-031501-7a00.bin" for model QN,
// release date 03/15/01 and checksum 0x7a00; attempt n > 1 adds "-n" before
// the extension. Characters other than letters and digits are left out, and
// the date is cut to eight.
std::string BackupFileName(const BiosImageInfo& rom, unsigned attempt);

// Writes size bytes of the ROM as read into the backup folder (made when
// missing). A file of the same name with the same bytes is the backup; one
// with other bytes is left alone and the next attempt's name is taken.
RomBackupResult WriteRomBackup(const BiosImageInfo& rom, const uint8_t* data, uint32_t size);

// The name of a copy of a torn ROM, kept as evidence: "torn-QN-20261217-231500.bin"
// for model QN at 2026-12-17T23:15:00Z (utcTime as base::UtcTimeText gives it);
// a model that is not two letters or digits is "unknown". Attempt n > 1 adds "-n".
std::string TornCopyFileName(const std::string& modelId, const std::string& utcTime,
                             unsigned attempt);

// Writes size bytes of a torn ROM into the backup folder under a torn-copy
// name of now, as WriteRomBackup does.
RomBackupResult WriteTornCopy(const std::string& modelId, const uint8_t* data, uint32_t size);

}  // namespace tarvik
