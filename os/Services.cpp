/*
 * Emulates a service control manager over the registry and the notebook. Handles are numbers in a
 * mutex-guarded, process-wide map that records whether each is a manager handle or names a
 * service, and every call looks up its handle by kind. Service definitions are keys under
 * SYSTEM\CurrentControlSet\Services in LocalMachine, and CreateServiceA writes each in one step.
 * Running state is asked of and recorded in the notebook. Failures set the last error and return 0
 * or false.
 */
#include "os/Services.h"

#include <cctype>
#include <map>
#include <mutex>

#include "os/Device.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/MachineProfile.h"
#include "os/Registry.h"

namespace platform {

namespace {

constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

// A service handle carries only the name, so later calls reopen the key by name and find a key
// deleted since then missing.
struct HandleEntry {
    bool manager = false;
    std::string service;  // name of an opened service
};

struct Handles {
    std::mutex mutex;
    // Numbers start at 0x200 and count up, keeping handles away from 0, the failure value; closed
    // numbers are not handed out again until ResetServiceHandles.
    ScHandle next = 0x200;
    std::map<ScHandle, HandleEntry> open;
};

Handles& TheHandles() {
    static Handles handles;
    return handles;
}

ScHandle NewHandle(HandleEntry entry) {
    Handles& handles = TheHandles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    ScHandle handle = handles.next++;
    handles.open[handle] = std::move(entry);
    return handle;
}

// A handle of the wrong kind fails as an invalid handle, just like an unknown one. The entry is
// copied out so it is used after the lock is released.
bool Lookup(ScHandle handle, bool manager, HandleEntry& entry) {
    Handles& handles = TheHandles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    auto it = handles.open.find(handle);
    if (it == handles.open.end() || it->second.manager != manager) {
        SetLastError(kERROR_INVALID_HANDLE);
        return false;
    }
    entry = it->second;
    return true;
}

std::string ServiceKey(const std::string& name) { return std::string(kServicesKey) + "\\" + name; }

// Only a 4-byte REG_DWORD counts, read little-endian: 01 00 00 00 gives 1. A missing Type
// therefore falls to value_or(0) in StartServiceA.
std::optional<uint32_t> DwordValue(const RegKey& key, const std::string& name) {
    std::optional<RegValue> value = key.queryValue(name);
    if (!value || value->type != kREG_DWORD || value->data.size() != 4) return std::nullopt;
    const std::vector<uint8_t>& d = value->data;
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

// Cut at the first zero, dropping the terminator and anything after it.
std::optional<std::string> StringValue(const RegKey& key, const std::string& name) {
    std::optional<RegValue> value = key.queryValue(name);
    if (!value || value->type != kREG_SZ) return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    return text.substr(0, text.find('\0'));
}

// The driver file a kernel-driver service loads: its image path (relative
// paths count from the Windows directory, as the system root), or without
// one <drivers directory>/<name>.sys.
std::string DriverPath(base::Notebook& notebook, const RegKey& key, const std::string& name) {
    // With an empty or missing ImagePath, the driver is name.sys in the drivers directory.
    // Otherwise backslashes become slashes, and a path with no leading slash and no drive letter
    // is joined to WindowsDirectory(): "System32\drivers\x.sys" becomes
    // JoinPath(WindowsDirectory(), "System32/drivers/x.sys").
    std::optional<std::string> imagePath = StringValue(key, "ImagePath");
    if (!imagePath || imagePath->empty()) {
        return notebook.driversDir() + "/" + name + ".sys";
    }
    std::string path = *imagePath;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // Absolute: from the root ("/x") or with a drive ("C:/x").
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                       path[1] == ':' && path[2] == '/';
    if (path.front() == '/' || drive) return path;
    return JoinPath(WindowsDirectory(), path);
}

RegValue DwordData(uint32_t number) {
    return RegValue{kREG_DWORD,
                    {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                     static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)}};
}

RegValue StringData(const std::string& text) {
    RegValue value{kREG_SZ, std::vector<uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}

}  // namespace

// The access mask is not used. Without a notebook, or on the 9x route, the result is not
// supported; while the notebook refuses, the database is reported locked.
ScHandle OpenSCManagerA(uint32_t) {
    base::Notebook* notebook = CurrentNotebook();
    if (!notebook || notebook->win9xFamily()) {
        SetLastError(kERROR_NOT_SUPPORTED);
        return 0;
    }
    if (notebook->serviceManagerOpenRefused()) {
        SetLastError(kERROR_SERVICE_DATABASE_LOCKED);
        return 0;
    }
    return NewHandle(HandleEntry{true, {}});
}

ScHandle OpenServiceA(ScHandle manager, const std::string& name, uint32_t) {
    HandleEntry entry;
    if (!Lookup(manager, true, entry)) return 0;
    if (name.empty() || !RegKeyExists(RegRoot::LocalMachine, ServiceKey(name))) {
        SetLastError(kERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    return NewHandle(HandleEntry{false, name});
}

ScHandle CreateServiceA(ScHandle manager, const std::string& name, const std::string& displayName,
                        uint32_t, uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                        const std::string& binaryPath) {
    HandleEntry entry;
    if (!Lookup(manager, true, entry)) return 0;
    // A backslash would make the name a path of nested keys, so it is refused.
    if (name.empty() || name.find('\\') != std::string::npos || binaryPath.empty()) {
        SetLastError(kERROR_INVALID_PARAMETER);
        return 0;
    }
    if (RegKeyExists(RegRoot::LocalMachine, ServiceKey(name))) {
        SetLastError(kERROR_SERVICE_EXISTS);
        return 0;
    }
    // The key and all its values in one rewrite: a kill never leaves half a service.
    long written = RegCreateKeyWithValues(RegRoot::LocalMachine, ServiceKey(name),
                                          {{"Type", DwordData(serviceType)},
                                           {"Start", DwordData(startType)},
                                           {"ErrorControl", DwordData(errorControl)},
                                           {"ImagePath", StringData(binaryPath)},
                                           {"DisplayName", StringData(displayName)}});
    // The key can appear between the RegKeyExists check and this write; RegCreateKeyWithValues
    // then changes nothing, and the result is reported as the same existing service.
    if (written == kERROR_ALREADY_EXISTS) {
        SetLastError(kERROR_SERVICE_EXISTS);
        return 0;
    }
    if (written != kERROR_SUCCESS) {
        SetLastError(kERROR_GEN_FAILURE);
        return 0;
    }
    return NewHandle(HandleEntry{false, name});
}

namespace {

// The notebook behind the services; null, with the last error set, without one.
base::Notebook* ServiceNotebook() {
    base::Notebook* notebook = CurrentNotebook();
    if (!notebook) SetLastError(kERROR_GEN_FAILURE);
    return notebook;
}

}  // namespace

// Checks run in order: handle, notebook, service key, already running, kernel-driver Type, genuine
// driver file. Only then is the service marked running and the last error cleared to 0.
bool StartServiceA(ScHandle service) {
    HandleEntry entry;
    if (!Lookup(service, false, entry)) return false;
    base::Notebook* notebook = ServiceNotebook();
    if (!notebook) return false;
    RegKey key;
    if (key.open(RegRoot::LocalMachine, ServiceKey(entry.service)) != kERROR_SUCCESS) {
        SetLastError(kERROR_SERVICE_DOES_NOT_EXIST);
        return false;
    }
    if (notebook->serviceRunning(entry.service)) {
        SetLastError(kERROR_SERVICE_ALREADY_RUNNING);
        return false;
    }
    // Only kernel drivers can run here; their file must be a driver of ours.
    if (DwordValue(key, "Type").value_or(0) != kSERVICE_KERNEL_DRIVER) {
        SetLastError(kERROR_NOT_SUPPORTED);
        return false;
    }
    std::string path = DriverPath(*notebook, key, entry.service);
    if (!notebook->isGenuineDriverFile(path, entry.service + ".sys")) {
        // A file that exists but fails the check reads as a bad executable; an absent one reads as
        // not found.
        SetLastError(FileExists(path) ? kERROR_BAD_EXE_FORMAT : kERROR_FILE_NOT_FOUND);
        return false;
    }
    if (!notebook->markServiceRunning(entry.service, path)) {
        SetLastError(kERROR_GEN_FAILURE);
        return false;
    }
    SetLastError(0);
    return true;
}

// Consults only the notebook, not the registry; a service the notebook does not show running fails
// as not active.
bool StopService(ScHandle service) {
    HandleEntry entry;
    if (!Lookup(service, false, entry)) return false;
    base::Notebook* notebook = ServiceNotebook();
    if (!notebook) return false;
    if (!notebook->markServiceStopped(entry.service)) {
        SetLastError(kERROR_SERVICE_NOT_ACTIVE);
        return false;
    }
    return true;
}

// Deleting a running service stops it first: the key and the running state
// go at once, so nothing of the service is left behind.
bool DeleteService(ScHandle service) {
    // The stop result is ignored, so a stopped service deletes too. The handle stays open, and a
    // second delete fails at the registry.
    HandleEntry entry;
    if (!Lookup(service, false, entry)) return false;
    base::Notebook* notebook = ServiceNotebook();
    if (!notebook) return false;
    notebook->markServiceStopped(entry.service);
    if (RegDeleteKeyTree(RegRoot::LocalMachine, ServiceKey(entry.service)) != kERROR_SUCCESS) {
        SetLastError(kERROR_SERVICE_DOES_NOT_EXIST);
        return false;
    }
    return true;
}

bool CloseServiceHandle(ScHandle handle) {
    Handles& handles = TheHandles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    // Either kind of handle is closed here; closing one twice fails the second time.
    if (handles.open.erase(handle) == 0) {
        SetLastError(kERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// False without a notebook, and no last error is set.
bool IsServiceRunning(const std::string& name) {
    base::Notebook* notebook = CurrentNotebook();
    return notebook && notebook->serviceRunning(name);
}

// Forgets every open service-manager handle and starts the numbering again;
// part of the process reset. The services themselves stay as the registry says.
void ResetServiceHandles() {
    Handles& handles = TheHandles();
    std::lock_guard<std::mutex> lock(handles.mutex);
    handles.open.clear();
    handles.next = 0x200;
}

}  // namespace platform
