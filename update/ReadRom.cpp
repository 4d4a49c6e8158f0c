#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "image/ImageScan.h"
#include "platform/window/MessageBox.h"
#include "update/RomReadout.h"

namespace tarvik {

namespace {

const char kOpenDriverCaption[] = "Open Driver";

void ShowPageBox(const char* text, const char* caption) {
    BoundGeneralPage().showBox(text, caption, platform::MB_OK);
}

}  // namespace

bool ReadRom() {
    BiosImageInfo& rom = process.romImage;
    if (!OpenFlashDriver()) {
        ShowPageBox("Device Driver Open Fail !", kOpenDriverCaption);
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
    rom.data = nullptr;
    if (!process.romCopy.allocate(rom.length)) {
        ShowPageBox("Allocate Buffer Fail !", "Prepare ROM buffer");
        CloseFlashDriver();
        return false;
    }
    rom.data = process.romCopy.data();
    // A failed read shows its own box; the copy then keeps its zero bytes.
    GetROMData(rom.romPhysAddress, rom.length, rom.data);
    CloseFlashDriver();
    ScanBiosImage(rom);
    ComputeImageChecksum(rom);
    return true;
}

}  // namespace tarvik
