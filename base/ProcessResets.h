#pragma once
// The registry of process resets: each layer that keeps process-wide records
// registers the function that puts them back to their start, once, at static
// initialisation; the process reset runs them in the order they registered.

namespace base {

// False when every slot is taken or reset is null.
bool RegisterProcessReset(void (*reset)());

// Runs every registered reset.
void RunRegisteredResets();

}  // namespace base
