#include "flash/BiosServices.h"

#include <vector>

#include "flash/ChannelMessages.h"
#include "flash/FlashChannel.h"
#include "flash/ServiceRules.h"
#include "platform/AddressSpace.h"
#include "platform/System.h"

namespace tarvik {

namespace {

using Pick8 = uint8_t (*)(const BiosCallBlock&);

// Sub-function 0x2A: the boot-option byte, read with BH = 0 and written with BH = 1.
constexpr uint32_t kReadBootOptions = 0x002A;
constexpr uint32_t kWriteBootOptions = 0x012A;
constexpr uint8_t kSimpleBootBit = 0x01;
constexpr uint8_t kFastPostBit = 0x02;
constexpr uint8_t kFastPostClearMask = 0xF9;  // clears bits 1 and 2

// Reads one reply byte (the call must be carried out).
bool ReadByte(const char* name, uint32_t eax, uint32_t ebx, Pick8 pick, uint8_t& out) {
    BiosCallBlock reply;
    if (!CallCarriedOut(name, ServiceRequest(eax, ebx), reply)) return false;
    out = pick(reply);
    return true;
}

// Sets a value carried in BH with sub-function BL (the call must be carried out).
bool SetInBh(const char* name, uint32_t eax, uint32_t subFunction, int value) {
    BiosCallBlock reply;
    return CallCarriedOut(name, ServiceRequest(eax, HighLow(value, subFunction)), reply);
}

// Sets a value carried in ECX (the call must be carried out).
bool SetInEcx(const char* name, uint32_t eax, uint32_t ebx, int value) {
    BiosCallBlock request = ServiceRequest(eax, ebx);
    request.setReg(Reg::Ecx, static_cast<uint32_t>(value) & 0xFF);
    BiosCallBlock reply;
    return CallCarriedOut(name, request, reply);
}

// A status byte and CL of the cache members (the status byte is written first).
bool ReadCacheStatus(const char* name, uint32_t ebx, uint8_t& status, uint8_t& cl) {
    BiosCallBlock reply;
    if (!CallWithStatusFirst(name, ServiceRequest(kSystemGroup, ebx), reply, status)) return false;
    status = Al(reply);
    cl = Cl(reply);
    return true;
}

// Reads the boot-option byte, changes it and writes it back; the read's
// status is not examined.
bool UpdateBootOptions(const char* name, uint8_t orMask, uint8_t andMask, bool on) {
    BiosCallBlock reply;
    if (!CallBios(ServiceRequest(kSystemGroup, kReadBootOptions), reply, name)) return false;
    uint8_t options = Al(reply);
    options = on ? static_cast<uint8_t>(options | orMask) : static_cast<uint8_t>(options & andMask);
    return SetInEcx(name, kSystemGroup, kWriteBootOptions, options);
}

// A password check: BH = mode, BL = sub-function, ESI = the bytes, ECX = their count.
bool PasswordCall(const char* name, uint32_t subFunction, int mode, const uint8_t* password,
                  int count, uint8_t& status) {
    const size_t n = (password && count > 0) ? static_cast<size_t>(count & 0xFFFF) : 0;
    std::vector<uint8_t> bytes(password, password + n);
    bytes.push_back(0);  // a mapping never has zero bytes
    bool accepted = false;
    {
        platform::MappedBuffer mapped(bytes.data(), bytes.size());
        if (mapped.ok()) {
            BiosCallBlock request = ServiceRequest(kSystemGroup, HighLow(mode, subFunction));
            request.setReg(Reg::Esi, mapped.address());
            request.setReg(Reg::Ecx, static_cast<uint32_t>(n));
            accepted = CallWithStatus(name, request, status);
        }
    }
    // The copy holds the typed scan codes: wipe it before it is freed.
    volatile uint8_t* wipe = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i) wipe[i] = 0;
    return accepted;
}

// The interface version counts as older when its high byte is at most 1 and its
// low byte is below the limit: two byte tests, not a version comparison.
bool OlderInterface(uint16_t version, uint8_t lowLimit) {
    return HighByte(version) <= 1 && LowByte(version) < lowLimit;
}

constexpr uint64_t kMiB = 1024 * 1024;

}  // namespace

bool SetAssetTag(std::string_view tag) {
    std::vector<uint8_t> text(tag.begin(), tag.end());
    text.push_back(0);
    platform::MappedBuffer mapped(text.data(), text.size());
    if (!mapped.ok()) return false;
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x8113);
    request.setReg(Reg::Ecx, 0);
    request.setReg(Reg::Esi, mapped.address());
    return CallReachedBios("SetAssetTag", request);
}

bool GetCpuInfo(uint8_t& cl, uint8_t& ch, uint8_t& dl, uint8_t& dh, uint16_t& bx) {
    BiosCallBlock reply;
    if (!CallCarriedOut("GetCpuInfo", ServiceRequest(kSystemGroup, 0x0001), reply)) return false;
    cl = Cl(reply);
    ch = Ch(reply);
    dl = Dl(reply);
    dh = Dh(reply);
    bx = Bx(reply);
    return true;
}

bool GetSystemRam(uint32_t& size, uint8_t& source) {
    uint8_t status = 0;
    uint16_t version = 0;
    if (!WSBICheck(status, version)) return false;
    if (OlderInterface(version, 8)) {
        size = static_cast<uint32_t>(platform::GlobalMemoryTotal() / kMiB);
        source = 0;
        return true;
    }
    BiosCallBlock reply;
    if (!CallCarriedOut("GetSystemRam", ServiceRequest(kSystemGroup, 0x0022), reply)) return false;
    size = Cx(reply);
    source = 1;
    return true;
}

int GetVideoRam() {
    BiosCallBlock request;
    request.setReg(Reg::Eax, kVideoGroup);
    BiosCallBlock reply;
    if (!CallCarriedOut("GetVideoRam", request, reply)) return 0;
    return Al(reply) * 64;
}

bool GetIdeType(int drive, uint8_t& al, uint8_t& ah) {
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x000A);
    request.setReg(Reg::Edx, static_cast<uint32_t>(drive) & 0xFF);
    BiosCallBlock reply;
    if (!CallCarriedOut("GetIdeType", request, reply)) return false;
    al = Al(reply);
    ah = Ah(reply);
    return true;
}

bool GetIdeInfo(int drive, uint16_t& cx, uint8_t& dh, uint8_t& siLow) {
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x0009);
    request.setReg(Reg::Edx, static_cast<uint32_t>(drive) & 0xFF);
    request.setReg(Reg::Edi, 0);
    BiosCallBlock reply;
    if (!CallCarriedOut("GetIdeInfo", request, reply)) return false;
    cx = Cx(reply);
    dh = Dh(reply);
    siLow = LowByte(reply.reg(Reg::Esi));
    return true;
}

bool GetSerialPort(int port, uint8_t& status, uint16_t& cx, uint8_t& dl, uint8_t& dh) {
    BiosCallBlock reply;
    if (!CallWithStatusFirst("GetSerialPort", ServiceRequest(kSystemGroup, HighLow(port, 0x02)),
                             reply, status)) {
        return false;
    }
    status = Al(reply);
    cx = Cx(reply);
    dl = Dl(reply);
    dh = Dh(reply);
    return true;
}

bool GetParellelPort(uint8_t& status, uint16_t& cx, uint8_t& dl, uint8_t& out4, uint8_t& out5) {
    uint8_t checkStatus = 0;
    uint16_t version = 0;
    if (!WSBICheck(checkStatus, version)) {
        status = checkStatus;
        return false;
    }
    BiosCallBlock reply;
    if (!CallWithStatusFirst("GetParellelPort", ServiceRequest(kSystemGroup, 0x0003), reply,
                             status)) {
        return false;
    }
    status = Al(reply);
    cx = Cx(reply);
    dl = Dl(reply);
    if (OlderInterface(version, 5)) {
        out4 = Dh(reply);
        out5 = Bh(reply);
    } else {
        out4 = Dh(reply) & 0x3F;
        out5 = static_cast<uint8_t>((Dh(reply) >> 6) & 0x03);
    }
    return true;
}

bool GetInternalCacheStatus(uint8_t& status, uint8_t& cl) {
    return ReadCacheStatus("GetInternalCacheStatus", 0x0005, status, cl);
}

bool GetExtCacheStatus(uint8_t& status, uint8_t& cl) {
    return ReadCacheStatus("GetExtCacheStatus", 0x0004, status, cl);
}

bool GetTouchPad(uint8_t& value) {
    return ReadByte("GetTouchPad", kDisplayGroup, 0x020F, Al, value);
}

bool GetPointDev(uint8_t& value) {
    return ReadByte("GetPointDev", kDisplayGroup, 0x0001, Cl, value);
}

bool EnableMemoryTest(int on) { return SetInBh("EnableMemoryTest", kSystemGroup, 0x15, on); }

bool GetMemoryTest(uint8_t& value) {
    return ReadByte("GetMemoryTest", kSystemGroup, 0x0215, Al, value);
}

bool EnableSilentBoot(int on) { return SetInBh("EnableSilentBoot", kSystemGroup, 0x16, on); }

bool GetSilentBoot(uint8_t& value) {
    return ReadByte("GetSilentBoot", kSystemGroup, 0x0216, Al, value);
}

bool EnableSimpleBoot(int on) {
    return UpdateBootOptions("EnableSimpleBoot", kSimpleBootBit,
                             static_cast<uint8_t>(~kSimpleBootBit), on != 0);
}

bool GetSimpleBoot(uint8_t& value) {
    uint8_t options = 0;
    if (!ReadByte("GetSimpleBoot", kSystemGroup, kReadBootOptions, Al, options)) return false;
    value = (options & kSimpleBootBit) ? 1 : 0;
    return true;
}

bool EnableFastPOST(int on) {
    return UpdateBootOptions("EnableFastPOST", kFastPostBit, kFastPostClearMask, on != 0);
}

bool GetFastPOST(uint8_t& value) {
    uint8_t options = 0;
    if (!ReadByte("GetFastPOST", kSystemGroup, kReadBootOptions, Al, options)) return false;
    value = (options & kFastPostBit) ? 0 : 1;
    return true;
}

bool EnableCDROMBoot(int on) { return SetInBh("EnableCDROMBoot", kSystemGroup, 0x06, on); }

bool GetCDROMBoot(uint8_t& value) {
    return ReadByte("GetCDROMBoot", kSystemGroup, 0x0206, Al, value);
}

bool GetBootSeq(uint8_t* buffer, size_t size) {
    if (!buffer) return false;
    platform::MappedBuffer mapped(buffer, size);
    if (!mapped.ok()) return false;
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x0017);
    request.setReg(Reg::Esi, mapped.address());
    BiosCallBlock reply;
    return CallCarriedOut("GetBootSeq", request, reply);
}

bool SetBootSeq(const uint8_t* sequence, size_t size) {
    if (!sequence) return false;
    std::vector<uint8_t> bytes(sequence, sequence + size);
    platform::MappedBuffer mapped(bytes.data(), bytes.size());
    if (!mapped.ok()) return false;
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x0117);
    request.setReg(Reg::Esi, mapped.address());
    BiosCallBlock reply;
    return CallCarriedOut("SetBootSeq", request, reply);
}

bool AskPowerOnPasswd(uint8_t& status) {
    return CallWithStatus("AskPowerOnPasswd", ServiceRequest(kSystemGroup, 0x0107), status);
}

bool DisablePowerOnPasswd(uint8_t& status) {
    return CallCarriedOutWithStatus("DisablePowerOnPasswd", ServiceRequest(kSystemGroup, 0x0007),
                                    status);
}

bool SetChkPowerOnPasswd(int mode, const uint8_t* password, int count, uint8_t& status) {
    return PasswordCall("SetChkPowerOnPasswd", 0x07, mode, password, count, status);
}

bool SetChkSetupPasswd(int mode, const uint8_t* password, int count, uint8_t& status) {
    return PasswordCall("SetChkSetupPasswd", 0x08, mode, password, count, status);
}

bool AskSetupPasswd(uint8_t& status) {
    return CallWithStatus("AskSetupPasswd", ServiceRequest(kSystemGroup, 0x0108), status);
}

bool DisableSetupPasswd(uint8_t& status) {
    return CallWithStatus("DisableSetupPasswd", ServiceRequest(kSystemGroup, 0x0008), status);
}

bool EnablePMU(int on) { return SetInBh("EnablePMU", kPowerGroup, 0x01, on); }

bool GetPMU(uint8_t& value) { return ReadByte("GetPMU", kPowerGroup, 0x0081, Bh, value); }

bool EnableHotkeyBeep(int on) { return SetInBh("EnableHotkeyBeep", kSystemGroup, 0x21, on); }

bool GetHotkeyBeep(uint8_t& value) {
    return ReadByte("GetHotkeyBeep", kSystemGroup, 0x0221, Al, value);
}

bool EnableModemRingWakeup(int on) {
    return SetInBh("EnableModemRingWakeup", kPowerGroup, 0x05, on);
}

bool GetModemRingWakeup(uint8_t& value) {
    return ReadByte("GetModemRingWakeup", kPowerGroup, 0x0205, Al, value);
}

bool SetResumeTimer(int mode, int value1, int value2, int value3, int value4, int value5) {
    BiosCallBlock request = ServiceRequest(kPowerGroup, HighLow(mode, 0x06));
    request.setReg(Reg::Ecx, HighLow(value1, 0));
    request.setReg(Reg::Edx, HighLow(value3, value2));
    request.setReg(Reg::Esi, static_cast<uint32_t>(value4) & 0xFFFF);
    request.setReg(Reg::Edi, static_cast<uint32_t>(value5) & 0xFFFF);
    BiosCallBlock reply;
    return CallCarriedOut("SetResumeTimer", request, reply);
}

bool GetResumeTimer(uint8_t& al, uint8_t& ch, uint8_t& dl, uint8_t& dh, uint16_t& si,
                    uint16_t& di) {
    BiosCallBlock reply;
    if (!CallCarriedOut("GetResumeTimer", ServiceRequest(kPowerGroup, 0x0206), reply)) return false;
    al = Al(reply);
    ch = Ch(reply);
    dl = Dl(reply);
    dh = Dh(reply);
    si = Si(reply);
    di = Di(reply);
    return true;
}

bool EnableBattLowBeep(int on) { return SetInBh("EnableBattLowBeep", kPowerGroup, 0x08, on); }

bool GetBattLowBeep(uint8_t& value) {
    return ReadByte("GetBattLowBeep", kPowerGroup, 0x0208, Al, value);
}

bool EnableSleepWhenBattLow(int on) {
    return SetInBh("EnableSleepWhenBattLow", kPowerGroup, 0x09, on);
}

bool GetSleepWhenBattLow(uint8_t& value) {
    return ReadByte("GetSleepWhenBattLow", kPowerGroup, 0x0209, Al, value);
}

bool EnableDspAlwaysOn(int on) { return SetInBh("EnableDspAlwaysOn", kPowerGroup, 0x0D, on); }

bool GetDspAlwaysOn(uint8_t& value) {
    return ReadByte("GetDspAlwaysOn", kPowerGroup, 0x020D, Al, value);
}

bool SetPowerButtonAction(int value1, int value2) {
    BiosCallBlock request = ServiceRequest(kDisplayGroup, 0x0127);
    request.setReg(Reg::Ecx, HighLow(value1, value2));
    BiosCallBlock reply;
    return CallCarriedOut("SetPowerButtonAction", request, reply);
}

bool GetPowerButtonAction(int value1, uint8_t& value) {
    BiosCallBlock request = ServiceRequest(kDisplayGroup, 0x0027);
    request.setReg(Reg::Ecx, HighLow(value1, 0));
    BiosCallBlock reply;
    if (!CallCarriedOut("GetPowerButtonAction", request, reply)) return false;
    value = Cl(reply);
    return true;
}

bool EnableDisplayTimer(int value) {
    return SetInBh("EnableDisplayTimer", kPowerGroup, 0x02, value);
}

bool GetDisplayTimer(uint8_t& value) {
    return ReadByte("GetDisplayTimer", kPowerGroup, 0x0082, Bh, value);
}

bool EnableHDDTimer(int value) { return SetInBh("EnableHDDTimer", kPowerGroup, 0x03, value); }

bool GetHDDTimer(uint8_t& value) { return ReadByte("GetHDDTimer", kPowerGroup, 0x0083, Bh, value); }

bool EnableSystemSleepTimer(int value) {
    return SetInBh("EnableSystemSleepTimer", kPowerGroup, 0x04, value);
}

bool GetSystemSleepTimer(uint8_t& value) {
    return ReadByte("GetSystemSleepTimer", kPowerGroup, 0x0084, Bh, value);
}

bool EnableSystemSuspendTimer(int value) {
    return SetInBh("EnableSystemSuspendTimer", kPowerGroup, 0x0A, value);
}

bool GetSystemSuspendTimer(uint8_t& value) {
    return ReadByte("GetSystemSuspendTimer", kPowerGroup, 0x008A, Bh, value);
}

bool GetBrightnessContrastRange(uint8_t& ch, uint8_t& cl, uint8_t& dh, uint8_t& dl) {
    BiosCallBlock reply;
    if (!CallCarriedOut("GetBrightnessContrastRange", ServiceRequest(kDisplayGroup, 0x0008),
                        reply)) {
        return false;
    }
    ch = Ch(reply);
    cl = Cl(reply);
    dh = Dh(reply);
    dl = Dl(reply);
    return true;
}

bool GetBootDisplay(uint8_t& value) {
    return ReadByte("GetBootDisplay", kDisplayGroup, 0x000A, Cl, value);
}

bool SetBootDisplay(int value) { return SetInEcx("SetBootDisplay", kDisplayGroup, 0x010A, value); }

bool GetDisplayDevice(uint8_t& value) {
    return ReadByte("GetDisplayDevice", kDisplayGroup, 0x000B, Cl, value);
}

bool SetDisplayDevice(int value) {
    return SetInEcx("SetDisplayDevice", kDisplayGroup, 0x010B, value);
}

bool GetPanelType(uint8_t& value) {
    return ReadByte("GetPanelType", kDisplayGroup, 0x000D, Al, value);
}

bool GetDisplayBrightness(uint8_t& value) {
    return ReadByte("GetDisplayBrightness", kDisplayGroup, 0x0007, Cl, value);
}

bool SetDisplayBrightness(int value) {
    return SetInEcx("SetDisplayBrightness", kDisplayGroup, 0x0107, value);
}

bool GetDisplayContrast(uint8_t& value) {
    return ReadByte("GetDisplayContrast", kDisplayGroup, 0x0006, Cl, value);
}

bool SetDisplayContrast(int value) {
    return SetInEcx("SetDisplayContrast", kDisplayGroup, 0x0106, value);
}

bool CheckMonitorConnected() {
    BiosCallBlock reply;
    return CallCarriedOut("CheckMonitorConnected", ServiceRequest(kDisplayGroup, 0x000C), reply);
}

bool WSBICheck(uint8_t& status, uint16_t& version) {
    BiosCallBlock reply;
    if (!CallWithStatusFirst("WSBICheck", ServiceRequest(kSystemGroup, 0x0000), reply, status))
        return false;
    version = Bx(reply);
    return true;
}

bool SetHotkeyButton(int value) { return SetInBh("SetHotkeyButton", kDisplayGroup, 0x05, value); }

bool CMOSChecksum(int mode, uint8_t& status) {
    BiosCallBlock reply;
    return CallWithStatusFirst("CMOSChecksum", ServiceRequest(kSystemGroup, HighLow(mode, 0x12)),
                               reply, status);
}

bool LoadSetupDefault() {
    BiosCallBlock reply;
    return CallCarriedOut("LoadSetupDefault", ServiceRequest(kSystemGroup, 0x0014), reply);
}

bool EnableNT40Support(int on) {
    const char* name = "EnableNT40Support";
    BiosCallBlock reply;
    if (!CallBios(ServiceRequest(kPowerGroup, HighLow(on, 0x11)), reply, name)) return false;
    if (reply.refused()) {
        ReportChannelFailure("Function not supported.", name);
        return false;
    }
    return true;
}

}  // namespace tarvik
