#pragma once
// The flash driver as a kernel driver service on the NT route: installed for the
// run and removed at its end. Results are 1 for success and -1 for failure
// (DeleteNamedService: 1 or 0). No step shows a message.

#include <cstdint>
#include <string>

namespace tarvik {

inline constexpr char kFlashServiceName[] = "flash";
inline constexpr char kFlashDriverFile[] = "flash.sys";

// The drivers-directory place of the driver file.
std::string FlashDriverTargetPath();

// Has the program's route put its driver in place (see InstallDriverService).
void InstallFlashService();
// Stops and deletes the service unless another instance was running at start;
// on the 9x route the service manager cannot be opened and nothing happens.
void RemoveFlashService();
// The NT route's installation: copies "flash.sys" into the drivers directory
// when it is found, then starts the service, or creates and starts it.
void InstallDriverService();

int FileExists(const std::string& name);
int ServiceExists(const std::string& name);
int StartNamedService(const std::string& name);
int StopNamedService(const std::string& name);
int CreateDriverService(const std::string& name, const std::string& driverPath,
                        uint32_t serviceType, uint32_t startType);
int DeleteNamedService(const std::string& name);

}  // namespace tarvik
