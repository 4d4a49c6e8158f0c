/*
 * Decides from a service's registry key whether its driver entry was left half made, and mends it.
 * Entries lacking any of the three DWORD values are deleted. Kernel driver entries whose ImagePath
 * is still the bare driver file lose that value and are started.
 */
#include "flash/ServiceRepair.h"

#include <optional>

#include "flash/FlashService.h"
#include "os/Registry.h"
#include "os/Services.h"

namespace tarvik {

namespace {

const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

bool HasDword(const platform::RegKey& key, const std::string& name) {
    std::optional<platform::RegValue> value = key.queryValue(name);
    // A value counts only as a four-byte REG_DWORD.
    return value && value->type == platform::kREG_DWORD && value->data.size() == 4;
}

bool IsKernelDriver(const platform::RegKey& key) {
    std::optional<platform::RegValue> value = key.queryValue("Type");
    // The four bytes are compared in little-endian order, so Type must equal the kernel-driver
    // code exactly.
    return value && value->type == platform::kREG_DWORD && value->data.size() == 4 &&
           value->data[0] == platform::kSERVICE_KERNEL_DRIVER && value->data[1] == 0 &&
           value->data[2] == 0 && value->data[3] == 0;
}

bool ImagePathIs(const platform::RegKey& key, const std::string& text) {
    std::optional<platform::RegValue> value = key.queryValue("ImagePath");
    if (!value || value->type != platform::kREG_SZ) return false;
    const std::string stored(value->data.begin(), value->data.end());
    // The stored string is cut at its first NUL so the terminator does not break the comparison.
    return stored.substr(0, stored.find('\0')) == text;
}

}  // namespace

ServiceMend MendHalfMadeService(const std::string& name, const std::string& driverFile) {
    platform::RegKey key;
    const std::string path = std::string(kServicesKey) + "\\" + name;
    // A service without a key is not treated as half made.
    if (key.open(platform::RegRoot::LocalMachine, path) != platform::kERROR_SUCCESS) {
        return ServiceMend::NotHalfMade;
    }
    if (!HasDword(key, "Type") || !HasDword(key, "Start") || !HasDword(key, "ErrorControl")) {
        key.close();
        // If the deletion fails the entry is reported NotHalfMade, and InstallDriverService then
        // leaves it alone.
        return DeleteNamedService(name) == 1 ? ServiceMend::Removed : ServiceMend::NotHalfMade;
    }
    if (IsKernelDriver(key) && ImagePathIs(key, driverFile)) {
        key.deleteValue("ImagePath");
        key.close();
        StartNamedService(name);
        return ServiceMend::Repaired;
    }
    key.close();
    return ServiceMend::NotHalfMade;
}

}  // namespace tarvik
