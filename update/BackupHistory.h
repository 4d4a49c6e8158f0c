#pragma once
// backup/history.txt: one line for each programming run that reached the
// backup, appended when the run ends: time, the old and the new BIOS (version,
// release date, checksum), the kept areas, the backup file and the result.

#include <cstdint>
#include <string>

#include "core/BiosImageInfo.h"

namespace tarvik {

class BackupHistoryEntry {
  public:
    // Takes what the line says of the two images now, before the run changes them.
    BackupHistoryEntry(const BiosImageInfo& rom, const BiosImageInfo& newImage, uint32_t areaMask);
    // Appends the line to history.txt in the backup folder; a line that
    // cannot be written is lost, the run is not held up by it.
    ~BackupHistoryEntry();
    BackupHistoryEntry(const BackupHistoryEntry&) = delete;
    BackupHistoryEntry& operator=(const BackupHistoryEntry&) = delete;

    void setBackup(const std::string& path) { backup_ = path; }
    void setResult(const std::string& result) { result_ = result; }

    // The line as it will be written (without its line break).
    std::string line() const;

  private:
    std::string time_;
    std::string oldBios_;
    std::string newBios_;
    std::string kept_;
    std::string backup_ = "none";
    std::string result_ = "not programmed";
};

}  // namespace tarvik
