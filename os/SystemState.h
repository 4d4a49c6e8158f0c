#pragma once
// Per-process state of the system services (enabled privileges, beeps), put
// back to its start value by the process reset and whenever an environment is
// installed or reset.

namespace platform {

void ResetSystemState();

}  // namespace platform
