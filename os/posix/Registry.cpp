/*
 * Keeps the registry as one text file, registry.reg, in the machine directory, and parses it into
 * a RegFileTree on every call. Reads go through Read under a shared lock on registry.lock. Writes
 * go through Update under an exclusive lock: it reloads the file, applies the change, and rewrites
 * the file atomically only when the change says it altered something. RegKey's open and create
 * finish through bind, and setValue and deleteValue recheck that the key still exists under the
 * write lock. The two roots always exist, and RegCreateKeyWithValues and RegDeleteKeyTree refuse
 * them.
 */
#include "os/Registry.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "base/FileLock.h"
#include "os/Device.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/RegFile.h"
#include "os/RegKeyPath.h"

namespace platform {

namespace {

// A registry file larger than this is refused rather than read in part.
constexpr size_t kMaxRegistryBytes = 16 * 1024 * 1024;
// Values larger than this are refused with kERROR_INVALID_PARAMETER before any lock is taken.
constexpr size_t kMaxValueBytes = 1024 * 1024;

// Any root other than LocalMachine maps to HKEY_CURRENT_USER.
std::string RootName(RegRoot root) {
    return root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The full path of a key from its root name, without empty names.
std::string FullPath(RegRoot root, const std::string& path) {
    // For example, (LocalMachine, "Software\\X") gives "HKEY_LOCAL_MACHINE\\Software\\X", and a
    // path that CleanKeyPath reduces to empty names the root itself.
    const std::string clean = CleanKeyPath(path);
    return clean.empty() ? RootName(root) : RootName(root) + "\\" + clean;
}

// A full path without a backslash is a bare root, and KeyExistsIn treats it as existing whether or
// not the tree has a section for it.
bool IsRoot(const std::string& fullPath) { return fullPath.find('\\') == std::string::npos; }

std::string RegistryPath() { return CurrentEnvironment().machineDir + "/registry.reg"; }
std::string LockPath() { return CurrentEnvironment().machineDir + "/registry.lock"; }

long Load(RegFileTree& tree) {
    std::vector<uint8_t> bytes;
    // A missing file is an empty registry; one that exists but cannot be read
    // is not, or the next write would replace it by an empty one.
    if (!ReadFilePrefix(RegistryPath(), kMaxRegistryBytes + 1, bytes)) {
        std::error_code error;
        // symlink_status inspects the entry itself, so a dangling link counts as present. Any
        // error other than not-found also yields a type other than not_found, and so gives
        // kERROR_BADDB.
        if (std::filesystem::symlink_status(RegistryPath(), error).type() !=
            std::filesystem::file_type::not_found) {
            return kERROR_BADDB;
        }
        bytes.clear();
    }
    // ReadFilePrefix is asked for one byte more than the limit, so an oversize file shows up here
    // and is refused rather than parsed truncated.
    if (bytes.size() > kMaxRegistryBytes) return kERROR_BADDB;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A file that does not parse also gives kERROR_BADDB.
    return ParseRegFile(text, tree) ? kERROR_SUCCESS : kERROR_BADDB;
}

// Runs look on the registry as it is now, under a shared lock.
long Read(const std::function<long(RegFileTree&)>& look) {
    // Without a machine directory there is no registry, and the call reports kERROR_BADDB.
    if (CurrentEnvironment().machineDir.empty()) return kERROR_BADDB;
    // The shared lock lets readers overlap and keeps Update out. It is held until look returns, so
    // look sees one consistent file.
    base::FileLock lock(LockPath(), base::FileLock::Mode::Shared);
    if (!lock.locked()) return kERROR_BADDB;
    RegFileTree tree;
    long result = Load(tree);
    // look runs only when loading succeeded; otherwise the load error is returned in its place.
    return result == kERROR_SUCCESS ? look(tree) : result;
}

// Runs change under an exclusive lock and saves the registry when change
// succeeds and says that it changed something.
long Update(const std::function<long(RegFileTree&, bool& changed)>& change) {
    if (CurrentEnvironment().machineDir.empty()) return kERROR_BADDB;
    // One exclusive lock spans load, change and save, so two writers cannot both load the same old
    // file and drop each other's change.
    base::FileLock lock(LockPath(), base::FileLock::Mode::Exclusive);
    if (!lock.locked()) return kERROR_BADDB;
    RegFileTree tree;
    long result = Load(tree);
    if (result != kERROR_SUCCESS) return result;
    bool changed = false;
    result = change(tree, changed);
    // When change fails or reports no change, the file is not written, even if change altered the
    // tree in memory.
    if (result != kERROR_SUCCESS || !changed) return result;
    std::string text = FormatRegFile(tree);
    bool saved = WriteFileAtomically(RegistryPath(), reinterpret_cast<const uint8_t*>(text.data()),
                                     text.size());
    // A failed save is reported as kERROR_ACCESS_DENIED.
    return saved ? kERROR_SUCCESS : kERROR_ACCESS_DENIED;
}

bool KeyExistsIn(RegFileTree& tree, const std::string& fullPath) {
    return IsRoot(fullPath) || tree.find(fullPath) != nullptr;
}

}  // namespace

long RegKey::open(RegRoot root, const std::string& path) {
    close();
    std::string full = FullPath(root, path);
    // Existence is checked under the read lock before binding. The key may be deleted afterwards,
    // which setValue and deleteValue then report as kERROR_KEY_DELETED.
    long result = Read([&](RegFileTree& tree) {
        return KeyExistsIn(tree, full) ? kERROR_SUCCESS : kERROR_FILE_NOT_FOUND;
    });
    if (result != kERROR_SUCCESS) return result;
    return bind(root, full);
}

long RegKey::create(RegRoot root, const std::string& path) {
    close();
    std::string full = FullPath(root, path);
    long result = Update([&](RegFileTree& tree, bool& changed) {
        // Creating a key that already exists, or a root, succeeds without rewriting the file.
        if (KeyExistsIn(tree, full)) return kERROR_SUCCESS;
        tree.ensure(full);
        changed = true;
        return kERROR_SUCCESS;
    });
    if (result != kERROR_SUCCESS) return result;
    return bind(root, full);
}

long RegKey::setValue(const std::string& name, uint32_t type, const uint8_t* data, size_t size) {
    if (!open_) return kERROR_INVALID_HANDLE;
    // Null data is accepted only with size 0, which stores an empty value.
    if ((size > 0 && !data) || size > kMaxValueBytes) return kERROR_INVALID_PARAMETER;
    return Update([&](RegFileTree& tree, bool& changed) {
        if (!KeyExistsIn(tree, path_)) return kERROR_KEY_DELETED;
        // Values of a root are kept in a section of the root's own name.
        RegFileKey& key = tree.ensure(path_);
        RegValue value{type, std::vector<uint8_t>(data, data + size)};
        // A value with an existing name is replaced in place and keeps its position; a new name is
        // appended.
        if (RegFileValue* existing = key.findValue(name)) {
            existing->value = std::move(value);
        } else {
            key.values.push_back(RegFileValue{name, std::move(value)});
        }
        changed = true;
        return kERROR_SUCCESS;
    });
}

long RegKey::deleteValue(const std::string& name) {
    if (!open_) return kERROR_INVALID_HANDLE;
    return Update([&](RegFileTree& tree, bool& changed) {
        if (!KeyExistsIn(tree, path_)) return kERROR_KEY_DELETED;
        RegFileKey* key = tree.find(path_);
        RegFileValue* value = key ? key->findValue(name) : nullptr;
        if (!value) return kERROR_FILE_NOT_FOUND;
        // Turns the pointer into an index within key->values so that the value can be erased.
        key->values.erase(key->values.begin() + (value - key->values.data()));
        changed = true;
        return kERROR_SUCCESS;
    });
}

std::optional<RegValue> RegKey::queryValue(const std::string& name) const {
    if (!open_) return std::nullopt;
    std::optional<RegValue> found;
    // Read's result is ignored, so an unreadable registry, a missing key and a missing value all
    // give nullopt.
    Read([&](RegFileTree& tree) {
        RegFileKey* key = tree.find(path_);
        RegFileValue* value = key ? key->findValue(name) : nullptr;
        if (value) found = value->value;
        return kERROR_SUCCESS;
    });
    return found;
}

std::vector<std::string> RegKey::valueNames() const {
    std::vector<std::string> names;
    if (!open_) return names;
    // An unreadable registry or a missing key yields an empty list; otherwise names come in stored
    // order.
    Read([&](RegFileTree& tree) {
        if (RegFileKey* key = tree.find(path_)) {
            for (const RegFileValue& value : key->values) names.push_back(value.name);
        }
        return kERROR_SUCCESS;
    });
    return names;
}

long RegCreateKeyWithValues(RegRoot root, const std::string& path,
                            const std::vector<std::pair<std::string, RegValue>>& values) {
    std::string full = FullPath(root, path);
    if (IsRoot(full)) return kERROR_ACCESS_DENIED;
    for (const auto& [name, value] : values) {
        // Sizes are checked before locking, so one oversize value means nothing is written.
        if (value.data.size() > kMaxValueBytes) return kERROR_INVALID_PARAMETER;
    }
    return Update([&](RegFileTree& tree, bool& changed) {
        // Refuses a key that already exists, so the key and all its values appear in a single
        // write.
        if (KeyExistsIn(tree, full)) return kERROR_ALREADY_EXISTS;
        RegFileKey& key = tree.ensure(full);
        for (const auto& [name, value] : values) {
            // When values repeats a name, the later entry wins.
            if (RegFileValue* existing = key.findValue(name)) {
                existing->value = value;
            } else {
                key.values.push_back(RegFileValue{name, value});
            }
        }
        changed = true;
        return kERROR_SUCCESS;
    });
}

long RegDeleteKeyTree(RegRoot root, const std::string& path) {
    std::string full = FullPath(root, path);
    if (IsRoot(full)) return kERROR_ACCESS_DENIED;
    return Update([&](RegFileTree& tree, bool& changed) {
        // remove's result both decides the save and picks the error: nothing removed gives
        // kERROR_FILE_NOT_FOUND without a write.
        changed = tree.remove(full);
        return changed ? kERROR_SUCCESS : kERROR_FILE_NOT_FOUND;
    });
}

// A registry that cannot be read also gives false.
bool RegKeyExists(RegRoot root, const std::string& path) {
    std::string full = FullPath(root, path);
    return Read([&](RegFileTree& tree) {
               return KeyExistsIn(tree, full) ? kERROR_SUCCESS : kERROR_FILE_NOT_FOUND;
           }) == kERROR_SUCCESS;
}

std::vector<std::string> RegSubKeys(RegRoot root, const std::string& path) {
    std::string full = FullPath(root, path);
    std::vector<std::string> names;
    // An unreadable registry leaves names empty.
    Read([&](RegFileTree& tree) {
        names = tree.children(full);
        return kERROR_SUCCESS;
    });
    return names;
}

}  // namespace platform
