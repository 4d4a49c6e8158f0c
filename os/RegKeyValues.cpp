// What an open key does the same way on both registries: its binding to a
// path and the typed setters.

#include "os/Registry.h"

namespace platform {

long RegKey::bind(RegRoot root, const std::string& path) {
    open_ = true;
    root_ = root;
    path_ = path;
    return kERROR_SUCCESS;
}

void RegKey::close() {
    open_ = false;
    path_.clear();
}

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
