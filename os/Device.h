#pragma once
// Devices opened by name and driven with I/O controls, and the thread's last error.

#include <cstdint>
#include <string>

#include "os/WinError.h"

namespace platform {

using Handle = intptr_t;
inline constexpr Handle kINVALID_HANDLE_VALUE = -1;

// Access, sharing, disposition and flag values of CreateFileA.
enum : uint32_t {
    kGENERIC_READ = 0x80000000u,
    kGENERIC_WRITE = 0x40000000u,
    kFILE_SHARE_READ = 0x1,
    kFILE_SHARE_WRITE = 0x2,
    kCREATE_NEW = 1,
    kOPEN_EXISTING = 3,
    kFILE_FLAG_DELETE_ON_CLOSE = 0x04000000u,
    kFILE_FLAG_OVERLAPPED = 0x40000000u,
};

// Opens "\\.\flash" (only while the service "flash" runs) or "\\.\TKVXD.VXD"
// (loads the 9x driver for as long as the handle is open).
Handle CreateFileA(const std::string& name, uint32_t access, uint32_t share, uint32_t disposition,
                   uint32_t flags);
bool CloseHandle(Handle handle);

// Sends an I/O control; the driver completes it before the call returns.
bool DeviceIoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t* bytesReturned);

uint32_t GetLastError();
void SetLastError(uint32_t error);

// Closes every open device handle and starts the numbering again (process reset).
void ResetDevices();

}  // namespace platform
