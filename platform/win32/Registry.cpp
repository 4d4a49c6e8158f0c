// The registry of the Windows build: the system's own (the Reg* API), keys
// under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER. Results are the system's
// error numbers, as in the file-backed registry of the POSIX build.

#include "platform/Registry.h"

#include <windows.h>

#include "platform/Device.h"

namespace platform {

namespace {

constexpr size_t kMaxValueBytes = 1024 * 1024;

HKEY RootKey(RegRoot root) {
    return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The key path without empty names ("A\\\\B\\" is "A\\B").
std::string CleanPath(const std::string& path) {
    std::string clean;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('\\', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) {
            if (!clean.empty()) clean += '\\';
            clean += path.substr(start, slash - start);
        }
        start = slash + 1;
    }
    return clean;
}

// Opens the key for the access asked; the root itself when path is empty.
long OpenKey(RegRoot root, const std::string& path, REGSAM access, HKEY& key) {
    return ::RegOpenKeyExA(RootKey(root), path.c_str(), 0, access, &key);
}

}  // namespace

long RegKey::open(RegRoot root, const std::string& path) {
    close();
    const std::string clean = CleanPath(path);
    HKEY key;
    const long result = OpenKey(root, clean, KEY_READ, key);
    if (result != ERROR_SUCCESS) return result;
    ::RegCloseKey(key);
    open_ = true;
    root_ = root;
    path_ = clean;
    return kERROR_SUCCESS;
}

long RegKey::create(RegRoot root, const std::string& path) {
    close();
    const std::string clean = CleanPath(path);
    HKEY key;
    const long result = ::RegCreateKeyExA(RootKey(root), clean.c_str(), 0, nullptr, 0,
                                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    ::RegCloseKey(key);
    open_ = true;
    root_ = root;
    path_ = clean;
    return kERROR_SUCCESS;
}

void RegKey::close() {
    open_ = false;
    path_.clear();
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
    const std::string clean = CleanPath(path);
    if (clean.empty()) return kERROR_ACCESS_DENIED;
    for (const auto& [name, value] : values) {
        if (value.data.size() > kMaxValueBytes) return kERROR_INVALID_PARAMETER;
    }
    HKEY key;
    DWORD disposition = 0;
    long result = ::RegCreateKeyExA(RootKey(root), clean.c_str(), 0, nullptr, 0,
                                    KEY_READ | KEY_WRITE, nullptr, &key, &disposition);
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
    if (result != ERROR_SUCCESS) ::RegDeleteTreeA(RootKey(root), clean.c_str());
    return result;
}

long RegDeleteKeyTree(RegRoot root, const std::string& path) {
    const std::string clean = CleanPath(path);
    if (clean.empty()) return kERROR_ACCESS_DENIED;
    return ::RegDeleteTreeA(RootKey(root), clean.c_str());
}

bool RegKeyExists(RegRoot root, const std::string& path) {
    HKEY key;
    if (OpenKey(root, CleanPath(path), KEY_READ, key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

std::vector<std::string> RegSubKeys(RegRoot root, const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    if (OpenKey(root, CleanPath(path), KEY_READ, key) != ERROR_SUCCESS) return names;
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
