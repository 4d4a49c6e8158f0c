#pragma once
// The sequence number of the last signed release programmed on this notebook,
// kept in the registry (HKLM\Software\Tarvik, value ReleaseSequence, a DWORD).

#include <cstdint>
#include <optional>

namespace tarvik {

// The last sequence stored; 0 when none was. Nothing when the registry or the
// value cannot be read: then no signed release is accepted.
std::optional<uint32_t> LastAcceptedSequence();

// Stores sequence unless a higher one is stored already; false when the
// registry cannot be written.
bool StoreAcceptedSequence(uint32_t sequence);

}  // namespace tarvik
