#include <cstdio>
#include <optional>

#include "core/ProcessState.h"
#include "flash/AddressList.h"
#include "flash/ChannelMessages.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "os/AddressSpace.h"

namespace tarvik {

namespace {

const char kProgramCaption[] = "Program Flash ROM";

// An image mapped for the request, with the address of its programming module.
class MappedImage {
  public:
    explicit MappedImage(const BiosImageInfo& image)
        : data_(image.data),
          length_(image.data ? image.length : 0),
          module_(image.flashModule),
          mapping_(data_, length_) {}

    bool ok() const { return data_ && mapping_.ok(); }
    uint32_t address() const { return mapping_.address(); }
    // The module's address inside the mapping; 0 when the record has no module
    // inside its own bytes.
    uint32_t moduleAddress() const {
        if (!ok() || !module_ || module_ < data_ || module_ >= data_ + length_) return 0;
        return mapping_.address() + static_cast<uint32_t>(module_ - data_);
    }

  private:
    uint8_t* data_;
    uint32_t length_;
    const uint8_t* module_;
    platform::MappedBuffer mapping_;
};

void ReportModuleNotFound() {
    ReportChannelFailure("BIOS Program Module Not Found !", "Program ROM");
}

// The BIOS writes romSize bytes from the image: an image of another length
// would leave the ROM holding part of it, whatever the verification options say.
bool ImageFitsRom(const BiosImageInfo& newImage, const BiosImageInfo& rom) {
    if (newImage.length == rom.length) return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "BIOS image size is not the flash ROM size !\n"
                  "Image: %u bytes, flash ROM: %u bytes.\nNothing was programmed.",
                  static_cast<unsigned>(newImage.length), static_cast<unsigned>(rom.length));
    ReportChannelFailure(text, "Program ROM");
    return false;
}

}  // namespace

uint32_t ProgramFlagWord(uint32_t areaMask) {
    uint32_t flags = 0;
    if (!(areaMask & kKeepBootBlock)) flags |= 0x1;
    if (areaMask & kLoadCmosDefault) flags |= 0x2;
    return flags;
}

bool ProgramFlashROM() { return ProgramFlashROM(TakeProgramSnapshot()); }

ProgramSnapshot TakeProgramSnapshot() {
    return ProgramSnapshot{process.newImage, process.romImage, process.areaMask};
}

bool ProgramFlashROM(const ProgramSnapshot& snapshot) {
    const BiosImageInfo& newImage = snapshot.newImage;
    BiosImageInfo rom = snapshot.romImage;  // its work area is handed to the BIOS
    if (!newImage.flashModule) {
        ReportModuleNotFound();
        return false;
    }
    if (!ImageFitsRom(newImage, rom)) return false;
    MappedImage image(newImage);
    if (!image.ok()) return false;
    const bool moduleFromNewImage = (snapshot.areaMask & kModuleFromNewBios) != 0;
    // The current ROM copy is mapped only when its module is the one handed over.
    std::optional<MappedImage> romCopy;
    if (!moduleFromNewImage) romCopy.emplace(rom);
    const uint32_t moduleAddress =
        moduleFromNewImage ? image.moduleAddress() : romCopy->moduleAddress();
    if (moduleAddress == 0) {
        // The BIOS would run whatever lies at the address: never hand it no module.
        ReportModuleNotFound();
        return false;
    }

    platform::MappedBuffer workArea(rom.flashWorkArea, sizeof rom.flashWorkArea);
    platform::MappedBuffer fSegmentBase(&rom.fSegmentBase, sizeof rom.fSegmentBase);
    if (!workArea.ok() || !fSegmentBase.ok()) return false;
    AddressList<5> list(
        {image.address(), rom.romMappedAddress, workArea.address(), fSegmentBase.address()});
    if (!list.ok()) return false;

    ProgramRequest request;
    request.flags = ProgramFlagWord(snapshot.areaMask);
    request.listAddress = list.address();
    request.imageAddress = image.address();
    request.romSize = rom.length;
    request.moduleAddress = moduleAddress;
    request.workAreaAddress = workArea.address();
    request.romFlags = rom.romFlags;
    return CurrentFlashRoute().program(request, kProgramCaption);
}

}  // namespace tarvik
