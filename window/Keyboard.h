#pragma once
// The keyboard table: PC set-1 scan codes and virtual keys of a US keyboard.

#include <cstdint>

namespace platform {

enum : uint32_t { kMAPVK_VSC_TO_VK = 1, kMAPVK_VK_TO_VSC = 0 };
// The virtual key of a scan code, or the scan code of a virtual key; 0 when
// the table has none or mapType is neither.
uint32_t MapVirtualKeyA(uint32_t code, uint32_t mapType);

}  // namespace platform
