#pragma once
// The Windows backend's temporary beside a target: created new under the
// target's temporary pattern (base/TempFiles.h), open for writing. The writer
// holds it open without sharing deletion, so a cleaner cannot remove it while
// it lives.

#include <windows.h>

#include <string>

namespace base {

// INVALID_HANDLE_VALUE when no temporary could be made; name gets its path.
HANDLE CreateTemporaryBeside(const std::string& target, std::string& name);

// Writes every byte to a handle.
bool WriteAllTo(HANDLE file, const uint8_t* data, size_t size);

}  // namespace base
