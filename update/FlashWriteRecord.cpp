/*
 * Reads and writes the small key=value record of the last flash write in the backup folder.
 * WriteFlashWriteRecord writes all five keys in one fixed order, leaves empty any value that fails
 * the same checks the reader applies, and replaces the file whole. ReadFlashWriteRecord scans the
 * file's start line by line, keeps only values that pass their check, and gives no record without
 * a state line. IsBackupFileName serves both directions and is also offered to other code.
 */
#include "update/FlashWriteRecord.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/FileRecords.h"
#include "image/DigestText.h"
#include "os/Files.h"
#include "update/RomBackup.h"

namespace tarvik {

namespace {

constexpr char kFileName[] = "last-write.txt";
// A written record holds at most a 100-character backup name and a SHA-256 hash besides short
// keys, well under this limit.
constexpr size_t kMaxRecordBytes = 512;
constexpr size_t kModelIdChars = 2;
constexpr size_t kLongestBackupName = 100;
constexpr uint32_t kKeepBits = 0x047;  // DMI, BU code, password, boot block
constexpr std::string_view kStateKey = "state=";
constexpr std::string_view kModelKey = "model=";
constexpr std::string_view kBackupKey = "backup=";
constexpr std::string_view kSha256Key = "sha256=";
constexpr std::string_view kKeptKey = "kept=";
constexpr std::string_view kEnded = "ended";
constexpr std::string_view kWriting = "writing";

// A model ID is two printable characters; anything else is not known.
bool IsModelId(std::string_view text) {
    // Exactly two characters, each visible (isgraph excludes space): "A1" passes, "A " and "ABC"
    // fail.
    if (text.size() != kModelIdChars) return false;
    for (char c : text) {
        if (!std::isgraph(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool IsSha256Hex(std::string_view text) {
    Sha256Digest digest;
    // Only whether the text parses as a digest matters; the parsed value is dropped.
    return ParseDigestText(text, digest);
}

// The keep bits as written: "0x" and up to three hexadecimal digits.
std::optional<uint32_t> KeepBits(std::string_view text) {
    // Lengths 3 to 5 allow "0x" plus one to three digits, so the sum cannot overflow 32 bits.
    if (text.size() < 3 || text.size() > 5 || text.substr(0, 2) != "0x") return std::nullopt;
    uint32_t bits = 0;
    for (char c : text.substr(2)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        bits = bits * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    // Bits outside kKeepBits are dropped, the same masking the writer applies: "0x1ff" reads as
    // 0x047.
    return bits & kKeepBits;
}

// The value after key when line starts with it.
std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
    // substr clamps to the line's length, so a line shorter than the key simply does not match.
    if (line.substr(0, key.size()) != key) return std::nullopt;
    return line.substr(key.size());
}

}  // namespace

std::string FlashWriteRecordPath() { return platform::JoinPath(BackupDirectory(), kFileName); }

bool IsBackupFileName(const std::string& name) {
    // A bare name of 1 to 100 visible characters; "." and ".." and any slash, backslash or colon
    // are refused, so the name names no other folder.
    if (name.empty() || name.size() > kLongestBackupName || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (!std::isgraph(static_cast<unsigned char>(c)) || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}

std::optional<FlashWriteRecord> ReadFlashWriteRecord() {
    std::vector<uint8_t> bytes;
    // No readable file means no record.
    if (!platform::ReadFilePrefix(FlashWriteRecordPath(), kMaxRecordBytes, bytes)) {
        return std::nullopt;
    }
    const std::string text(bytes.begin(), bytes.end());
    FlashWriteRecord record;
    bool stated = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line need not end with a line break.
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        // Any state value other than "ended", such as "writing", reads as not ended; a later state
        // line overrides an earlier one.
        if (const auto state = Value(line, kStateKey)) {
            stated = true;
            record.ended = *state == kEnded;
        } else if (const auto model = Value(line, kModelKey); model && IsModelId(*model)) {
            record.modelId = std::string(*model);
        } else if (const auto backup = Value(line, kBackupKey);
                   backup && IsBackupFileName(std::string(*backup))) {
            record.backup = std::string(*backup);
        } else if (const auto sha = Value(line, kSha256Key); sha && IsSha256Hex(*sha)) {
            record.backupSha256 = std::string(*sha);
        } else if (const auto kept = Value(line, kKeptKey)) {
            // A kept value that does not parse counts as no areas kept.
            record.keptAreas = KeepBits(*kept).value_or(0);
        }
        start = end + 1;
    }
    // Without a state line the file is not taken as a record at all.
    if (!stated) return std::nullopt;
    // A backup is named only with the hash it is checked against.
    if (record.backup.empty() || record.backupSha256.empty()) {
        record.backup.clear();
        record.backupSha256.clear();
    }
    return record;
}

bool WriteFlashWriteRecord(const FlashWriteRecord& record) {
    if (!base::MakeDirectory(BackupDirectory())) return false;
    // Name and hash are written only as a pair with both valid, matching how the reader drops a
    // half pair.
    const bool backupNamed = IsBackupFileName(record.backup) && IsSha256Hex(record.backupSha256);
    char kept[8];
    // The masked value is at most 0x047, so "0x", three digits and the terminator fit the eight
    // bytes.
    std::snprintf(kept, sizeof kept, "0x%03x", unsigned(record.keptAreas & kKeepBits));
    // Every key is written even when its value is empty, state first, so the reader always finds a
    // state line.
    const std::string text =
        std::string(kStateKey) + std::string(record.ended ? kEnded : kWriting) + "\n" +
        std::string(kModelKey) + (IsModelId(record.modelId) ? record.modelId : "") + "\n" +
        std::string(kBackupKey) + (backupNamed ? record.backup : "") + "\n" +
        std::string(kSha256Key) + (backupNamed ? record.backupSha256 : "") + "\n" +
        std::string(kKeptKey) + kept + "\n";
    // The record is replaced, never appended to; the result tells only whether the whole text was
    // written.
    return platform::WriteFileAtomically(
        FlashWriteRecordPath(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace tarvik
