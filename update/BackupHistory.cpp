#include "update/BackupHistory.h"

#include <cstdio>

#include "core/UpdateOptions.h"
#include "platform/FileRecords.h"
#include "platform/Files.h"
#include "update/RomBackup.h"

namespace tarvik {

namespace {

// Texts read from images may hold any byte: the line keeps printable ones.
std::string Printable(std::string_view text) {
    std::string kept;
    for (char c : text) kept += (c >= 0x20 && c < 0x7F) ? c : '?';
    return kept.empty() ? "-" : kept;
}

std::string Describe(const BiosImageInfo& image) {
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "0x%x", static_cast<unsigned>(image.checksum));
    return Printable(image.version) + " " + Printable(image.releaseDate) + " " + checksum;
}

std::string KeptAreas(uint32_t areaMask) {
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
        if (areaMask & bit.mask) kept += (kept.empty() ? "" : ", ") + std::string(bit.name);
    }
    return kept.empty() ? "none" : kept;
}

}  // namespace

BackupHistoryEntry::BackupHistoryEntry(const BiosImageInfo& rom, const BiosImageInfo& newImage,
                                       uint32_t areaMask)
    : time_(platform::UtcTimeText()),
      oldBios_(Describe(rom)),
      newBios_(Describe(newImage)),
      kept_(KeptAreas(areaMask)) {}

BackupHistoryEntry::~BackupHistoryEntry() {
    if (!platform::CreateDirectory(BackupDirectory())) return;
    platform::AppendLineToFile(platform::JoinPath(BackupDirectory(), "history.txt"), line() + "\n");
}

std::string BackupHistoryEntry::line() const {
    return time_ + " | old " + oldBios_ + " | new " + newBios_ + " | kept " + kept_ + " | backup " +
           backup_ + " | " + result_;
}

}  // namespace tarvik
