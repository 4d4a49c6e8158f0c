#pragma once
// The simulated notebook as the system services reach it: through the
// notebook interface of the installed environment. The platform never reads
// the notebook's profile itself.

#include <string>

#include "base/Notebook.h"

namespace platform {

// The installed environment's notebook; null when no environment is installed.
base::Notebook* CurrentNotebook();
// Whether the notebook's profile injects the named fault; false without one.
bool MachineFault(const char* name);

}  // namespace platform
