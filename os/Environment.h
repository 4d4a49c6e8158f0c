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
    // Make a notebook even in a folder that holds other files but no
    // machine.ini (an explicit "tarvik-machine create"); otherwise such a
    // folder is refused and nothing is added to it.
    bool adoptFolder = false;
};

// The machine directory from $TARVIK_MACHINE, else ~/.local/share/tarvik/machine,
// as an absolute path: a later change of the current directory does not move it.
std::string DefaultMachineDir();

// Installs the environment; has the notebook create the machine directory
// (with its demo ROM) and whatever is missing of it. Returns false, with no
// environment installed, without a notebook or when the directory cannot be
// set up.
bool InitEnvironment(const Environment& environment);
// The same, with the reason of a failure in error (it names the folder).
bool InitEnvironmentReporting(const Environment& environment, std::string& error);
const Environment& CurrentEnvironment();

// Forgets the installed environment (no machine directory, the system clock)
// and the per-process system state that goes with it; touches no file.
void ResetEnvironment();

}  // namespace platform
