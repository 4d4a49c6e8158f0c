#include "platform/ProcessReset.h"

#include "machine/PhysicalMemory.h"
#include "machine/RequestLog.h"
#include "platform/Device.h"
#include "platform/Internet.h"
#include "platform/Services.h"

namespace platform {

void ResetPlatformState() {
    ResetDevices();
    ResetServiceHandles();
    ResetInternetLimits();
    machine::ClearRequestLog();
    machine::ResetPhysicalMemory();
}

}  // namespace platform
