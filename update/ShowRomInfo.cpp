#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/PageLinks.h"
#include "core/ProcessState.h"
#include "platform/window/ListBox.h"
#include "update/RomReadout.h"

namespace tarvik {

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

constexpr char kRomNotReadLine[] = "ROM BIOS could not be read !";

void AddIdentification(platform::ListBox& list, const BiosImageInfo& rom) {
    list.addString(BoundedLine("BIOS Version   :  ", rom.version));
    list.addString(BoundedLine("BIOS Serial No :  ", rom.serialNo));
    list.addString(BoundedLine("Release Date   :  ", rom.releaseDate));
    list.addString(BoundedLine("CheckSum       :  0x", Hex(rom.checksum)));
}

}  // namespace

void ShowRomInfo() {
    platform::ListBox* list = generalPage.romBiosInfo;
    if (!list) return;
    const BiosImageInfo& rom = process.romImage;
    if (list->getCount() > 0) list->resetContent();
    list->addString(BoundedLine("ROM Physical Address : 0x", Hex(rom.romPhysAddress)));
    if (process.romDataRead == 0) {
        // A copy that was never read holds zeros: its fields would describe no BIOS.
        list->addString(kRomNotReadLine);
    } else {
        AddIdentification(*list, rom);
    }
    // The part name is whatever the BIOS wrote, read only inside its field.
    std::string_view romType(rom.flashRomType, strnlen(rom.flashRomType, sizeof rom.flashRomType));
    if (!romType.empty()) list->insertString(-1, BoundedLine("Flash ROM Type :  ", romType));
}

}  // namespace tarvik
