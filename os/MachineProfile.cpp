/*
 * Reaches the notebook only through an installed environment, so with an empty machine directory
 * no fault ever reports true.
 */
#include "os/MachineProfile.h"

#include "os/Environment.h"

namespace platform {

base::Notebook* CurrentNotebook() {
    const Environment& environment = CurrentEnvironment();
    return environment.machineDir.empty() ? nullptr : environment.notebook;
}

bool MachineFault(const char* name) {
    base::Notebook* notebook = CurrentNotebook();
    return notebook && notebook->hasFault(name);
}

}  // namespace platform
