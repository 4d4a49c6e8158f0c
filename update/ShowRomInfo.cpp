#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/GeneralPage.h"
#include "core/ProcessState.h"
#include "update/RomReadout.h"

namespace tarvik {

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

constexpr char kRomNotReadLine[] = "ROM BIOS could not be read !";

}  // namespace

void ShowRomInfo() { ShowRomInfo(BoundGeneralPage(), process.romImage, process.romDataRead != 0); }

void ShowRomInfo(GeneralPage& page, const BiosImageInfo& rom, bool romRead) {
    std::vector<std::string> lines = {
        BoundedLine("ROM Physical Address : 0x", Hex(rom.romPhysAddress)),
    };
    if (!romRead) {
        // A copy that was never read holds zeros: its fields would describe no BIOS.
        lines.push_back(kRomNotReadLine);
    } else {
        lines.push_back(BoundedLine("BIOS Version   :  ", rom.version));
        lines.push_back(BoundedLine("BIOS Serial No :  ", rom.serialNo));
        lines.push_back(BoundedLine("Release Date   :  ", rom.releaseDate));
        lines.push_back(BoundedLine("CheckSum       :  0x", Hex(rom.checksum)));
    }
    // The part name is whatever the BIOS wrote, read only inside its field.
    std::string_view romType(rom.flashRomType, strnlen(rom.flashRomType, sizeof rom.flashRomType));
    page.fillRomList(lines,
                     romType.empty() ? std::string() : BoundedLine("Flash ROM Type :  ", romType));
}

}  // namespace tarvik
