// The registry of the Windows build: the system's own (the Reg* API), keys
// under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER. Results are the system's
// error numbers, as in the file-backed registry of the POSIX build.
// With TARVIK_REGISTRY_PER_NOTEBOOK=1 in the environment (the unit tests, whose
// notebooks are many and short-lived while the system's registry is one) both
// roots are keys of HKEY_CURRENT_USER\Software\Tarvik notebooks\<folder hash>,
// one per notebook, as the POSIX build keeps one registry file per notebook.

#include "os/Registry.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "os/Device.h"
#include "os/Environment.h"
#include "os/RegKeyPath.h"

namespace platform {

namespace {

constexpr size_t kMaxValueBytes = 1024 * 1024;

// The key of a notebook's own registry, made when first used; null when the
// system's roots are used or the key cannot be made.
HKEY NotebookRoot(RegRoot root) {
    const char* perNotebook = std::getenv("TARVIK_REGISTRY_PER_NOTEBOOK");
    if (!perNotebook || std::string(perNotebook) != "1") return nullptr;
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : CurrentEnvironment().machineDir) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[96];
    std::snprintf(name, sizeof name, "Software\\Tarvik notebooks\\%016llx\\%s",
                  static_cast<unsigned long long>(hash),
                  root == RegRoot::LocalMachine ? "HKLM" : "HKCU");
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

// The root key of the registry in use; each call's root is closed by its
// RootGuard.
struct RootGuard {
    explicit RootGuard(RegRoot root) : own(NotebookRoot(root)) {
        key = own ? own : (root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    }
    ~RootGuard() {
        if (own) ::RegCloseKey(own);
    }
    RootGuard(const RootGuard&) = delete;
    RootGuard& operator=(const RootGuard&) = delete;
    HKEY own;
    HKEY key;
};

// Opens the key for the access asked; the root itself when path is empty.
long OpenKey(RegRoot root, const std::string& path, REGSAM access, HKEY& key) {
    RootGuard base(root);
    return ::RegOpenKeyExA(base.key, path.c_str(), 0, access, &key);
}

}  // namespace

long RegKey::open(RegRoot root, const std::string& path) {
    close();
    const std::string clean = CleanKeyPath(path);
    HKEY key;
    const long result = OpenKey(root, clean, KEY_READ, key);
    if (result != ERROR_SUCCESS) return result;
    ::RegCloseKey(key);
    return bind(root, clean);
}

long RegKey::create(RegRoot root, const std::string& path) {
    close();
    const std::string clean = CleanKeyPath(path);
    HKEY key;
    RootGuard base(root);
    const long result = ::RegCreateKeyExA(base.key, clean.c_str(), 0, nullptr, 0,
                                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    ::RegCloseKey(key);
    return bind(root, clean);
}

// Each call opens the key by its path, as the file-backed registry does: a
// key deleted meanwhile answers kERROR_KEY_DELETED.
long RegKey::setValue(const std::string& name, uint32_t type, const uint8_t* data, size_t size) {
    if (!open_) return kERROR_INVALID_HANDLE;
    if ((size > 0 && !data) || size > kMaxValueBytes) return kERROR_INVALID_PARAMETER;
    HKEY key;
    long result = OpenKey(root_, path_, KEY_SET_VALUE, key);
    if (result == ERROR_FILE_NOT_FOUND) return kERROR_KEY_DELETED;
    if (result != ERROR_SUCCESS) return result;
    result = ::RegSetValueExA(key, name.c_str(), 0, type, data, DWORD(size));
    ::RegCloseKey(key);
    return result;
}

long RegKey::deleteValue(const std::string& name) {
    if (!open_) return kERROR_INVALID_HANDLE;
    HKEY key;
    long result = OpenKey(root_, path_, KEY_SET_VALUE, key);
    if (result == ERROR_FILE_NOT_FOUND) return kERROR_KEY_DELETED;
    if (result != ERROR_SUCCESS) return result;
    result = ::RegDeleteValueA(key, name.c_str());
    ::RegCloseKey(key);
    return result;
}

std::optional<RegValue> RegKey::queryValue(const std::string& name) const {
    if (!open_) return std::nullopt;
    HKEY key;
    if (OpenKey(root_, path_, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<RegValue> found;
    if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size <= kMaxValueBytes) {
        RegValue value{type, std::vector<uint8_t>(size)};
        if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, value.data.data(), &size) ==
            ERROR_SUCCESS) {
            value.type = type;
            value.data.resize(size);
            found = std::move(value);
        }
    }
    ::RegCloseKey(key);
    return found;
}

std::vector<std::string> RegKey::valueNames() const {
    std::vector<std::string> names;
    HKEY key;
    if (!open_ || OpenKey(root_, path_, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return names;
    char name[16384];  // the longest value name the system allows, and its zero
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (::RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    ::RegCloseKey(key);
    return names;
}

// The key is made and filled, and removed again when a value cannot be
// written, so that it is either whole or absent once the call returns. A kill
// between the two leaves a key without all its values; its reader repairs it
// as it repairs a key the file-backed registry was asked to change later.
long RegCreateKeyWithValues(RegRoot root, const std::string& path,
                            const std::vector<std::pair<std::string, RegValue>>& values) {
    const std::string clean = CleanKeyPath(path);
    if (clean.empty()) return kERROR_ACCESS_DENIED;
    for (const auto& [name, value] : values) {
        if (value.data.size() > kMaxValueBytes) return kERROR_INVALID_PARAMETER;
    }
    HKEY key;
    DWORD disposition = 0;
    RootGuard base(root);
    long result = ::RegCreateKeyExA(base.key, clean.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                    nullptr, &key, &disposition);
    if (result != ERROR_SUCCESS) return result;
    if (disposition == REG_OPENED_EXISTING_KEY) {
        ::RegCloseKey(key);
        return kERROR_ALREADY_EXISTS;
    }
    for (const auto& [name, value] : values) {
        result = ::RegSetValueExA(key, name.c_str(), 0, value.type, value.data.data(),
                                  DWORD(value.data.size()));
        if (result != ERROR_SUCCESS) break;
    }
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS) ::RegDeleteTreeA(base.key, clean.c_str());
    return result;
}

long RegDeleteKeyTree(RegRoot root, const std::string& path) {
    const std::string clean = CleanKeyPath(path);
    if (clean.empty()) return kERROR_ACCESS_DENIED;
    RootGuard base(root);
    return ::RegDeleteTreeA(base.key, clean.c_str());
}

bool RegKeyExists(RegRoot root, const std::string& path) {
    HKEY key;
    if (OpenKey(root, CleanKeyPath(path), KEY_READ, key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

std::vector<std::string> RegSubKeys(RegRoot root, const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    if (OpenKey(root, CleanKeyPath(path), KEY_READ, key) != ERROR_SUCCESS) return names;
    char name[256];  // the longest key name the system allows, and its zero
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (::RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    ::RegCloseKey(key);
    return names;
}

}  // namespace platform
