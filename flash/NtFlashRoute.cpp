// The NT route: the kernel driver "\\.\flash" and its 80-byte request blocks.

#include "core/ProcessState.h"
#include "flash/ChannelMessages.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "flash/FlashService.h"
#include "os/AddressSpace.h"

namespace tarvik {

namespace {

// Opened with open-existing, so the device must already exist, which needs the driver service
// started.
const char kNtDeviceName[] = "\\\\.\\flash";
// Sent in EDX with every program request; the 9x route puts nothing in EDX.
constexpr uint32_t kProgramEdx = 4096;

// Sends the block with the I/O control code, 80 bytes each way; a request that
// cannot be delivered reports "DeviceIoControl failed, Error: %d" with the caption.
bool SendNtRequest(uint32_t code, const BiosCallBlock& request, BiosCallBlock& reply,
                   const char* caption) {
    // The reply is written only after a delivered request, so a failed call leaves the caller's
    // reply unchanged.
    BiosCallBlock answer;
    uint32_t returned = 0;
    if (!platform::DeviceIoControl(process.flashDeviceHandle, code, request.data(),
                                   BiosCallBlock::kSize, answer.data(), BiosCallBlock::kSize,
                                   &returned)) {
        ReportDeviceIoControlFailed(caption);
        return false;
    }
    reply = answer;
    return true;
}

// Every request is one 80-byte BiosCallBlock sent through SendNtRequest, and a refused flash reply
// shows a message.
class NtRoute final : public FlashRoute {
  public:
    const char* name() const override { return "NT"; }

    // The service loads the copy in the drivers directory, made from the file
    // in the current directory.
    std::string missingDriverFile() const override {
        // Either the file in the current directory or the copy already in the drivers directory is
        // enough; the returned name is empty when one is found.
        const bool found =
            FileExists(kFlashDriverFile) == 1 || FileExists(FlashDriverTargetPath()) == 1;
        return found ? std::string() : kFlashDriverFile;
    }

    platform::Handle openDriver() const override {
        // Read access, shared reading and the overlapped flag, against the existing device only.
        return platform::CreateFileA(kNtDeviceName, platform::kGENERIC_READ,
                                     platform::kFILE_SHARE_READ, platform::kOPEN_EXISTING,
                                     platform::kFILE_FLAG_OVERLAPPED);
    }

    bool callBios(const BiosCallBlock& request, BiosCallBlock& reply,
                  const char* caption) const override {
        return SendNtRequest(kIoctlNtBiosCall, request, reply, caption);
    }

    bool flashReplyAccepted(const BiosCallBlock& reply) const override {
        // A refused reply reports the returned EAX before failing.
        if (!reply.refused()) return true;
        ReportFunctionNotSupported(reply.reg(Reg::Eax));
        return false;
    }

    // The base query: offset 72 set to all ones; the reply's status is not examined.
    std::optional<uint32_t> fSegmentBase(const char* caption) const override {
        BiosCallBlock query;
        query.set32(bios_call::kFSegmentBase, 0xFFFFFFFFu);
        BiosCallBlock reply;
        if (!callBios(query, reply, caption)) return std::nullopt;
        // The base is whatever the driver wrote back at the same offset.
        return reply.get32(bios_call::kFSegmentBase);
    }

    bool copyPhysical(uint32_t physAddr, uint32_t length, uint8_t* dest, uint32_t& mappedAddress,
                      const char* caption) const override {
        // The destination is mapped so the driver can write the ROM bytes into it; a failed
        // mapping returns false with no message.
        platform::MappedBuffer destination(dest, length);
        if (!destination.ok()) return false;
        BiosCallBlock request;
        request.set32(bios_call::kPhysAddress, physAddr);
        request.set32(bios_call::kDestAddress, destination.address());
        request.set32(bios_call::kLength, length);
        BiosCallBlock reply;
        if (!SendNtRequest(kIoctlNtReadRom, request, reply, caption) ||
            !flashReplyAccepted(reply)) {
            return false;
        }
        // The mapped address comes back in EBX; GetROMData stores it in
        // process.romImage.romMappedAddress.
        mappedAddress = reply.reg(Reg::Ebx);
        return true;
    }

    bool program(const ProgramRequest& job, const char* caption) const override {
        BiosCallBlock request;
        request.setReg(Reg::Eax, kFlashFunction);
        request.setReg(Reg::Ebx, kFlashProgram);
        request.setReg(Reg::Ecx, job.flags);
        request.setReg(Reg::Edx, kProgramEdx);
        request.setReg(Reg::Esi, job.listAddress);
        // Beyond the registers, this block carries the image address, ROM size and ROM flags that
        // the 9x program block does not.
        request.set32(bios_call::kImageAddress, job.imageAddress);
        request.set32(bios_call::kLength, job.romSize);
        request.set32(bios_call::kModuleAddress, job.moduleAddress);
        request.set32(bios_call::kWorkAreaAddress, job.workAreaAddress);
        request.set32(bios_call::kRomFlags, job.romFlags);
        BiosCallBlock reply;
        return SendNtRequest(kIoctlNtProgram, request, reply, caption) && flashReplyAccepted(reply);
    }

    bool forcedRestart() const override { return true; }

    // Installation is delegated to InstallDriverService.
    void installService() const override { InstallDriverService(); }

    bool programsInBackground() const override { return true; }
};

}  // namespace

const FlashRoute& NtFlashRoute() {
    static const NtRoute route;
    return route;
}

}  // namespace tarvik
