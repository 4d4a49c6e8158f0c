#pragma once
// Where the platform layer finds the simulated notebook, its clock and the
// program's own file. Set once at start (or per test) before any other call.

#include <string>

#include "base/Clock.h"
#include "base/Notebook.h"

namespace platform {

using base::Clock;

struct Environment {
    std::string machineDir;   // the simulated notebook's directory
    std::string programPath;  // full path of the running program file
    Clock* clock = nullptr;   // null: the system clock
    // The notebook behind the machine directory; the platform asks it about
    // the profile, the driver and the services. Required.
    base::Notebook* notebook = nullptr;
};

// The machine directory from $TARVIK_MACHINE, else ~/.local/share/tarvik/machine.
std::string DefaultMachineDir();

// Installs the environment; has the notebook create the machine directory
// (with its demo ROM) and whatever is missing of it. Returns false, with no
// environment installed, without a notebook or when the directory cannot be
// set up.
bool InitEnvironment(const Environment& environment);
const Environment& CurrentEnvironment();

// Forgets the installed environment (no machine directory, the system clock)
// and the per-process system state that goes with it; touches no file.
void ResetEnvironment();

}  // namespace platform
