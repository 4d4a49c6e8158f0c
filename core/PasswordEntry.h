#pragma once
// The keys typed into the setup password dialog, as the BIOS judges them.

#include <cstdint>

namespace tarvik {

// Scan codes of the typed keys; the ninth byte stays 0.
struct PasswordEntry {
    int32_t keyCount = 0;
    uint8_t scanCodes[9] = {};
};

}  // namespace tarvik
