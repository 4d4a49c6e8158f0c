#pragma once
// Run-time state of the simulated system kept in the machine directory, so
// that separate processes see it: which driver services run, and how many
// service-manager opens an injected "service_manager:N" fault has refused.

#include <string>

namespace machine {

bool IsServiceRunningIn(const std::string& dir, const std::string& name);
// Records the service as running with the driver file it loaded.
bool MarkServiceRunning(const std::string& dir, const std::string& name,
                        const std::string& driverPath);
// Forgets the running state; false when the service was not running.
bool MarkServiceStopped(const std::string& dir, const std::string& name);

// Whether this open of the service manager is refused by the profile's
// faults: always with "service_manager", the first N opens (counted in the
// machine directory) with "service_manager:N".
bool ServiceManagerOpenRefused(const std::string& dir);

}  // namespace machine
