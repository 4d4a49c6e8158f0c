#include "update/FlashWriteRecord.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/FileRecords.h"
#include "os/Files.h"
#include "update/RomBackup.h"

namespace tarvik {

namespace {

constexpr char kFileName[] = "last-write.txt";
constexpr size_t kMaxRecordBytes = 256;
constexpr size_t kModelIdChars = 2;
constexpr std::string_view kStateKey = "state=";
constexpr std::string_view kModelKey = "model=";
constexpr std::string_view kEnded = "ended";
constexpr std::string_view kWriting = "writing";

std::string RecordPath() { return platform::JoinPath(BackupDirectory(), kFileName); }

// A model ID is two printable characters; anything else is not known.
bool IsModelId(std::string_view text) {
    if (text.size() != kModelIdChars) return false;
    for (char c : text) {
        if (!std::isgraph(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

std::optional<FlashWriteRecord> ReadFlashWriteRecord() {
    std::vector<uint8_t> bytes;
    if (!platform::ReadFilePrefix(RecordPath(), kMaxRecordBytes, bytes)) return std::nullopt;
    const std::string text(bytes.begin(), bytes.end());
    FlashWriteRecord record;
    bool stated = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.substr(0, kStateKey.size()) == kStateKey) {
            stated = true;
            record.ended = line.substr(kStateKey.size()) == kEnded;
        } else if (line.substr(0, kModelKey.size()) == kModelKey &&
                   IsModelId(line.substr(kModelKey.size()))) {
            record.modelId = std::string(line.substr(kModelKey.size()));
        }
        start = end + 1;
    }
    if (!stated) return std::nullopt;
    return record;
}

bool WriteFlashWriteRecord(const FlashWriteRecord& record) {
    if (!base::MakeDirectory(BackupDirectory())) return false;
    const std::string text =
        std::string(kStateKey) + std::string(record.ended ? kEnded : kWriting) + "\n" +
        std::string(kModelKey) + (IsModelId(record.modelId) ? record.modelId : "") + "\n";
    return platform::WriteFileAtomically(
        RecordPath(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace tarvik
