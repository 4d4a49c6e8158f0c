/*
 * Serves the simulated flash driver's device-control calls on one of two routes, NT or VxD, each
 * with its own fixed-size request blocks. control checks the code against the route and the exact
 * block sizes, then works on a copy of the request. It dispatches to a handler that writes its
 * reply into the copy, and copies the result to the caller's output only on success. Every call,
 * failed or not, is recorded through RecordRequest. BIOS calls and programming go to a Bios built
 * for the machine directory on each request; physical ranges are turned into addresses through
 * PhysicalMemory's windows.
 */
#include "machine/FlashDriver.h"

#include <cstring>
#include <vector>

#include "base/AddressSpace.h"
#include "base/LittleEndian.h"
#include "machine/Bios.h"
#include "machine/BootModel.h"
#include "machine/FlashRequestChecks.h"
#include "machine/MachineConfig.h"
#include "machine/PhysicalMemory.h"
#include "machine/RequestLog.h"
#include "machine/RomFile.h"

namespace machine {

using base::AddressSpace;
using base::Get16;
using base::Get32;
using base::Put32;

namespace {

// BiosCallBlock offsets.
constexpr size_t kStatus = 0;
constexpr size_t kRegisters = 4;  // EAX, EBX, ECX, EDX, ESI, EDI
// EBX inside the register area, the second register after kRegisters; physicalCopy returns the
// window address there.
constexpr size_t kEbx = 8;
constexpr size_t kPhysicalAddress = 44;
constexpr size_t kImageAddress = 48;
constexpr size_t kDestination = 56;
constexpr size_t kLength = 60;
constexpr size_t kModuleAddress = 64;
constexpr size_t kWorkAreaAddress = 68;
constexpr size_t kFSegmentBase = 72;

// VxdCallBlock / VxdProgramBlock / PhysMapBlock offsets.
constexpr size_t kVxdRegisters = 0;
// Follows the six registers at kVxdRegisters, which fill bytes 0 to 23.
constexpr size_t kVxdStatus = 28;
constexpr size_t kVxdModuleAddress = 32;
constexpr size_t kVxdWorkAreaAddress = 36;
constexpr size_t kMapPhysical = 0;
constexpr size_t kMapLength = 4;
constexpr size_t kMapLinear = 8;
constexpr uint32_t kVxdFailed = 1;
// With kRomInfoSubFunction in BL, this AX is the ROM-info call that biosCall refuses unless the F
// segment base was handed out.
constexpr uint16_t kFlashFunctionCode = 0x9616;
constexpr uint8_t kRomInfoSubFunction = 0;

Registers ReadRegisters(const uint8_t* block, size_t at) {
    Registers r;
    r.eax = Get32(block, at);
    r.ebx = Get32(block, at + 4);
    r.ecx = Get32(block, at + 8);
    r.edx = Get32(block, at + 12);
    r.esi = Get32(block, at + 16);
    r.edi = Get32(block, at + 20);
    return r;
}

void WriteRegisters(uint8_t* block, size_t at, const Registers& r) {
    Put32(block, at, r.eax);
    Put32(block, at + 4, r.ebx);
    Put32(block, at + 8, r.ecx);
    Put32(block, at + 12, r.edx);
    Put32(block, at + 16, r.esi);
    Put32(block, at + 20, r.edi);
}

void WriteNtReply(uint8_t* block, const BiosReply& reply) {
    // Any status other than Done reads as kStatusFailed; the registers are written back either
    // way.
    Put32(block, kStatus, reply.status == BiosStatus::Done ? 0 : kStatusFailed);
    WriteRegisters(block, kRegisters, reply.regs);
}

void WriteVxdReply(uint8_t* block, const BiosReply& reply) {
    WriteRegisters(block, kVxdRegisters, reply.regs);
    Put32(block, kVxdStatus, reply.status == BiosStatus::Done ? 0 : kVxdFailed);
}

// Zero for an unknown code, which control rejects as not supported.
uint32_t BlockSize(uint32_t code) {
    switch (code) {
        case kIoctlBiosCall:
        case kIoctlPhysicalCopy:
        case kIoctlProgram:
            return kBiosCallBlockSize;
        case kIoctlVxdCall:
            return kVxdCallBlockSize;
        case kIoctlVxdPhysMap:
            return kPhysMapBlockSize;
        case kIoctlVxdProgram:
            return kVxdProgramBlockSize;
    }
    return 0;
}

// NT codes have bits 8 to 11 clear; any other code belongs to the VxD route.
bool IsNtCode(uint32_t code) { return (code & 0xF00) == 0x000; }

}  // namespace

std::unique_ptr<FlashDriver> FlashDriver::Load(const std::string& dir, DriverRoute route) {
    std::optional<std::vector<uint8_t>> rom = ReadRomFile(dir);
    // A notebook that does not boot runs no driver.
    if (!rom || AssessBoot(dir).boots == Boots::No) return nullptr;
    // The ROM is put into physical memory before the driver exists, so later window lookups see
    // this ROM.
    PhysicalMemory::instance().show(*rom);
    return std::unique_ptr<FlashDriver>(new FlashDriver(dir, route));
}

IoResult FlashDriver::control(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out,
                              uint32_t outSize) {
    IoResult result;
    uint32_t size = BlockSize(code);
    // A code of the other route counts as unsupported, e.g. a VxD code sent to an NT driver.
    if (size == 0 || IsNtCode(code) != (route_ == DriverRoute::Nt)) {
        result.error = kErrorNotSupported;
    } else if (inSize != size || outSize != size || in == nullptr || out == nullptr) {
        result.error = kErrorInvalidParameter;
    }
    if (result.error != 0) {
        // Rejected requests are recorded with no data.
        RecordRequest(code, nullptr, 0, nullptr, 0, false);
        return result;
    }
    // Buffered transfer: the reply is written over a copy of the request.
    std::vector<uint8_t> block(in, in + size);
    switch (code) {
        case kIoctlBiosCall:
            biosCall(block.data());
            break;
        case kIoctlPhysicalCopy:
            physicalCopy(block.data());
            break;
        case kIoctlProgram:
            ntProgram(block.data());
            break;
        case kIoctlVxdCall:
            vxdCall(block.data());
            break;
        case kIoctlVxdPhysMap:
            // Only vxdPhysMap can fail the call itself; the other handlers report failure inside
            // the block.
            result.error = vxdPhysMap(block.data());
            break;
        case kIoctlVxdProgram:
            vxdProgram(block.data());
            break;
    }
    if (result.error != 0) {
        // On failure the caller's output is left untouched.
        RecordRequest(code, in, size, nullptr, 0, false);
        return result;
    }
    std::memcpy(out, block.data(), size);
    RecordRequest(code, in, size, out, size, true);
    result.delivered = true;
    result.bytesReturned = size;
    return result;
}

void FlashDriver::biosCall(uint8_t* block) {
    // A base-query value asks only for the F segment window address; no BIOS call is made.
    if (Get32(block, kFSegmentBase) == kBaseQuery) {
        Put32(block, kStatus, 0);
        Put32(block, kFSegmentBase, PhysicalMemory::kFSegmentWindow);
        return;
    }
    const Registers in = ReadRegisters(block, kRegisters);
    if (in.ax() == kFlashFunctionCode && in.bl() == kRomInfoSubFunction &&
        !FSegmentBaseHandedOut(Get32(block, kFSegmentBase))) {
        // The refusal echoes the input registers with AH set to kBiosRejected.
        BiosReply refused{BiosStatus::Refused, in};
        refused.regs.setAh(kBiosRejected);
        WriteNtReply(block, refused);
        return;
    }
    // A Bios is built for the directory on every call.
    WriteNtReply(block, Bios(dir_).call(in));
}

void FlashDriver::physicalCopy(uint8_t* block) {
    uint32_t physical = Get32(block, kPhysicalAddress);
    uint32_t length = Get32(block, kLength);
    std::optional<uint32_t> window = PhysicalMemory::instance().windowAddress(physical, length);
    AddressSpace& space = AddressSpace::instance();
    // Both ends are resolved for the full length, so a range that runs outside the address space
    // fails.
    uint8_t* destination = space.resolve(Get32(block, kDestination), length);
    const uint8_t* source = window ? space.resolve(*window, length) : nullptr;
    // The rom_data fault fails every copy, as does a destination reaching into the driver's own
    // window.
    if (ReadMachineConfig(dir_).hasFault("rom_data") || !destination || !source ||
        TargetsDriverWindow(Get32(block, kDestination), length)) {
        Put32(block, kStatus, kStatusFailed);
        return;
    }
    // memmove, because source and destination lie in the one address space and may overlap.
    std::memmove(destination, source, length);
    Put32(block, kStatus, 0);
    // EBX reports the window address the data came from.
    Put32(block, kEbx, *window);
}

void FlashDriver::ntProgram(uint8_t* block) {
    ProgramRequest request;
    request.regs = ReadRegisters(block, kRegisters);
    request.moduleAddress = Get32(block, kModuleAddress);
    request.workAreaAddress = Get32(block, kWorkAreaAddress);
    request.imageAddress = Get32(block, kImageAddress);
    request.length = Get32(block, kLength);
    // The NT route passes the image address and length along with the registers.
    WriteNtReply(block, Bios(dir_).program(request));
}

void FlashDriver::vxdCall(uint8_t* block) {
    WriteVxdReply(block, Bios(dir_).call(ReadRegisters(block, kVxdRegisters)));
}

uint32_t FlashDriver::vxdPhysMap(uint8_t* block) {
    uint32_t physical = Get32(block, kMapPhysical);
    std::optional<uint32_t> window =
        PhysicalMemory::instance().windowAddress(physical, Get32(block, kMapLength));
    // The block has no status: a range that cannot be mapped fails the call.
    bool romRange = physical >= PhysicalMemory::kFSegmentPhysical + PhysicalMemory::kFSegmentSize;
    if (!window || (romRange && ReadMachineConfig(dir_).hasFault("rom_data"))) {
        return kErrorInvalidParameter;
    }
    Put32(block, kMapLinear, *window);
    return 0;
}

void FlashDriver::vxdProgram(uint8_t* block) {
    ProgramRequest request;
    request.regs = ReadRegisters(block, kVxdRegisters);
    request.moduleAddress = Get32(block, kVxdModuleAddress);
    request.workAreaAddress = Get32(block, kVxdWorkAreaAddress);
    // The VxD block carries no image address or length; those fields of the request stay at their
    // defaults.
    WriteVxdReply(block, Bios(dir_).program(request));
}

}  // namespace machine
