// The 9x route: the virtual device driver "\\.\TKVXD.VXD", loaded while its
// handle is open, and its register, mapping and programming blocks. No failure
// on this route is reported.

#include <cstring>

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "flash/FlashRoute.h"
#include "os/AddressSpace.h"
#include "os/Files.h"

namespace tarvik {

namespace {

const char kNineXDeviceName[] = "\\\\.\\TKVXD.VXD";

// The F segment as the 9x driver maps it: 0xFFFF bytes from 0xF0000.
constexpr uint32_t kFSegmentPhys = 0xF0000;
constexpr uint32_t kFSegmentMapLength = 0xFFFF;

// Sends a block whose input and output buffers have the same size; the answer
// starts as a copy of the block. False when the request cannot be delivered.
template <size_t N>
bool SendNineXRequest(uint32_t code, const RequestBlock<N>& block, RequestBlock<N>& answer) {
    answer = block;
    uint32_t returned = 0;
    return platform::DeviceIoControl(process.flashDeviceHandle, code, block.data(),
                                     static_cast<uint32_t>(N), answer.data(),
                                     static_cast<uint32_t>(N), &returned);
}

// A flash request was carried out: block status 0 and AH of the returned EAX 0.
bool CarriedOut(uint32_t status, uint32_t eax) { return status == 0 && HighByte(eax) == 0; }

// Asks the driver to map a physical range; the linear address, or none.
std::optional<uint32_t> MapPhysical(uint32_t physAddr, uint32_t length) {
    PhysMapBlock block;
    block.set32(phys_map::kPhysAddress, physAddr);
    block.set32(phys_map::kLength, length);
    PhysMapBlock answer;
    if (!SendNineXRequest(kIoctlVxdMapPhysical, block, answer)) return std::nullopt;
    return answer.get32(phys_map::kLinearAddress);
}

class NineXRoute final : public FlashRoute {
  public:
    const char* name() const override { return "9x"; }

    // Opening the device loads the file from the current or the system directory.
    std::string missingDriverFile() const override {
        return platform::FileExists(kNineXDriverFile) ? std::string() : kNineXDriverFile;
    }

    // No access rights, no sharing, create-new and delete-on-close: opening
    // loads the driver and closing the handle unloads it.
    platform::Handle openDriver() const override {
        return platform::CreateFileA(kNineXDeviceName, 0, 0, platform::kCREATE_NEW,
                                     platform::kFILE_FLAG_DELETE_ON_CLOSE);
    }

    // The driver takes the registers only; the reply gets status and registers
    // and nothing else.
    bool callBios(const BiosCallBlock& request, BiosCallBlock& reply, const char*) const override {
        if (request.get8(bios_call::kByte40) != 0 || request.get8(bios_call::kByte41) != 0) {
            return false;
        }
        VxdCallBlock block;
        for (size_t r = 0; r < kRegisterCount; ++r) {
            block.setReg(static_cast<Reg>(r), request.reg(static_cast<Reg>(r)));
        }
        VxdCallBlock answer;
        if (!SendNineXRequest(kIoctlVxdBiosCall, block, answer)) return false;
        reply.set32(bios_call::kStatus, answer.status() != 0 ? bios_call::kRefused : 0);
        for (size_t r = 0; r < kRegisterCount; ++r) {
            reply.setReg(static_cast<Reg>(r), answer.reg(static_cast<Reg>(r)));
        }
        return true;
    }

    bool flashReplyAccepted(const BiosCallBlock& reply) const override {
        return CarriedOut(reply.refused() ? 1 : 0, reply.reg(Reg::Eax));
    }

    std::optional<uint32_t> fSegmentBase(const char*) const override {
        return MapPhysical(kFSegmentPhys, kFSegmentMapLength);
    }

    // The driver maps the range; the program reads it through the address
    // space, and only when the whole range lies inside that mapping.
    bool copyPhysical(uint32_t physAddr, uint32_t length, uint8_t* dest, uint32_t& mappedAddress,
                      const char*) const override {
        std::optional<uint32_t> linear = MapPhysical(physAddr, length);
        if (!linear) return false;
        mappedAddress = *linear;
        const uint8_t* source = platform::ResolveAddress(*linear, length);
        if (!source) return false;
        std::memcpy(dest, source, length);
        return true;
    }

    // EDX carries nothing on this route; the module and work area follow the registers.
    bool program(const ProgramRequest& job, const char*) const override {
        VxdProgramBlock block;
        block.setReg(Reg::Eax, kFlashFunction);
        block.setReg(Reg::Ebx, kFlashProgram);
        block.setReg(Reg::Ecx, job.flags);
        block.setReg(Reg::Esi, job.listAddress);
        block.set32(vxd_program::kModuleAddress, job.moduleAddress);
        block.set32(vxd_program::kWorkAreaAddress, job.workAreaAddress);
        VxdProgramBlock answer;
        if (!SendNineXRequest(kIoctlVxdProgram, block, answer)) return false;
        return CarriedOut(answer.status(), answer.reg(Reg::Eax));
    }

    bool forcedRestart() const override { return false; }

    void installService() const override {}

    bool programsInBackground() const override { return false; }
};

}  // namespace

const FlashRoute& NineXFlashRoute() {
    static const NineXRoute route;
    return route;
}

}  // namespace tarvik
