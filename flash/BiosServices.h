#pragma once
// The BIOS service family: one register call per member (two for the
// read-modify-write members). Inputs are integers of which the low byte is used
// (the low 16 bits for counts and timer words); outputs are written through
// references. Each member's name is the caption of the channel's failure report.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvik {

// Function groups.
inline constexpr uint32_t kVideoGroup = 0x9602;
inline constexpr uint32_t kSystemGroup = 0x9610;
inline constexpr uint32_t kPowerGroup = 0x9611;
inline constexpr uint32_t kDisplayGroup = 0x9612;

bool SetAssetTag(std::string_view tag);
bool GetCpuInfo(uint8_t& cl, uint8_t& ch, uint8_t& dl, uint8_t& dh, uint16_t& bx);
// size in MiB; source 1 when the BIOS reported it, 0 when the system did.
bool GetSystemRam(uint32_t& size, uint8_t& source);
int GetVideoRam();
bool GetIdeType(int drive, uint8_t& al, uint8_t& ah);
bool GetIdeInfo(int drive, uint16_t& cx, uint8_t& dh, uint8_t& siLow);
bool GetSerialPort(int port, uint8_t& status, uint16_t& cx, uint8_t& dl, uint8_t& dh);
bool GetParellelPort(uint8_t& status, uint16_t& cx, uint8_t& dl, uint8_t& out4, uint8_t& out5);
bool GetInternalCacheStatus(uint8_t& status, uint8_t& cl);
bool GetExtCacheStatus(uint8_t& status, uint8_t& cl);
bool GetTouchPad(uint8_t& value);
bool GetPointDev(uint8_t& value);
bool EnableMemoryTest(int on);
bool GetMemoryTest(uint8_t& value);
bool EnableSilentBoot(int on);
bool GetSilentBoot(uint8_t& value);
bool EnableSimpleBoot(int on);
bool GetSimpleBoot(uint8_t& value);
bool EnableFastPOST(int on);
bool GetFastPOST(uint8_t& value);
bool EnableCDROMBoot(int on);
bool GetCDROMBoot(uint8_t& value);
// The BIOS fills the buffer with the boot sequence.
bool GetBootSeq(uint8_t* buffer, size_t size);
bool SetBootSeq(const uint8_t* sequence, size_t size);
bool AskPowerOnPasswd(uint8_t& status);
bool DisablePowerOnPasswd(uint8_t& status);
bool SetChkPowerOnPasswd(int mode, const uint8_t* password, int count, uint8_t& status);
bool SetChkSetupPasswd(int mode, const uint8_t* password, int count, uint8_t& status);
bool AskSetupPasswd(uint8_t& status);
bool DisableSetupPasswd(uint8_t& status);
bool EnablePMU(int on);
bool GetPMU(uint8_t& value);
bool EnableHotkeyBeep(int on);
bool GetHotkeyBeep(uint8_t& value);
bool EnableModemRingWakeup(int on);
bool GetModemRingWakeup(uint8_t& value);
bool SetResumeTimer(int mode, int value1, int value2, int value3, int value4, int value5);
bool GetResumeTimer(uint8_t& al, uint8_t& ch, uint8_t& dl, uint8_t& dh, uint16_t& si, uint16_t& di);
bool EnableBattLowBeep(int on);
bool GetBattLowBeep(uint8_t& value);
bool EnableSleepWhenBattLow(int on);
bool GetSleepWhenBattLow(uint8_t& value);
bool EnableDspAlwaysOn(int on);
bool GetDspAlwaysOn(uint8_t& value);
bool SetPowerButtonAction(int value1, int value2);
bool GetPowerButtonAction(int value1, uint8_t& value);
bool EnableDisplayTimer(int value);
bool GetDisplayTimer(uint8_t& value);
bool EnableHDDTimer(int value);
bool GetHDDTimer(uint8_t& value);
bool EnableSystemSleepTimer(int value);
bool GetSystemSleepTimer(uint8_t& value);
bool EnableSystemSuspendTimer(int value);
bool GetSystemSuspendTimer(uint8_t& value);
bool GetBrightnessContrastRange(uint8_t& ch, uint8_t& cl, uint8_t& dh, uint8_t& dl);
bool GetBootDisplay(uint8_t& value);
bool SetBootDisplay(int value);
bool GetDisplayDevice(uint8_t& value);
bool SetDisplayDevice(int value);
bool GetPanelType(uint8_t& value);
bool GetDisplayBrightness(uint8_t& value);
bool SetDisplayBrightness(int value);
bool GetDisplayContrast(uint8_t& value);
bool SetDisplayContrast(int value);
bool CheckMonitorConnected();
// status = AH (always written first); version = BX, the interface version.
bool WSBICheck(uint8_t& status, uint16_t& version);
bool SetHotkeyButton(int value);
bool CMOSChecksum(int mode, uint8_t& status);
bool LoadSetupDefault();
bool EnableNT40Support(int on);

}  // namespace tarvik
