/*
 * Wraps BIOS service calls. Each one builds a BiosCallBlock request for a function group and a
 * sub-function, sends it through the call helpers and unpacks bytes or words of the reply's
 * registers into out-parameters. Members that take or return one value are rows of kMembers; Row
 * finds a row by name at compile time, and CallMember runs it through Read or Set. Members that
 * need buffers, several registers or a read-modify-write are written out by hand. A buffer handed
 * to the BIOS is mapped with MappedBuffer for the length of the call, and its address goes into
 * ESI.
 */
#include "flash/BiosServices.h"

#include <iterator>
#include <vector>

#include "flash/ChannelMessages.h"
#include "flash/FlashChannel.h"
#include "flash/ServiceRules.h"
#include "os/AddressSpace.h"
#include "os/System.h"

namespace tarvik {

namespace {

// Sub-function 0x2A: the boot-option byte, read with BH = 0 and written with BH = 1.
constexpr uint32_t kReadBootOptions = 0x002A;
constexpr uint32_t kWriteBootOptions = 0x012A;
// Simple boot is bit 0 and fast POST is bit 1 of the boot-option byte.
constexpr uint8_t kSimpleBootBit = 0x01;
constexpr uint8_t kFastPostBit = 0x02;
constexpr uint8_t kFastPostClearMask = 0xF9;  // clears bits 1 and 2

using In = MemberInput;
using Rule = MemberRule;
using Out = MemberOutput;

// The members of one call, one row each: name, function group, sub-function,
// the register carrying the value, the result rule and the byte read back.
constexpr ServiceMember kMembers[] = {
    {"GetTouchPad", kDisplayGroup, 0x020F, In::None, Rule::CarriedOut, Out::Al},
    {"GetPointDev", kDisplayGroup, 0x0001, In::None, Rule::CarriedOut, Out::Cl},
    {"EnableMemoryTest", kSystemGroup, 0x15, In::ValueInBh, Rule::CarriedOut},
    {"GetMemoryTest", kSystemGroup, 0x0215, In::None, Rule::CarriedOut, Out::Al},
    {"EnableSilentBoot", kSystemGroup, 0x16, In::ValueInBh, Rule::CarriedOut},
    {"GetSilentBoot", kSystemGroup, 0x0216, In::None, Rule::CarriedOut, Out::Al},
    {"GetSimpleBoot", kSystemGroup, kReadBootOptions, In::None, Rule::CarriedOut, Out::Al},
    {"GetFastPOST", kSystemGroup, kReadBootOptions, In::None, Rule::CarriedOut, Out::Al},
    {"EnableCDROMBoot", kSystemGroup, 0x06, In::ValueInBh, Rule::CarriedOut},
    {"GetCDROMBoot", kSystemGroup, 0x0206, In::None, Rule::CarriedOut, Out::Al},
    {"AskPowerOnPasswd", kSystemGroup, 0x0107, In::None, Rule::Status},
    {"DisablePowerOnPasswd", kSystemGroup, 0x0007, In::None, Rule::CarriedOutWithStatus},
    {"AskSetupPasswd", kSystemGroup, 0x0108, In::None, Rule::Status},
    {"DisableSetupPasswd", kSystemGroup, 0x0008, In::None, Rule::Status},
    {"EnablePMU", kPowerGroup, 0x01, In::ValueInBh, Rule::CarriedOut},
    {"GetPMU", kPowerGroup, 0x0081, In::None, Rule::CarriedOut, Out::Bh},
    {"EnableHotkeyBeep", kSystemGroup, 0x21, In::ValueInBh, Rule::CarriedOut},
    {"GetHotkeyBeep", kSystemGroup, 0x0221, In::None, Rule::CarriedOut, Out::Al},
    {"EnableModemRingWakeup", kPowerGroup, 0x05, In::ValueInBh, Rule::CarriedOut},
    {"GetModemRingWakeup", kPowerGroup, 0x0205, In::None, Rule::CarriedOut, Out::Al},
    {"EnableBattLowBeep", kPowerGroup, 0x08, In::ValueInBh, Rule::CarriedOut},
    {"GetBattLowBeep", kPowerGroup, 0x0208, In::None, Rule::CarriedOut, Out::Al},
    {"EnableSleepWhenBattLow", kPowerGroup, 0x09, In::ValueInBh, Rule::CarriedOut},
    {"GetSleepWhenBattLow", kPowerGroup, 0x0209, In::None, Rule::CarriedOut, Out::Al},
    {"EnableDspAlwaysOn", kPowerGroup, 0x0D, In::ValueInBh, Rule::CarriedOut},
    {"GetDspAlwaysOn", kPowerGroup, 0x020D, In::None, Rule::CarriedOut, Out::Al},
    {"EnableDisplayTimer", kPowerGroup, 0x02, In::ValueInBh, Rule::CarriedOut},
    {"GetDisplayTimer", kPowerGroup, 0x0082, In::None, Rule::CarriedOut, Out::Bh},
    {"EnableHDDTimer", kPowerGroup, 0x03, In::ValueInBh, Rule::CarriedOut},
    {"GetHDDTimer", kPowerGroup, 0x0083, In::None, Rule::CarriedOut, Out::Bh},
    {"EnableSystemSleepTimer", kPowerGroup, 0x04, In::ValueInBh, Rule::CarriedOut},
    {"GetSystemSleepTimer", kPowerGroup, 0x0084, In::None, Rule::CarriedOut, Out::Bh},
    {"EnableSystemSuspendTimer", kPowerGroup, 0x0A, In::ValueInBh, Rule::CarriedOut},
    {"GetSystemSuspendTimer", kPowerGroup, 0x008A, In::None, Rule::CarriedOut, Out::Bh},
    {"GetBootDisplay", kDisplayGroup, 0x000A, In::None, Rule::CarriedOut, Out::Cl},
    {"SetBootDisplay", kDisplayGroup, 0x010A, In::ValueInEcx, Rule::CarriedOut},
    {"GetDisplayDevice", kDisplayGroup, 0x000B, In::None, Rule::CarriedOut, Out::Cl},
    {"SetDisplayDevice", kDisplayGroup, 0x010B, In::ValueInEcx, Rule::CarriedOut},
    {"GetPanelType", kDisplayGroup, 0x000D, In::None, Rule::CarriedOut, Out::Al},
    {"GetDisplayBrightness", kDisplayGroup, 0x0007, In::None, Rule::CarriedOut, Out::Cl},
    {"SetDisplayBrightness", kDisplayGroup, 0x0107, In::ValueInEcx, Rule::CarriedOut},
    {"GetDisplayContrast", kDisplayGroup, 0x0006, In::None, Rule::CarriedOut, Out::Cl},
    {"SetDisplayContrast", kDisplayGroup, 0x0106, In::ValueInEcx, Rule::CarriedOut},
    {"CheckMonitorConnected", kDisplayGroup, 0x000C, In::None, Rule::CarriedOut},
    {"SetHotkeyButton", kDisplayGroup, 0x05, In::ValueInBh, Rule::CarriedOut},
    {"CMOSChecksum", kSystemGroup, 0x12, In::ValueInBh, Rule::StatusFirst},
    {"LoadSetupDefault", kSystemGroup, 0x0014, In::None, Rule::CarriedOut},
};

// Runs at compile time: Row returns the first row with a matching name, so a second row with the
// same name would be silently ignored if this check did not stop the build.
consteval bool RowNamesAreUnique() {
    for (size_t i = 0; i < std::size(kMembers); ++i) {
        for (size_t j = i + 1; j < std::size(kMembers); ++j) {
            if (std::string_view(kMembers[i].name) == kMembers[j].name) return false;
        }
    }
    return true;
}
static_assert(RowNamesAreUnique(), "a member has two rows");

// The row of a member, found at compile time: a name without a row does not build.
consteval const ServiceMember& Row(std::string_view name) {
    for (const ServiceMember& member : kMembers) {
        if (name == member.name) return member;
    }
    // Throwing inside a consteval function makes the call not a constant expression, which is how
    // a name without a row fails to build.
    throw "no row for this member";
}

// A member that returns one byte (or its status) and takes no value.
bool Read(const ServiceMember& member, uint8_t& value) { return CallMember(member, 0, value); }

// A member that takes a value and returns nothing.
bool Set(const ServiceMember& member, int value) {
    // A set member's output byte is thrown away.
    uint8_t unused = 0;
    return CallMember(member, value, unused);
}

// A status byte and CL of the cache members (the status byte is written first).
bool ReadCacheStatus(const char* name, uint32_t ebx, uint8_t& status, uint8_t& cl) {
    BiosCallBlock reply;
    // Only on success is status set to AL of the reply and cl to its CL.
    if (!CallWithStatusFirst(name, ServiceRequest(kSystemGroup, ebx), reply, status)) return false;
    status = Al(reply);
    cl = Cl(reply);
    return true;
}

// Reads the boot-option byte, changes it and writes it back; the read's
// status is not examined.
bool UpdateBootOptions(const char* name, uint8_t orMask, uint8_t andMask, bool on) {
    BiosCallBlock reply;
    // The read uses BH = 0; if the call fails, nothing is written.
    if (!CallBios(ServiceRequest(kSystemGroup, kReadBootOptions), reply, name)) return false;
    uint8_t options = Al(reply);
    // With options 0x07, turning fast POST off (mask 0xF9) gives 0x01; with options 0x06, turning
    // simple boot on (or 0x01) gives 0x07.
    options = on ? static_cast<uint8_t>(options | orMask) : static_cast<uint8_t>(options & andMask);
    // The write is a row built here, not one from kMembers, so that it carries the caller's name;
    // the new byte goes in ECX under sub-function 0x012A.
    return Set(
        ServiceMember{name, kSystemGroup, kWriteBootOptions, In::ValueInEcx, Rule::CarriedOut},
        options);
}

// A password check: BH = mode, BL = sub-function, ESI = the bytes, ECX = their count.
bool PasswordCall(const char* name, uint32_t subFunction, int mode, const uint8_t* password,
                  int count, uint8_t& status) {
    // Only the low 16 bits of count are used (0x10003 becomes 3); a null password or a count of
    // zero or less sends no bytes.
    const size_t n = (password && count > 0) ? static_cast<size_t>(count & 0xFFFF) : 0;
    std::vector<uint8_t> bytes(password, password + n);
    bytes.push_back(0);  // a mapping never has zero bytes
    bool accepted = false;
    {
        // The inner scope ends the mapping before the bytes are wiped.
        platform::MappedBuffer mapped(bytes.data(), bytes.size());
        if (mapped.ok()) {
            // With mode 1 and sub-function 0x07, EBX becomes HighLow(1, 0x07) = 0x0107.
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
    // With limit 8, version 0x0107 is older (high 1, low 7); 0x0205 is not (high 2); 0x0009 is not
    // (low 9 is not below 8).
    return HighByte(version) <= 1 && LowByte(version) < lowLimit;
}

// Converts the system's byte total to MiB in GetSystemRam.
constexpr uint64_t kMiB = 1024 * 1024;

}  // namespace

bool SetAssetTag(std::string_view tag) {
    // The tag gets a closing zero byte so the mapped text ends in 0.
    std::vector<uint8_t> text(tag.begin(), tag.end());
    text.push_back(0);
    platform::MappedBuffer mapped(text.data(), text.size());
    if (!mapped.ok()) return false;
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x8113);
    request.setReg(Reg::Ecx, 0);
    request.setReg(Reg::Esi, mapped.address());
    // Success here means only that the call reached the BIOS; no other rule is applied to the
    // reply.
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
    // The interface version picks the source. An older interface (low byte below 8) gets the
    // system's memory total, 536870912 bytes giving 512, with source 0. A newer one takes CX from
    // the BIOS, with source 1.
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
    // The request carries only the group in EAX. The result is AL times 64, so AL 8 gives 512; a
    // failed call gives 0.
    return Al(reply) * 64;
}

bool GetIdeType(int drive, uint8_t& al, uint8_t& ah) {
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x000A);
    // Only the drive number's low byte goes into EDX, so 0x181 becomes 0x81.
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
    // EDI is cleared before the call.
    request.setReg(Reg::Edi, 0);
    BiosCallBlock reply;
    if (!CallCarriedOut("GetIdeInfo", request, reply)) return false;
    cx = Cx(reply);
    dh = Dh(reply);
    // Only the low byte of the reply's ESI is kept.
    siLow = LowByte(reply.reg(Reg::Esi));
    return true;
}

bool GetSerialPort(int port, uint8_t& status, uint16_t& cx, uint8_t& dl, uint8_t& dh) {
    BiosCallBlock reply;
    // The port goes in BH and sub-function 0x02 in BL, so port 1 gives EBX 0x0102.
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
    // When the version check fails, its status is passed out as this call's status.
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
    // An older interface (low byte below 5) returns the two values in DH and BH. A newer one packs
    // both into DH: DH 0xC5 gives out4 0x05 (low six bits) and out5 3 (top two bits).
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
    // The internal cache uses sub-function 0x0005 and the external one 0x0004; both go through
    // ReadCacheStatus.
    return ReadCacheStatus("GetInternalCacheStatus", 0x0005, status, cl);
}

bool GetExtCacheStatus(uint8_t& status, uint8_t& cl) {
    return ReadCacheStatus("GetExtCacheStatus", 0x0004, status, cl);
}

bool GetTouchPad(uint8_t& value) { return Read(Row("GetTouchPad"), value); }

bool GetPointDev(uint8_t& value) { return Read(Row("GetPointDev"), value); }

bool EnableMemoryTest(int on) { return Set(Row("EnableMemoryTest"), on); }

bool GetMemoryTest(uint8_t& value) { return Read(Row("GetMemoryTest"), value); }

bool EnableSilentBoot(int on) { return Set(Row("EnableSilentBoot"), on); }

bool GetSilentBoot(uint8_t& value) { return Read(Row("GetSilentBoot"), value); }

bool EnableSimpleBoot(int on) {
    return UpdateBootOptions("EnableSimpleBoot", kSimpleBootBit,
                             static_cast<uint8_t>(~kSimpleBootBit), on != 0);
}

bool GetSimpleBoot(uint8_t& value) {
    uint8_t options = 0;
    if (!Read(Row("GetSimpleBoot"), options)) return false;
    // Only bit 0 of the option byte is reported, as 0 or 1.
    value = (options & kSimpleBootBit) ? 1 : 0;
    return true;
}

bool EnableFastPOST(int on) {
    return UpdateBootOptions("EnableFastPOST", kFastPostBit, kFastPostClearMask, on != 0);
}

bool GetFastPOST(uint8_t& value) {
    uint8_t options = 0;
    if (!Read(Row("GetFastPOST"), options)) return false;
    // The bit is reported inverted: 1 when bit 1 is clear, so options 0x02 give 0.
    value = (options & kFastPostBit) ? 0 : 1;
    return true;
}

bool EnableCDROMBoot(int on) { return Set(Row("EnableCDROMBoot"), on); }

bool GetCDROMBoot(uint8_t& value) { return Read(Row("GetCDROMBoot"), value); }

bool GetBootSeq(uint8_t* buffer, size_t size) {
    if (!buffer) return false;
    // The caller's buffer is mapped in place, so the reply lands directly in it.
    platform::MappedBuffer mapped(buffer, size);
    if (!mapped.ok()) return false;
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x0017);
    request.setReg(Reg::Esi, mapped.address());
    BiosCallBlock reply;
    return CallCarriedOut("GetBootSeq", request, reply);
}

bool SetBootSeq(const uint8_t* sequence, size_t size) {
    if (!sequence) return false;
    // The const input is copied so that a writable buffer can be mapped.
    std::vector<uint8_t> bytes(sequence, sequence + size);
    platform::MappedBuffer mapped(bytes.data(), bytes.size());
    if (!mapped.ok()) return false;
    BiosCallBlock request = ServiceRequest(kSystemGroup, 0x0117);
    request.setReg(Reg::Esi, mapped.address());
    BiosCallBlock reply;
    return CallCarriedOut("SetBootSeq", request, reply);
}

bool AskPowerOnPasswd(uint8_t& status) { return Read(Row("AskPowerOnPasswd"), status); }

// Goes through Read because the row's CarriedOutWithStatus rule returns a status byte.
bool DisablePowerOnPasswd(uint8_t& status) { return Read(Row("DisablePowerOnPasswd"), status); }

bool SetChkPowerOnPasswd(int mode, const uint8_t* password, int count, uint8_t& status) {
    // Sub-functions 0x07 and 0x08 are the same ones the power-on and setup password rows use in
    // BL.
    return PasswordCall("SetChkPowerOnPasswd", 0x07, mode, password, count, status);
}

bool SetChkSetupPasswd(int mode, const uint8_t* password, int count, uint8_t& status) {
    return PasswordCall("SetChkSetupPasswd", 0x08, mode, password, count, status);
}

bool AskSetupPasswd(uint8_t& status) { return Read(Row("AskSetupPasswd"), status); }

bool DisableSetupPasswd(uint8_t& status) { return Read(Row("DisableSetupPasswd"), status); }

bool EnablePMU(int on) { return Set(Row("EnablePMU"), on); }

bool GetPMU(uint8_t& value) { return Read(Row("GetPMU"), value); }

bool EnableHotkeyBeep(int on) { return Set(Row("EnableHotkeyBeep"), on); }

bool GetHotkeyBeep(uint8_t& value) { return Read(Row("GetHotkeyBeep"), value); }

bool EnableModemRingWakeup(int on) { return Set(Row("EnableModemRingWakeup"), on); }

bool GetModemRingWakeup(uint8_t& value) { return Read(Row("GetModemRingWakeup"), value); }

bool SetResumeTimer(int mode, int value1, int value2, int value3, int value4, int value5) {
    // Mode goes in BH with 0x06 in BL. value1 goes in CH; value3 and value2 go in DH and DL; ESI
    // and EDI take the low 16 bits of value4 and value5. value1 = 2 gives ECX 0x0200.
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

bool EnableBattLowBeep(int on) { return Set(Row("EnableBattLowBeep"), on); }

bool GetBattLowBeep(uint8_t& value) { return Read(Row("GetBattLowBeep"), value); }

bool EnableSleepWhenBattLow(int on) { return Set(Row("EnableSleepWhenBattLow"), on); }

bool GetSleepWhenBattLow(uint8_t& value) { return Read(Row("GetSleepWhenBattLow"), value); }

bool EnableDspAlwaysOn(int on) { return Set(Row("EnableDspAlwaysOn"), on); }

bool GetDspAlwaysOn(uint8_t& value) { return Read(Row("GetDspAlwaysOn"), value); }

bool SetPowerButtonAction(int value1, int value2) {
    BiosCallBlock request = ServiceRequest(kDisplayGroup, 0x0127);
    // value1 goes in CH and value2 in CL; value1 = 1 with value2 = 3 gives ECX 0x0103.
    request.setReg(Reg::Ecx, HighLow(value1, value2));
    BiosCallBlock reply;
    return CallCarriedOut("SetPowerButtonAction", request, reply);
}

bool GetPowerButtonAction(int value1, uint8_t& value) {
    BiosCallBlock request = ServiceRequest(kDisplayGroup, 0x0027);
    // value1 goes in CH with CL zero; the answer is read back from the reply's CL.
    request.setReg(Reg::Ecx, HighLow(value1, 0));
    BiosCallBlock reply;
    if (!CallCarriedOut("GetPowerButtonAction", request, reply)) return false;
    value = Cl(reply);
    return true;
}

bool EnableDisplayTimer(int value) { return Set(Row("EnableDisplayTimer"), value); }

bool GetDisplayTimer(uint8_t& value) { return Read(Row("GetDisplayTimer"), value); }

bool EnableHDDTimer(int value) { return Set(Row("EnableHDDTimer"), value); }

bool GetHDDTimer(uint8_t& value) { return Read(Row("GetHDDTimer"), value); }

bool EnableSystemSleepTimer(int value) { return Set(Row("EnableSystemSleepTimer"), value); }

bool GetSystemSleepTimer(uint8_t& value) { return Read(Row("GetSystemSleepTimer"), value); }

bool EnableSystemSuspendTimer(int value) { return Set(Row("EnableSystemSuspendTimer"), value); }

bool GetSystemSuspendTimer(uint8_t& value) { return Read(Row("GetSystemSuspendTimer"), value); }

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

bool GetBootDisplay(uint8_t& value) { return Read(Row("GetBootDisplay"), value); }

bool SetBootDisplay(int value) { return Set(Row("SetBootDisplay"), value); }

bool GetDisplayDevice(uint8_t& value) { return Read(Row("GetDisplayDevice"), value); }

bool SetDisplayDevice(int value) { return Set(Row("SetDisplayDevice"), value); }

bool GetPanelType(uint8_t& value) { return Read(Row("GetPanelType"), value); }

bool GetDisplayBrightness(uint8_t& value) { return Read(Row("GetDisplayBrightness"), value); }

bool SetDisplayBrightness(int value) { return Set(Row("SetDisplayBrightness"), value); }

bool GetDisplayContrast(uint8_t& value) { return Read(Row("GetDisplayContrast"), value); }

bool SetDisplayContrast(int value) { return Set(Row("SetDisplayContrast"), value); }

// Only whether the call was carried out counts; no value is read back.
bool CheckMonitorConnected() { return Set(Row("CheckMonitorConnected"), 0); }

bool WSBICheck(uint8_t& status, uint16_t& version) {
    BiosCallBlock reply;
    // On success the interface version is taken from the reply's BX.
    if (!CallWithStatusFirst("WSBICheck", ServiceRequest(kSystemGroup, 0x0000), reply, status))
        return false;
    version = Bx(reply);
    return true;
}

bool SetHotkeyButton(int value) { return Set(Row("SetHotkeyButton"), value); }

bool CMOSChecksum(int mode, uint8_t& status) {
    // Mode reaches BH through the row's ValueInBh input; the StatusFirst rule fills status.
    return CallMember(Row("CMOSChecksum"), mode, status);
}

bool LoadSetupDefault() { return Set(Row("LoadSetupDefault"), 0); }

bool EnableNT40Support(int on) {
    const char* name = "EnableNT40Support";
    BiosCallBlock reply;
    // The on flag goes in BH and sub-function 0x11 in BL of the power group.
    if (!CallBios(ServiceRequest(kPowerGroup, HighLow(on, 0x11)), reply, name)) return false;
    // The call went through, but a status equal to the refusal value is still reported on the
    // channel and returned as a failure.
    if (reply.refused()) {
        ReportChannelFailure("Function not supported.", name);
        return false;
    }
    return true;
}

}  // namespace tarvik
