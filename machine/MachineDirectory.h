#pragma once
// The simulated notebook's directory on disk.

#include <cstdint>
#include <string>

namespace machine {

// Creates the machine directory with what is missing of it (the demo ROM, the
// profile, the BIOS settings, the Windows directory); leaves whatever already
// exists alone. False when the directory cannot be set up.
bool EnsureMachineDirectory(const std::string& dir);

// Puts the demo ROM, the default profile and the default BIOS settings back
// and forgets the run-time state (running services, fault counters).
bool ResetMachineDirectory(const std::string& dir);

// Places inside the machine directory.
std::string RomPath(const std::string& dir);           // rom.bin
std::string MachineIniPath(const std::string& dir);    // machine.ini
std::string BiosSettingsPath(const std::string& dir);  // bios.ini
std::string StateDir(const std::string& dir);          // state/
std::string DriversDir(const std::string& dir);        // windows/system32/drivers/
std::string RestartLogPath(const std::string& dir);    // restart.log

// A number chosen once for the machine (kept in state/), never 0; it makes
// the BIOS's work area its own.
uint32_t MachineNonce(const std::string& dir);

}  // namespace machine
