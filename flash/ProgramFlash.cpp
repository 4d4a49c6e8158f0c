#include <optional>

#include "core/ProcessState.h"
#include "flash/AddressList.h"
#include "flash/ChannelMessages.h"
#include "flash/FlashChannel.h"
#include "flash/NtRequest.h"
#include "platform/AddressSpace.h"
#include "platform/Device.h"

namespace tarvik {

namespace {

const char kProgramCaption[] = "Program Flash ROM";
constexpr uint32_t kProgramSubFunction = 1;
constexpr uint32_t kProgramEdx = 4096;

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

bool ProgramNt(const BiosImageInfo& rom, const MappedImage& image, uint32_t moduleAddress,
               uint32_t flags, uint32_t listAddress, uint32_t workAreaAddress) {
    BiosCallBlock request;
    request.setReg(Reg::Eax, kFlashFunction);
    request.setReg(Reg::Ebx, kProgramSubFunction);
    request.setReg(Reg::Ecx, flags);
    request.setReg(Reg::Edx, kProgramEdx);
    request.setReg(Reg::Esi, listAddress);
    request.set32(bios_call::kImageAddress, image.address());
    request.set32(bios_call::kLength, rom.length);
    request.set32(bios_call::kModuleAddress, moduleAddress);
    request.set32(bios_call::kWorkAreaAddress, workAreaAddress);
    request.set32(bios_call::kRomFlags, rom.romFlags);
    BiosCallBlock reply;
    return SendNtFlashRequest(kIoctlNtProgram, request, reply, kProgramCaption);
}

bool ProgramVxd(uint32_t moduleAddress, uint32_t flags, uint32_t listAddress,
                uint32_t workAreaAddress) {
    VxdProgramBlock block;
    block.setReg(Reg::Eax, kFlashFunction);
    block.setReg(Reg::Ebx, kProgramSubFunction);
    block.setReg(Reg::Ecx, flags);
    block.setReg(Reg::Esi, listAddress);
    block.set32(vxd_program::kModuleAddress, moduleAddress);
    block.set32(vxd_program::kWorkAreaAddress, workAreaAddress);
    VxdProgramBlock answer = block;
    uint32_t returned = 0;
    if (!platform::DeviceIoControl(process.flashDeviceHandle, kIoctlVxdProgram, block.data(),
                                   VxdProgramBlock::kSize, answer.data(), VxdProgramBlock::kSize,
                                   &returned)) {
        return false;
    }
    return answer.status() == 0 && HighByte(answer.reg(Reg::Eax)) == 0;
}

void ShowModuleNotFound() { ShowChannelBox("BIOS Program Module Not Found !", "Program ROM"); }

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
        ShowModuleNotFound();
        return false;
    }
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
        ShowModuleNotFound();
        return false;
    }

    platform::MappedBuffer workArea(rom.flashWorkArea, sizeof rom.flashWorkArea);
    platform::MappedBuffer fSegmentBase(&rom.fSegmentBase, sizeof rom.fSegmentBase);
    if (!workArea.ok() || !fSegmentBase.ok()) return false;
    AddressList<5> list(
        {image.address(), rom.romMappedAddress, workArea.address(), fSegmentBase.address()});
    if (!list.ok()) return false;

    const uint32_t flags = ProgramFlagWord(snapshot.areaMask);
    return OnNtRoute() ? ProgramNt(rom, image, moduleAddress, flags, list.address(), workArea.address())
                       : ProgramVxd(moduleAddress, flags, list.address(), workArea.address());
}

}  // namespace tarvik
