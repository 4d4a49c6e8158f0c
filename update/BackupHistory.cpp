/*
 * Keeps history.txt in the backup directory, one line per event, with fields joined by " | ". A
 * BackupHistoryEntry writes a started line before a run and one ended line afterwards, through
 * writeEnded or its destructor. ReadLastRunEntries finds the last start and the ended line naming
 * its time. If that run never ended or may have changed the ROM, the next entry becomes a repair
 * that keeps the interrupted run's old BIOS and backup.
 */
#include "update/BackupHistory.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "base/FileRecords.h"
#include "core/UpdateOptions.h"
#include "os/Files.h"
#include "update/RomBackup.h"

namespace tarvik {

namespace {

constexpr char kSeparator[] = " | ";
constexpr char kStarted[] = "started";
constexpr char kEnded[] = "ended";
// Lines longer than this are no line of ours.
constexpr size_t kLongestLine = 4096;

std::string HistoryPath() { return platform::JoinPath(BackupDirectory(), "history.txt"); }

// Texts read from images may hold any byte: the line keeps printable ones
// other than the separator's bar.
std::string Printable(std::string_view text) {
    std::string kept;
    // For example "A|B\n" becomes "A?B?"; an empty text becomes "-", so no field is blank.
    for (char c : text) kept += (c >= 0x20 && c < 0x7F && c != '|') ? c : '?';
    return kept.empty() ? "-" : kept;
}

std::string Describe(const BiosImageInfo& image) {
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "0x%x", static_cast<unsigned>(image.checksum));
    // modelId may lack a terminator; strnlen stops at the array's end.
    const std::string model(image.modelId, strnlen(image.modelId, sizeof image.modelId));
    std::string described = Printable(model);
    // ModelOf cuts at the first space, so "P4 X" is written "P4?X" to keep the model whole.
    for (char& c : described) c = c == ' ' ? '?' : c;  // the model is the first word
    return described + " " + Printable(image.version) + " " + Printable(image.releaseDate) + " " +
           checksum;
}

std::string KeptAreas(uint32_t keptAreas) {
    struct Bit {
        uint32_t mask;
        const char* name;
    };
    static constexpr Bit kBits[] = {{kKeepDmi, "DMI"},
                                    {kKeepBuCode, "BU code"},
                                    {kKeepPassword, "password"},
                                    {kKeepBootBlock, "boot block"}};
    std::string kept;
    for (const Bit& bit : kBits) {
        // Names follow table order: the DMI and password bits give "DMI, password", and no bits
        // give "none".
        if (keptAreas & bit.mask) kept += (kept.empty() ? "" : ", ") + std::string(bit.name);
    }
    return kept.empty() ? "none" : kept;
}

const char* OutcomeWord(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Done:
            return "verified";
        case RunOutcome::NothingChanged:
            return "unchanged";
        case RunOutcome::RomMayHaveChanged:
            break;
    }
    // Any value outside the enum also gives "may have changed", the word interrupted() compares
    // against.
    return "may have changed";
}

bool TakeField(std::string_view field, std::string_view label, std::string& into) {
    if (field.substr(0, label.size()) != label) return false;
    into = std::string(field.substr(label.size()));
    return true;
}

std::optional<HistoryEntry> ParseLine(std::string_view line) {
    std::vector<std::string_view> fields;
    // A line with no separator gives one field and is rejected below; at npos substr simply takes
    // the rest.
    for (size_t start = 0;;) {
        const size_t bar = line.find(kSeparator, start);
        fields.push_back(line.substr(start, bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + std::string_view(kSeparator).size();
    }
    // For example "T | started | old X" gives time T and kind started.
    if (fields.size() < 2 || (fields[1] != kStarted && fields[1] != kEnded)) return std::nullopt;
    HistoryEntry entry;
    entry.time = std::string(fields[0]);
    entry.kind = std::string(fields[1]);
    for (size_t i = 2; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        if (!TakeField(field, "old ", entry.oldBios) && !TakeField(field, "new ", entry.newBios) &&
            !TakeField(field, "kept ", entry.kept) && !TakeField(field, "backup ", entry.backup) &&
            !TakeField(field, "repair of ", entry.repairOf) &&
            !TakeField(field, "run ", entry.run) && !TakeField(field, "outcome ", entry.outcome)) {
            // A field with no known label becomes the result, so a later one overwrites an earlier
            // one.
            entry.result = std::string(field);
        }
    }
    const size_t colon = entry.repairOf.find(": ");
    // "repair of T: ROM read ..." keeps only T.
    if (colon != std::string::npos) entry.repairOf.resize(colon);
    // A started line's own time names the run, which its ended line carries as "run T".
    if (entry.kind == kStarted) entry.run = entry.time;
    return entry;
}

void AppendHistoryLine(const std::string& line) {
    // Nothing is written when the directory cannot be made.
    if (!base::MakeDirectory(BackupDirectory())) return;
    base::AppendLineToFile(HistoryPath(), line + "\n");
}

}  // namespace

std::string HistoryEntry::ModelOf(const std::string& identification) {
    return identification.substr(0, identification.find(' '));
}

bool LastRunEntries::interrupted() const {
    if (!started) return false;
    // Interrupted means there is no matching ended line, or the ended line says the ROM may have
    // changed.
    return !ended || ended->outcome == OutcomeWord(RunOutcome::RomMayHaveChanged);
}

LastRunEntries ReadLastRunEntries() {
    LastRunEntries last;
    std::ifstream file(HistoryPath(), std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (line.size() > kLongestLine) continue;
        const std::optional<HistoryEntry> entry = ParseLine(line);
        if (!entry) continue;
        // Each start replaces the last and drops its ended line; only an ended line naming the
        // latest start counts.
        if (entry->kind == kStarted) {
            last.started = entry;
            last.ended.reset();
        } else if (last.started && entry->run == last.started->run) {
            last.ended = entry;
        }
    }
    return last;
}

BackupHistoryEntry::BackupHistoryEntry(const BiosImageInfo& rom, const BiosImageInfo& newImage,
                                       uint32_t keptAreas)
    : time_(base::UtcTimeText()),
      oldBios_(Describe(rom)),
      newBios_(Describe(newImage)),
      kept_(KeptAreas(keptAreas)) {
    // Read before this run writes its own started line.
    const LastRunEntries last = ReadLastRunEntries();
    if (!last.interrupted()) return;
    // The ROM holds part of that write: the BIOS before it and its backup stay
    // the ones to name.
    repair_ = "repair of " + last.started->time + ": ROM read " + oldBios_;
    // For example, the repair field reads "repair of T1: ROM read M V D 0x1f".
    oldBios_ = last.started->oldBios;
    backup_ = last.started->backup;
}

BackupHistoryEntry::~BackupHistoryEntry() { writeEnded(); }

void BackupHistoryEntry::writeEnded() {
    // The ended line is written at most once, by an explicit call or the destructor.
    if (ended_) return;
    ended_ = true;
    AppendHistoryLine(endedLine());
}

void BackupHistoryEntry::setBackup(const std::string& name) {
    // During a repair the earlier backup stays named, and this one is noted in the repair field.
    if (repair_.empty()) {
        backup_ = name;
    } else {
        repair_ += ", saved as " + name;
    }
}

bool BackupHistoryEntry::writeStarted() {
    if (!base::MakeDirectory(BackupDirectory())) return false;
    return base::AppendLineToFile(HistoryPath(), startedLine() + "\n");
}

void BackupHistoryEntry::setResult(const std::string& result, RunOutcome outcome) {
    result_ = result;
    outcome_ = outcome;
}

std::string BackupHistoryEntry::fields() const {
    std::string line = "old " + oldBios_ + kSeparator + "new " + newBios_ + kSeparator + "kept " +
                       kept_ + kSeparator + "backup " + backup_;
    if (!repair_.empty()) line += kSeparator + repair_;
    return line;
}

std::string BackupHistoryEntry::startedLine() const {
    return time_ + kSeparator + kStarted + kSeparator + fields();
}

std::string BackupHistoryEntry::endedLine() const {
    // The line carries its own current time and names the run by time_; the result comes last
    // without a label, so the parser takes it as the result.
    return base::UtcTimeText() + kSeparator + kEnded + kSeparator + "run " + time_ + kSeparator +
           fields() + kSeparator + "outcome " + OutcomeWord(outcome_) + kSeparator +
           Printable(result_);
}

}  // namespace tarvik
