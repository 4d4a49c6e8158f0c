#pragma once
// backup/history.txt, one whole line at a time, each flushed to disk:
//   a "started" line just before the flash is written: time, the old and the
//   new BIOS (model, version, release date, checksum), the areas kept, the
//   backup file, and for a run that repairs an interrupted one the run it
//   repairs, the ROM it read and where that was saved;
//   an "ended" line when a run that reached the backup ends: the time of its
//   start ("run"), the same fields, the outcome ("verified", "unchanged",
//   "may have changed") and the result.
// A run that never ends (a power loss, a kill) leaves its started line alone.
// The watch adds a "refused" line for an image it refused: time, where the
// image came from and why. Readers of runs skip it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/BiosImageInfo.h"
#include "core/RunOutcome.h"

namespace tarvik {

// One line of the history, read back.
struct HistoryEntry {
    std::string time;
    std::string kind;     // "started" or "ended"
    std::string run;      // the time of the run's start: pairs its two lines
    std::string oldBios;  // "<model> <version> <release date> <checksum>"
    std::string newBios;
    std::string kept;
    std::string backup;
    std::string repairOf;  // the time of the started line repaired; empty otherwise
    std::string outcome;   // ended lines: "verified", "unchanged" or "may have changed"
    std::string result;    // ended lines: the result in words

    // The model ID at the start of an identification.
    static std::string ModelOf(const std::string& identification);
};

// The last "started" line of the history and the "ended" line after it.
struct LastRunEntries {
    std::optional<HistoryEntry> started;
    std::optional<HistoryEntry> ended;

    // The last run to write the flash did not end verified or unchanged: the
    // flash may hold part of a write, and the next run repairs it.
    bool interrupted() const;
};

// The history's path, for messages.
std::string BackupHistoryPath();

// Reads backup/history.txt in the current directory; empty when none.
LastRunEntries ReadLastRunEntries();

// Appends "<time> | refused | from <url> | <reason>"; false when it cannot be written.
bool WriteRefusalLine(const std::string& time, std::string_view url, std::string_view reason);

// The history of one programming run.
class BackupHistoryEntry {
  public:
    // Takes what the lines say of the ROM and the new image now (keptAreas:
    // the keep bits of the areas the run carried over; keptFrom: the backup
    // file the copied ones came from, empty for the ROM). When the last run was
    // interrupted, this run repairs it: its lines name the BIOS and the backup
    // from before that write, not the torn ROM.
    BackupHistoryEntry(const BiosImageInfo& rom, const BiosImageInfo& newImage, uint32_t keptAreas,
                       const std::string& keptFrom = "");
    // Writes the ended line unless it was written; a line that cannot be
    // written is lost, the run is not held up by it.
    ~BackupHistoryEntry();
    BackupHistoryEntry(const BackupHistoryEntry&) = delete;
    BackupHistoryEntry& operator=(const BackupHistoryEntry&) = delete;

    // The file this run's backup was saved as (for a repair: the torn ROM's copy).
    void setBackup(const std::string& name);
    // A run over a torn ROM repairs: it names the last good backup, the one
    // the write record names (empty: none named there).
    void setLastGoodBackup(const std::string& name);
    // This run repairs an interrupted one, as the history tells.
    bool repairs() const { return !repair_.empty(); }
    // Writes and flushes the started line; false when it cannot be written.
    bool writeStarted();
    void setResult(const std::string& result, RunOutcome outcome = RunOutcome::NothingChanged);
    // Writes the ended line now (once): a verified write is on record before
    // the success dialog waits for the user.
    void writeEnded();

    // The lines as they are written (without their line breaks).
    std::string startedLine() const;
    std::string endedLine() const;

  private:
    std::string fields() const;

    std::string time_;
    std::string oldBios_;
    std::string newBios_;
    std::string kept_;
    std::string backup_ = "none";
    std::string repair_;  // "repair of <time>: ROM read <id>" when repairing
    std::string result_ = "not programmed";
    RunOutcome outcome_ = RunOutcome::NothingChanged;
    bool ended_ = false;
};

}  // namespace tarvik
