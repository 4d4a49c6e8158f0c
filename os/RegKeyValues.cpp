// The typed setters of an open key, the same on both registries.

#include "os/Registry.h"

namespace platform {

long RegKey::setString(const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return setValue(name, kREG_SZ, bytes.data(), bytes.size());
}

long RegKey::setDword(const std::string& name, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return setValue(name, kREG_DWORD, bytes, sizeof bytes);
}

}  // namespace platform
