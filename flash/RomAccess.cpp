#include <cstring>
#include <optional>

#include "core/ProcessState.h"
#include "flash/AddressList.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "os/AddressSpace.h"

namespace tarvik {

namespace {

const char kRomInfoCaption[] = "GetROMInfo";
const char kRomDataCaption[] = "GetROMData";

// Size, flags, place and kept boot block of the ROM from the registers of the
// flash report. A boot block larger than the ROM is the whole ROM.
void DecodeRomReport(BiosImageInfo& rom, uint32_t ebx, uint32_t ecx, uint32_t edx, uint32_t edi) {
    rom.romPhysAddress = edi;
    rom.length = (ecx & 0xFF) * 0x10000u;
    rom.romFlags = edx & 0xFF;
    rom.bootBlockSize = ebx < rom.length ? ebx : rom.length;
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

// The flash report: EAX = 0x9616, EBX = 0, ESI = the work area, EDI = the
// address list, offset 72 = the F-segment base (the 9x route sends the
// registers only).
BiosCallBlock RomReportRequest(const RomReportBuffers& buffers, uint32_t fSegmentBase) {
    BiosCallBlock request;
    request.setReg(Reg::Eax, kFlashFunction);
    request.setReg(Reg::Ebx, kFlashReport);
    request.setReg(Reg::Esi, buffers.workArea.address());
    request.setReg(Reg::Edi, buffers.list.address());
    request.set32(bios_call::kFSegmentBase, fSegmentBase);
    return request;
}

}  // namespace

bool GetROMInfo(BiosImageInfo& rom) {
    const FlashRoute& route = CurrentFlashRoute();
    std::memset(rom.flashRomType, 0, sizeof rom.flashRomType);
    std::optional<uint32_t> base = route.fSegmentBase(kRomInfoCaption);
    if (!base) return false;
    rom.fSegmentBase = *base;

    RomReportBuffers buffers(rom);
    if (!buffers.ok()) return false;
    BiosCallBlock reply;
    if (!route.callBios(RomReportRequest(buffers, rom.fSegmentBase), reply, kRomInfoCaption) ||
        !route.flashReplyAccepted(reply)) {
        return false;
    }
    DecodeRomReport(rom, reply.reg(Reg::Ebx), reply.reg(Reg::Ecx), reply.reg(Reg::Edx),
                    reply.reg(Reg::Edi));
    return true;
}

bool GetROMData(uint32_t physAddr, uint32_t length, uint8_t* dest) {
    if (!dest) return false;
    return CurrentFlashRoute().copyPhysical(physAddr, length, dest,
                                            process.romImage.romMappedAddress, kRomDataCaption);
}

}  // namespace tarvik
