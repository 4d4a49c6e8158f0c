#pragma once
// The notebook's boot counter: how often it came up again after a power loss
// or a restart. What lives only as long as the running system (the named
// mutexes) belongs to one boot; a new boot starts without any of it.

#include <cstdint>
#include <string>

namespace base {

// The boots counted in the machine directory; 0 when none was counted.
uint64_t NotebookBootCount(const std::string& machineDir);

// Counts one more boot (a power loss or an accepted restart); false when the
// counter cannot be written.
bool CountNotebookBoot(const std::string& machineDir);

}  // namespace base
