/*
 * Saves the ROM as read into the backup folder under a name built from its model ID, release date
 * and checksum. WriteRomBackup makes the folder, then tries the names BackupFileName gives in
 * attempt order. A new file ends the search, and an existing file with the same bytes counts as
 * the backup. One with other bytes moves on to the next attempt, and a write failure ends the run
 * at once.
 */
#include "update/RomBackup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/FileRecords.h"
#include "os/Files.h"

namespace tarvik {

namespace {

// Attempts run from 1 to 100; once every one of those names holds other bytes, the backup is given
// up.
constexpr unsigned kMaxAttempts = 100;

std::string LettersAndDigits(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
    }
    return kept;
}

// Asks for one byte more than size, so a longer file that merely starts with the ROM is not taken
// as a match.
bool FileHolds(const std::string& path, const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> bytes;
    return platform::ReadFilePrefix(path, size_t(size) + 1, bytes) && bytes.size() == size &&
           std::equal(bytes.begin(), bytes.end(), data);
}

}  // namespace

std::string BackupDirectory() { return platform::JoinPath(platform::CurrentDirectory(), "backup"); }

// Model QN, date 03/15/01 and checksum 0x7a00 give QN-031501-7a00.bin, and attempt 3 gives
// QN-031501-7a00-3.bin. An empty model or date becomes unknown or nodate.
std::string BackupFileName(const BiosImageInfo& rom, unsigned attempt) {
    std::string model = LettersAndDigits(std::string_view(rom.modelId, strnlen(rom.modelId, 2)));
    std::string date = LettersAndDigits(rom.releaseDate);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04x", static_cast<unsigned>(rom.checksum));
    std::string name = (model.empty() ? "unknown" : model) + "-" +
                       (date.empty() ? "nodate" : date) + "-" + checksum;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".bin";
}

RomBackupResult WriteRomBackup(const BiosImageInfo& rom, const uint8_t* data, uint32_t size) {
    RomBackupResult result;
    if (!data || size == 0) {
        result.failure = "The ROM BIOS was not read.";
        return result;
    }
    const std::string dir = BackupDirectory();
    if (!base::MakeDirectory(dir)) {
        result.failure = "The folder " + dir + " cannot be made.";
        return result;
    }
    for (unsigned attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::string path = platform::JoinPath(dir, BackupFileName(rom, attempt));
        switch (base::WriteNewFileAtomically(path, data, size)) {
            case base::NewFileResult::Written:
                result.written = true;
                result.path = path;
                return result;
            case base::NewFileResult::Exists:
                if (FileHolds(path, data, size)) {
                    result.written = true;
                    result.path = path;
                    return result;
                }
                continue;
            case base::NewFileResult::Failed:
                result.failure = "The file " + path + " cannot be written.";
                return result;
        }
    }
    result.failure = "Every backup name in " + dir + " is taken.";
    return result;
}

}  // namespace tarvik
