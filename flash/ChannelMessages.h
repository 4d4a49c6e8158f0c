#pragma once
// The failure reports of the flash channel, handed to the installed
// FlashReporter (flash/FlashReporter.h).

#include <cstdint>

namespace tarvik {

// "DeviceIoControl failed, Error: %d" with the system's last error code.
void ReportDeviceIoControlFailed(const char* caption);
// "Function not supported, Status: %d" with the BIOS's status byte (AH of the
// returned EAX): the driver reports no other status than "refused".
void ReportFunctionNotSupported(uint32_t replyEax);
void ReportChannelFailure(const char* text, const char* caption);

}  // namespace tarvik
