#pragma once
// The failure boxes of the flash channel: no owner window, one OK button.

#include <cstdint>

namespace tarvik {

// "DeviceIoControl failed, Error: %d" with the system's last error code.
void ShowDeviceIoControlFailed(const char* caption);
// "Function not supported, Status: %d" with the BIOS's status byte (AH of the
// returned EAX): the driver reports no other status than "refused".
void ShowFunctionNotSupported(uint32_t replyEax);
void ShowChannelBox(const char* text, const char* caption);

}  // namespace tarvik
