/*
 * Resets system state, devices and service handles, then the current notebook's process records
 * when an environment has one.
 */
#include "os/ProcessReset.h"

#include "os/Device.h"
#include "os/Environment.h"
#include "os/Services.h"
#include "os/SystemState.h"

namespace platform {

void ResetPlatformState() {
    ResetSystemState();
    ResetDevices();
    ResetServiceHandles();
    if (base::Notebook* notebook = CurrentEnvironment().notebook) notebook->resetProcessRecords();
}

}  // namespace platform
