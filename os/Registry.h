#pragma once
// The registry. POSIX: persisted as a ".reg" export text file in the machine
// directory. Windows: the system's registry (os/win32/Registry.cpp).
// Key paths use '\' as on Windows. Results are Windows error numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/WinError.h"

namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };

enum RegType : uint32_t { kREG_SZ = 1, kREG_EXPAND_SZ = 2, kREG_BINARY = 3, kREG_DWORD = 4 };

struct RegValue {
    uint32_t type = kREG_SZ;
    std::vector<uint8_t> data;  // stored bytes; kREG_SZ includes its zero bytes
};

// An open key. Each call opens the key by its path; on POSIX it reads and
// writes the registry file under a file lock (machineDir/registry.lock),
// rewriting it atomically, so that several handles and processes share one
// registry. Key and value names compare ignoring case.
class RegKey {
  public:
    RegKey() = default;
    long open(RegRoot root, const std::string& path);    // existing key only
    long create(RegRoot root, const std::string& path);  // opens or creates
    void close();
    bool isOpen() const { return open_; }

    long setValue(const std::string& name, uint32_t type, const uint8_t* data, size_t size);
    long setString(const std::string& name, const std::string& text);  // text + one zero
    long setDword(const std::string& name, uint32_t value);
    long deleteValue(const std::string& name);
    std::optional<RegValue> queryValue(const std::string& name) const;
    std::vector<std::string> valueNames() const;

  private:
    // Marks the key open at path (the backend's form of it); kERROR_SUCCESS.
    long bind(RegRoot root, const std::string& path);

    bool open_ = false;
    RegRoot root_ = RegRoot::LocalMachine;
    std::string path_;
};

// Creates a key with all its values in one rewrite of the registry file, so
// that no other process and no kill ever sees it half made (Windows: the key
// is removed again when a value cannot be written). kERROR_ALREADY_EXISTS
// when the key exists; nothing is changed then.
long RegCreateKeyWithValues(RegRoot root, const std::string& path,
                            const std::vector<std::pair<std::string, RegValue>>& values);

// Deletes a key and its subkeys; kERROR_ACCESS_DENIED for a root itself.
long RegDeleteKeyTree(RegRoot root, const std::string& path);
bool RegKeyExists(RegRoot root, const std::string& path);
std::vector<std::string> RegSubKeys(RegRoot root, const std::string& path);

}  // namespace platform
