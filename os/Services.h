#pragma once
// The service control manager: services are keys under
// kHKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services; running state is kept in
// the machine directory so that separate processes see it.

#include <cstdint>
#include <string>

namespace platform {

using ScHandle = intptr_t;  // 0: no handle

enum : uint32_t {
    kSERVICE_KERNEL_DRIVER = 0x1,
    kSERVICE_WIN32_OWN_PROCESS = 0x10,
    kSERVICE_DEMAND_START = 0x3,
    kSERVICE_ERROR_NORMAL = 0x1,
    kSC_MANAGER_ALL_ACCESS = 0xF003F,
    kSERVICE_ALL_ACCESS = 0xF01FF,
    kSERVICE_START = 0x10,
    kSERVICE_STOP = 0x20,
};

// Fails on the 9x route, and while the machine's "service_manager" fault holds.
ScHandle OpenSCManagerA(uint32_t access);
ScHandle OpenServiceA(ScHandle manager, const std::string& name, uint32_t access);
ScHandle CreateServiceA(ScHandle manager, const std::string& name, const std::string& displayName,
                        uint32_t access, uint32_t serviceType, uint32_t startType,
                        uint32_t errorControl, const std::string& binaryPath);
// Loads a kernel driver from its image path or, without one, from the drivers
// directory; refuses a missing or foreign driver file.
bool StartServiceA(ScHandle service);
bool StopService(ScHandle service);  // the stop control
bool DeleteService(ScHandle service);
bool CloseServiceHandle(ScHandle handle);

// Whether the named service is running now.
bool IsServiceRunning(const std::string& name);

// Forgets every open service-manager handle (process reset).
void ResetServiceHandles();

}  // namespace platform
