#pragma once
// The simulated notebook's directory on disk.

#include <string>

namespace machine {

// Creates the machine directory with what is missing of it (the demo ROM, the
// profile, the Windows directory); leaves whatever already exists alone.
// False when the directory cannot be set up.
bool EnsureMachineDirectory(const std::string& dir);

}  // namespace machine
