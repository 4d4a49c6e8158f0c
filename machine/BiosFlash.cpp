// The flash interface of the BIOS (0x9616): sub-function 0 reports the flash
// ROM, sub-function 1 programs it.

#include <algorithm>
#include <cstring>

#include "base/AddressSpace.h"
#include "base/FileLock.h"
#include "base/LittleEndian.h"
#include "machine/Bios.h"
#include "machine/BiosMemory.h"
#include "machine/BiosSettings.h"
#include "machine/BootModel.h"
#include "machine/FlashBlockWriter.h"
#include "machine/FlashRequestChecks.h"
#include "machine/MachineDirectory.h"
#include "machine/PhysicalMemory.h"
#include "machine/RomFile.h"

namespace machine {

using base::AddressSpace;
using base::Get16;
using base::Get32;
using base::Put32;

namespace {

// AX of every flash interface call; BL picks the sub-function.
constexpr uint16_t kFlashFunction = 0x9616;
// The group whose interface check is answered even when the ROM would not boot.
constexpr uint16_t kSystemGroup = 0x9610;
constexpr uint8_t kInterfaceCheck = 0x00;
constexpr uint8_t kRomInfo = 0;
constexpr uint8_t kProgram = 1;
// When bit 0 of ECX is clear, programming keeps the ROM's current boot block.
constexpr uint32_t kProgramAll = 0x01;        // flag bit 0: also the boot block
// When set, a successful programming stores load_cmos_defaults = 1 in the settings.
constexpr uint32_t kLoadCmosDefaults = 0x02;  // flag bit 1
// Only its four characters go into the work area, not the terminating zero.
constexpr char kWorkAreaMagic[] = "TKWA";

// A refusal echoes the caller's registers with the status in AH.
BiosReply Refused(const Registers& in, uint8_t status) {
    BiosReply reply{BiosStatus::Refused, in};
    reply.regs.setAh(status);
    return reply;
}

BiosReply Done(Registers regs) {
    regs.setAh(kBiosOk);
    return BiosReply{BiosStatus::Done, regs};
}

}  // namespace

// Layout: bytes 0 to 3 the magic, 4 to 7 the nonce, 8 to 11 the ROM size, 12 to 15 the ROM's
// physical address, 16 to 63 zero, 64 to 67 the check word. program rebuilds the same 68 bytes and
// refuses any difference, so an area made with another nonce or ROM size fails.
void FillWorkArea(uint8_t* area, uint32_t nonce, uint32_t romSize) {
    std::memset(area, 0, kWorkAreaSize);
    std::memcpy(area, kWorkAreaMagic, 4);
    Put32(area, 4, nonce);
    Put32(area, 8, romSize);
    Put32(area, 12, RomPhysicalAddress(romSize));
    // A check word over the rest, so that a damaged copy is told apart.
    uint32_t sum = 0;
    // The check word runs over bytes 0 to 63 as sum = sum * 31 + byte, wrapping at 32 bits.
    for (uint32_t i = 0; i < kWorkAreaSize - 4; ++i) sum = sum * 31 + area[i];
    Put32(area, kWorkAreaSize - 4, sum);
}

Bios::Bios(std::string dir) : dir_(std::move(dir)), config_(ReadMachineConfig(dir_)) {}

BiosReply Bios::call(const Registers& in) {
    if (in.ax() == kFlashFunction) {
        // Programming needs the driver's block; it never comes as a plain call.
        if (in.bl() == kRomInfo) return flashInfo(in);
        return Refused(in, kBiosUnsupported);
    }
    // From the boot block alone the BIOS offers the flash interface and the
    // interface check that programming asks first; nothing else.
    const bool interfaceCheck = in.ax() == kSystemGroup && in.bl() == kInterfaceCheck;
    // Boot is assessed afresh at each call, from what dir_ holds at that moment.
    if (!interfaceCheck && AssessBoot(dir_).boots != Boots::Yes) {
        return Refused(in, kBiosUnsupported);
    }
    return serviceCall(in);
}

BiosReply Bios::flashInfo(const Registers& in) {
    // A configured fault named rom_info makes every ROM information call fail.
    if (config_.hasFault("rom_info")) return Refused(in, kBiosRejected);
    if (!RomInfoRegistersDefined(in)) return Refused(in, kBiosRejected);
    std::optional<std::vector<uint8_t>> rom = ReadRomFile(dir_);
    if (!rom) return Refused(in, kBiosRejected);
    AddressSpace& space = AddressSpace::instance();
    uint8_t* workArea = space.resolve(in.esi, kWorkAreaSize);
    std::optional<std::vector<uint32_t>> list = ReadAddressList(in.edi);
    // The list needs at least two entries; any further entries are ignored.
    if (!workArea || !list || list->size() < 2) return Refused(in, kBiosRejected);
    // Entry 0: the caller's F-segment base variable; entry 1: a variable
    // holding the address of the part-name buffer.
    std::optional<uint32_t> typeAddress = ReadMapped32((*list)[1]);
    uint8_t* typeBuffer = typeAddress ? space.resolve(*typeAddress, kFlashRomTypeSize) : nullptr;
    // Entry 0 only has to be mapped for four bytes.
    if (!space.resolve((*list)[0], 4) || !typeBuffer) return Refused(in, kBiosRejected);

    uint32_t romSize = uint32_t(rom->size());
    FillWorkArea(workArea, MachineNonce(dir_), romSize);
    // The part name is cut to 26 characters so the terminator fits the 27-byte buffer; e.g. a
    // 30-character name keeps its first 26.
    size_t nameLength = std::min<size_t>(config_.flashPart.size(), kFlashRomTypeSize - 1);
    std::memcpy(typeBuffer, config_.flashPart.data(), nameLength);
    typeBuffer[nameLength] = 0;
    // From here on the physical memory windows show the ROM's bytes.
    PhysicalMemory::instance().show(*rom);

    Registers out = in;
    // EBX: the top bytes kept when programming is asked to keep the boot block.
    out.ebx = std::min(config_.bootBlockSize, romSize);
    // ECX counts whole segments; any remainder smaller than kSegmentSize is dropped.
    out.ecx = romSize / kSegmentSize;
    out.edx = config_.romFlags & 0xFF;
    out.edi = RomPhysicalAddress(romSize);
    return Done(out);
}

BiosReply Bios::program(const ProgramRequest& request) {
    const Registers& in = request.regs;
    if (in.ax() != kFlashFunction || in.bl() != kProgram) return Refused(in, kBiosUnsupported);
    if (config_.hasFault("program")) return Refused(in, kBiosRejected);
    if (!ProgramRegistersDefined(in)) return Refused(in, kBiosRejected);

    // The exclusive lock is held until return, over the read, the write and the reread, so other
    // holders of rom.lock wait until programming ends.
    base::FileLock romLock(StateDir(dir_) + "/rom.lock", base::FileLock::Mode::Exclusive);
    std::optional<std::vector<uint8_t>> rom = ReadRomFile(dir_);
    if (!romLock.locked() || !rom) return Refused(in, kBiosRejected);
    uint32_t romSize = uint32_t(rom->size());

    AddressSpace& space = AddressSpace::instance();
    uint8_t expected[kWorkAreaSize];
    // The expected area is rebuilt from the nonce and the ROM size now on disk, so an area handed
    // out before the ROM size changed no longer matches.
    FillWorkArea(expected, MachineNonce(dir_), romSize);
    const uint8_t* workArea = space.resolve(request.workAreaAddress, kWorkAreaSize);
    if (!workArea || std::memcmp(workArea, expected, kWorkAreaSize) != 0) {
        return Refused(in, kBiosRejected);
    }
    std::optional<std::vector<uint32_t>> list = ReadAddressList(in.esi);
    if (!list || list->empty()) return Refused(in, kBiosRejected);
    uint32_t imageAddress = request.imageAddress.value_or((*list)[0]);
    uint32_t length = request.length.value_or(romSize);
    const uint8_t* image = space.resolve(imageAddress, length);
    // The length must be exactly the ROM size, so a shorter or longer block is refused even when
    // it is mapped.
    if (length != romSize || !image) return Refused(in, kBiosRejected);
    // ProgramAddressListHandedOut must accept the list together with the image and work-area
    // addresses.
    if (!ProgramAddressListHandedOut(*list, imageAddress, request.workAreaAddress)) {
        return Refused(in, kBiosRejected);
    }
    const uint8_t* module = space.resolve(request.moduleAddress, 4);
    // The module must start with "A!FR" and lie where ModuleInsideImageOrRomCopy allows, given the
    // image address and the ROM size.
    if (!module || std::memcmp(module, "A!FR", 4) != 0 ||
        !ModuleInsideImageOrRomCopy(request.moduleAddress, imageAddress, romSize)) {
        return Refused(in, kBiosRejected);
    }

    const bool bootBlockToo = (in.ecx & kProgramAll) != 0;
    std::vector<uint8_t> programmed(image, image + length);
    // Keeping the boot block overwrites the image's top bytes with the ROM's; e.g. a 0x40000-byte
    // ROM with a 0x4000-byte boot block keeps bytes 0x3C000 to 0x3FFFF. The min keeps the copy
    // inside both buffers.
    if (!bootBlockToo) {
        uint32_t bootBlock = std::min(config_.bootBlockSize, romSize);
        std::copy(rom->end() - bootBlock, rom->end(), programmed.end() - bootBlock);
    }
    const bool written = WriteFlashInBlocks(dir_, config_, programmed, *rom, bootBlockToo);
    // The driver's windows show what the flash holds now, also after a failed write.
    if (std::optional<std::vector<uint8_t>> now = ReadRomFile(dir_)) {
        PhysicalMemory::instance().show(*now);
    }
    // A failed write returns only after the windows are refreshed, and the CMOS flag is then not
    // set.
    if (!written) return Refused(in, kBiosRejected);
    if (in.ecx & kLoadCmosDefaults) BiosSettings(dir_).setNumber("load_cmos_defaults", 1);
    // Success echoes the input registers with AH 0.
    return Done(in);
}

}  // namespace machine
