#include "update/ReadBack.h"

#include <cstdio>
#include <vector>

#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "platform/window/MessageBox.h"

namespace tarvik {

namespace {

// A boot block lies inside the ROM's top 64 KiB segment.
constexpr uint32_t kMaxBootBlock = 0x10000;
constexpr char kCaption[] = "Verify ROM";

std::string BackupSentence(const std::string& backupPath) {
    if (backupPath.empty()) return "No backup of the old BIOS was written.";
    return "The old BIOS is saved in " + backupPath + ".";
}

void ShowReadBackBox(const std::string& finding, const std::string& backupPath) {
    const std::string text = "Read-back verification failed !\n" + finding + "\n" +
                             BackupSentence(backupPath) + "\nDo not restart the system.";
    platform::MessageBox(generalPage.page, text.c_str(), kCaption, platform::MB_OK);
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

bool VerifyProgrammedRom(const std::string& backupPath, std::string& finding) {
    const BiosImageInfo& rom = process.romImage;
    const BiosImageInfo& image = process.newImage;
    const uint32_t size = rom.length;
    std::vector<uint8_t> now(size);
    if (!image.data || image.length != size || !GetROMData(rom.romPhysAddress, size, now.data())) {
        ShowReadBackBox("The flash ROM could not be read back.", backupPath);
        finding = "not read back";
        return false;
    }
    const bool bootBlockKept = (process.areaMask & kKeepBootBlock) != 0;
    const bool oldRead = process.romDataRead != 0 && process.romCopy.size >= size;
    const std::optional<uint32_t> difference = FirstReadBackDifference(
        now.data(), image.data, oldRead ? process.romCopy.data() : nullptr, size, bootBlockKept);
    if (!difference) return true;
    char text[96];
    std::snprintf(text, sizeof text, "The flash ROM differs from the new BIOS at offset 0x%X.",
                  static_cast<unsigned>(*difference));
    ShowReadBackBox(text, backupPath);
    std::snprintf(text, sizeof text, "read back differs at 0x%X", static_cast<unsigned>(*difference));
    finding = text;
    return false;
}

}  // namespace tarvik
