#include <cstring>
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

const char kRomInfoCaption[] = "GetROMInfo";
const char kRomDataCaption[] = "GetROMData";

// The F segment as the 9x driver maps it: 0xFFFF bytes from 0xF0000.
constexpr uint32_t kFSegmentPhys = 0xF0000;
constexpr uint32_t kFSegmentMapLength = 0xFFFF;

// Asks the 9x driver to map a physical range; the linear address, or none.
std::optional<uint32_t> MapPhysical(uint32_t physAddr, uint32_t length) {
    PhysMapBlock block;
    block.set32(phys_map::kPhysAddress, physAddr);
    block.set32(phys_map::kLength, length);
    PhysMapBlock answer = block;
    uint32_t returned = 0;
    if (!platform::DeviceIoControl(process.flashDeviceHandle, kIoctlVxdMapPhysical, block.data(),
                                   PhysMapBlock::kSize, answer.data(), PhysMapBlock::kSize,
                                   &returned)) {
        return std::nullopt;
    }
    return answer.get32(phys_map::kLinearAddress);
}

// Size, flags and place of the ROM from the registers of the flash report.
void DecodeRomReport(BiosImageInfo& rom, uint32_t ecx, uint32_t edx, uint32_t edi) {
    rom.romPhysAddress = edi;
    rom.length = (ecx & 0xFF) * 0x10000u;
    rom.romFlags = edx & 0xFF;
}

// The buffers the flash report writes into, mapped for the request.
struct RomReportBuffers {
    explicit RomReportBuffers(BiosImageInfo& rom)
        : workArea(rom.flashWorkArea, sizeof rom.flashWorkArea),
          fSegmentBase(&rom.fSegmentBase, sizeof rom.fSegmentBase),
          romType(rom.flashRomType, sizeof rom.flashRomType),
          romTypeAddress(romType.address()),
          list({fSegmentBase.address(), romTypeAddress.address()}) {}

    bool ok() const {
        return workArea.ok() && fSegmentBase.ok() && romType.ok() && romTypeAddress.ok() &&
               list.ok();
    }

    platform::MappedBuffer workArea;
    platform::MappedBuffer fSegmentBase;
    platform::MappedBuffer romType;
    MappedWord romTypeAddress;
    AddressList<3> list;
};

bool GetRomInfoNt(BiosImageInfo& rom) {
    BiosCallBlock baseQuery;
    baseQuery.set32(bios_call::kFSegmentBase, 0xFFFFFFFFu);
    BiosCallBlock reply;
    if (!CallBios(baseQuery, reply, kRomInfoCaption)) return false;
    rom.fSegmentBase = reply.get32(bios_call::kFSegmentBase);

    RomReportBuffers buffers(rom);
    if (!buffers.ok()) return false;
    BiosCallBlock request;
    request.setReg(Reg::Eax, kFlashFunction);
    request.setReg(Reg::Ebx, 0);
    request.setReg(Reg::Esi, buffers.workArea.address());
    request.setReg(Reg::Edi, buffers.list.address());
    request.set32(bios_call::kFSegmentBase, rom.fSegmentBase);
    if (!CallBios(request, reply, kRomInfoCaption)) return false;
    if (reply.refused()) {
        ShowFunctionNotSupported(reply.reg(Reg::Eax));
        return false;
    }
    DecodeRomReport(rom, reply.reg(Reg::Ecx), reply.reg(Reg::Edx), reply.reg(Reg::Edi));
    return true;
}

bool GetRomInfoVxd(BiosImageInfo& rom) {
    std::optional<uint32_t> fSegment = MapPhysical(kFSegmentPhys, kFSegmentMapLength);
    if (!fSegment) return false;
    rom.fSegmentBase = *fSegment;

    RomReportBuffers buffers(rom);
    if (!buffers.ok()) return false;
    VxdCallBlock block;
    block.setReg(Reg::Eax, kFlashFunction);
    block.setReg(Reg::Ebx, 0);
    block.setReg(Reg::Esi, buffers.workArea.address());
    block.setReg(Reg::Edi, buffers.list.address());
    VxdCallBlock answer = block;
    uint32_t returned = 0;
    if (!platform::DeviceIoControl(process.flashDeviceHandle, kIoctlVxdBiosCall, block.data(),
                                   VxdCallBlock::kSize, answer.data(), VxdCallBlock::kSize,
                                   &returned)) {
        return false;
    }
    if (answer.status() != 0 || HighByte(answer.reg(Reg::Eax)) != 0) return false;
    DecodeRomReport(rom, answer.reg(Reg::Ecx), answer.reg(Reg::Edx), answer.reg(Reg::Edi));
    return true;
}

bool GetRomDataNt(uint32_t physAddr, uint32_t length, uint8_t* dest) {
    platform::MappedBuffer destination(dest, length);
    if (!destination.ok()) return false;
    BiosCallBlock request;
    request.set32(bios_call::kPhysAddress, physAddr);
    request.set32(bios_call::kDestAddress, destination.address());
    request.set32(bios_call::kLength, length);
    BiosCallBlock reply;
    if (!SendNtFlashRequest(kIoctlNtReadRom, request, reply, kRomDataCaption)) return false;
    process.romImage.romMappedAddress = reply.reg(Reg::Ebx);
    return true;
}

// The driver maps the range; the program reads it through the address space,
// and only when the whole range lies inside that mapping.
bool GetRomDataVxd(uint32_t physAddr, uint32_t length, uint8_t* dest) {
    std::optional<uint32_t> linear = MapPhysical(physAddr, length);
    if (!linear) return false;
    process.romImage.romMappedAddress = *linear;
    const uint8_t* source = platform::ResolveAddress(*linear, length);
    if (!source) return false;
    std::memcpy(dest, source, length);
    return true;
}

}  // namespace

bool GetROMInfo(BiosImageInfo& rom) {
    std::memset(rom.flashRomType, 0, sizeof rom.flashRomType);
    return OnNtRoute() ? GetRomInfoNt(rom) : GetRomInfoVxd(rom);
}

bool GetROMData(uint32_t physAddr, uint32_t length, uint8_t* dest) {
    if (!dest) return false;
    return OnNtRoute() ? GetRomDataNt(physAddr, length, dest)
                       : GetRomDataVxd(physAddr, length, dest);
}

}  // namespace tarvik
