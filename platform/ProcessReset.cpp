/*
 * Puts system state, devices, service handles and Internet limits back to their defaults, then
 * clears the notebook's process records.
 */
#include "platform/ProcessReset.h"

#include "platform/Device.h"
#include "platform/Environment.h"
#include "platform/Internet.h"
#include "platform/Services.h"
#include "platform/SystemState.h"

namespace platform {

void ResetPlatformState() {
    ResetSystemState();
    ResetDevices();
    ResetServiceHandles();
    ResetInternetLimits();
    // Skipped when the environment has no notebook.
    if (base::Notebook* notebook = CurrentEnvironment().notebook) notebook->resetProcessRecords();
}

}  // namespace platform
