#include "update/RomBackup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "base/FileRecords.h"
#include "os/Files.h"

namespace tarvik {

namespace {

constexpr unsigned kMaxAttempts = 100;
// A release date is "MM/DD/YY": more is no date of ours.
constexpr size_t kLongestDate = 8;

std::string LettersAndDigits(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
    }
    return kept;
}

bool FileHolds(const std::string& path, const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> bytes;
    return platform::ReadFilePrefix(path, size_t(size) + 1, bytes) && bytes.size() == size &&
           std::equal(bytes.begin(), bytes.end(), data);
}

}  // namespace

std::string BackupDirectory() { return platform::JoinPath(platform::CurrentDirectory(), "backup"); }

std::string BackupFileName(const BiosImageInfo& rom, unsigned attempt) {
    std::string model = LettersAndDigits(std::string_view(rom.modelId, strnlen(rom.modelId, 2)));
    std::string date = LettersAndDigits(rom.releaseDate).substr(0, kLongestDate);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04x", static_cast<unsigned>(rom.checksum));
    std::string name = (model.empty() ? "unknown" : model) + "-" +
                       (date.empty() ? "nodate" : date) + "-" + checksum;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".bin";
}

namespace {

// Writes size bytes into the backup folder (made when missing) under the
// first name of name(attempt) that is free or already holds these bytes.
RomBackupResult WriteRomFile(const std::function<std::string(unsigned)>& name, const uint8_t* data,
                             uint32_t size) {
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
        const std::string path = platform::JoinPath(dir, name(attempt));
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

}  // namespace

RomBackupResult WriteRomBackup(const BiosImageInfo& rom, const uint8_t* data, uint32_t size) {
    return WriteRomFile([&rom](unsigned attempt) { return BackupFileName(rom, attempt); }, data,
                        size);
}

std::string TornCopyFileName(const std::string& modelId, const std::string& utcTime,
                             unsigned attempt) {
    std::string model = LettersAndDigits(modelId).substr(0, 2);
    // "2026-12-17T23:15:00Z" gives "20261217-231500".
    std::string digits;
    for (char c : utcTime) {
        if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < 14) digits += c;
    }
    const std::string stamp =
        digits.size() == 14 ? digits.substr(0, 8) + "-" + digits.substr(8) : "";
    std::string name = "torn-" + (model.size() == 2 ? model : "unknown") + "-" +
                       (stamp.empty() ? "notime" : stamp);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".bin";
}

RomBackupResult WriteTornCopy(const std::string& modelId, const uint8_t* data, uint32_t size) {
    const std::string time = base::UtcTimeText();
    return WriteRomFile([&](unsigned attempt) { return TornCopyFileName(modelId, time, attempt); },
                        data, size);
}

}  // namespace tarvik
