#pragma once
// The simulated notebook's profile as the system services read it: section
// [machine] of machineDir/machine.ini. A missing or unreadable file gives the
// defaults.

#include <cstdint>
#include <string>

namespace platform {

// The key's text, trimmed; def when the key is missing or empty.
std::string MachineSetting(const char* key, const char* def);
// The key as a number (decimal, or hexadecimal after 0x); def when it is
// missing or not a number that fits in 32 bits.
uint32_t MachineNumber(const char* key, uint32_t def);
// Whether the comma list "fail" names this fault (ignoring case and blanks).
bool MachineFault(const char* name);

}  // namespace platform
