#include <algorithm>
#include <iterator>

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "image/ImageScan.h"
#include "update/MissingDriverFile.h"
#include "update/RomReadout.h"
#include "window/MessageBox.h"

namespace tarvik {

namespace {

const char kOpenDriverCaption[] = "Open Driver";

void ShowPageBox(const char* text, const char* caption) {
    BoundGeneralPage().showBox(text, caption, platform::kMB_OK);
}

// Drops what the record said of the ROM's contents, keeping what the driver
// reported about the flash ROM itself.
void ForgetRomContents(BiosImageInfo& rom) {
    BiosImageInfo flash;
    flash.romPhysAddress = rom.romPhysAddress;
    flash.length = rom.length;
    flash.romFlags = rom.romFlags;
    flash.romMappedAddress = rom.romMappedAddress;
    std::copy(std::begin(rom.flashWorkArea), std::end(rom.flashWorkArea), flash.flashWorkArea);
    std::copy(std::begin(rom.flashRomType), std::end(rom.flashRomType), flash.flashRomType);
    flash.fSegmentBase = rom.fSegmentBase;
    flash.bootBlockSize = rom.bootBlockSize;
    rom = flash;
}

}  // namespace

bool ReadRom() {
    BiosImageInfo& rom = process.romImage;
    // Until this read succeeds, nothing of an earlier copy stands for the ROM:
    // it may have changed since.
    process.romDataRead = 0;
    ForgetRomContents(rom);
    if (!OpenFlashDriver()) {
        ShowDriverOpenFailure(BoundGeneralPage());
        process.statusWord |= kDriverOpenFailed;
        return false;
    }
    if (!GetROMInfo(rom)) {
        ShowPageBox("Get ROM Info Fail !", kOpenDriverCaption);
        CloseFlashDriver();
        process.statusWord |= kRomInfoFailed;
        return false;
    }
    process.romCopy.release();
    if (!process.romCopy.allocate(rom.length)) {
        ShowPageBox("Allocate Buffer Fail !", "Prepare ROM buffer");
        CloseFlashDriver();
        return false;
    }
    rom.data = process.romCopy.data();
    // A failed read shows its own box; the copy keeps its zero bytes and is
    // marked unread, so that nothing is saved, kept or compared from it.
    process.romDataRead = GetROMData(rom.romPhysAddress, rom.length, rom.data) ? 1 : 0;
    CloseFlashDriver();
    ScanBiosImage(rom);
    ComputeImageChecksum(rom);
    return true;
}

}  // namespace tarvik
