#include "update/ReadBack.h"

#include <cstdio>
#include <vector>

#include "core/GeneralPage.h"
#include "core/UpdateOptions.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {

// A boot block lies inside the ROM's top 64 KiB segment.
constexpr uint32_t kMaxBootBlock = 0x10000;
constexpr char kCaption[] = "Verify ROM";
// The channel's failure boxes name the read as the ROM data read does.
constexpr char kReadCaption[] = "GetROMData";

std::string BackupSentence(const std::string& backupPath) {
    if (backupPath.empty()) return "No backup of the old BIOS was written.";
    return "The old BIOS is saved in " + backupPath + ".";
}

void ShowReadBackBox(GeneralPage& page, const std::string& finding, const std::string& backupPath) {
    const std::string text = "Read-back verification failed !\n" + finding + "\n" +
                             BackupSentence(backupPath) + "\nDo not restart the system.";
    page.showBox(text, kCaption, platform::MB_OK);
}

}  // namespace

std::optional<uint32_t> FirstReadBackDifference(const uint8_t* now, const uint8_t* expected,
                                                const uint8_t* old, uint32_t size,
                                                bool bootBlockKept) {
    uint32_t end = size;
    if (bootBlockKept && old) {
        const uint32_t lowest = size > kMaxBootBlock ? size - kMaxBootBlock : 0;
        while (end > lowest && now[end - 1] == old[end - 1]) --end;
    }
    for (uint32_t i = 0; i < end; ++i) {
        if (now[i] != expected[i]) return i;
    }
    return std::nullopt;
}

bool VerifyProgrammedRom(GeneralPage& page, const ProgramSnapshot& programmed,
                         const uint8_t* oldRom, const std::string& backupPath,
                         std::string& finding) {
    const BiosImageInfo& rom = programmed.romImage;
    const BiosImageInfo& image = programmed.newImage;
    const uint32_t size = rom.length;
    std::vector<uint8_t> now(size);
    // The read-back leaves the ROM's record alone: where the driver mapped the
    // ROM this time is of no further use.
    uint32_t mappedAddress = 0;
    if (!image.data || image.length != size ||
        !CurrentFlashRoute().copyPhysical(rom.romPhysAddress, size, now.data(), mappedAddress,
                                          kReadCaption)) {
        ShowReadBackBox(page, "The flash ROM could not be read back.", backupPath);
        finding = "not read back";
        return false;
    }
    const bool bootBlockKept = (programmed.areaMask & kKeepBootBlock) != 0;
    const std::optional<uint32_t> difference =
        FirstReadBackDifference(now.data(), image.data, oldRom, size, bootBlockKept);
    if (!difference) return true;
    char text[96];
    std::snprintf(text, sizeof text, "The flash ROM differs from the new BIOS at offset 0x%X.",
                  static_cast<unsigned>(*difference));
    ShowReadBackBox(page, text, backupPath);
    std::snprintf(text, sizeof text, "read back differs at 0x%X",
                  static_cast<unsigned>(*difference));
    finding = text;
    return false;
}

}  // namespace tarvik
