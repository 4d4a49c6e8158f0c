/*
 * Simulates opening the notebook's flash devices by name and sending them I/O controls.
 * CreateFileA checks the name against the installed notebook and its route (NT service or 9x
 * driver file), asks the notebook to load the matching driver, and files that driver under a fresh
 * handle in one shared, mutex-guarded table. DeviceIoControl looks the handle up and passes the
 * request to that driver. CloseHandle and ResetDevices drop table entries. The last error is kept
 * per thread, and each failing path sets it.
 */
#include "os/Device.h"

#include <map>
#include <memory>
#include <mutex>

#include "base/TextCase.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/MachineProfile.h"

namespace platform {

namespace {

constexpr char kFlashDevice[] = "\\\\.\\flash";
constexpr char kVxdDevice[] = "\\\\.\\TKVXD.VXD";
constexpr char kFlashService[] = "flash";
constexpr char kVxdDriverName[] = "TKVXD.VXD";

// Kept per thread, like the system's last error, so ResetDevices clears only the calling thread's
// copy.
thread_local uint32_t lastError = 0;

// Open device handles and the driver behind each.
struct Devices {
    std::mutex mutex;
    // Handles start at 0x100 and only count up, so a closed handle's number does not come back
    // until ResetDevices restarts the count.
    Handle next = 0x100;
    // Shared ownership lets a request already running in DeviceIoControl keep its driver alive
    // while a concurrent CloseHandle erases the entry.
    std::map<Handle, std::shared_ptr<base::NotebookDriver>> open;
};

Devices& TheDevices() {
    static Devices devices;
    return devices;
}

Handle Fail(uint32_t error) {
    SetLastError(error);
    return kINVALID_HANDLE_VALUE;
}

// The 9x driver file: in the current directory, else in the system directory.
bool FindVxdFile(base::Notebook& notebook) {
    // The first directory whose file the notebook accepts as the genuine driver wins.
    for (const std::string& dir : {CurrentDirectory(), SystemDirectory()}) {
        if (notebook.isGenuineDriverFile(JoinPath(dir, kVxdDriverName), kVxdDriverName)) {
            return true;
        }
    }
    return false;
}

}  // namespace

Handle CreateFileA(const std::string& name, uint32_t, uint32_t, uint32_t, uint32_t) {
    bool flash = base::EqualIgnoringCase(name, kFlashDevice);
    bool vxd = base::EqualIgnoringCase(name, kVxdDevice);
    base::Notebook* notebook = CurrentNotebook();
    // Any other name, or no installed environment, gives file-not-found; the comparison ignores
    // case, so "\\.\FLASH" opens as well.
    if (!notebook || (!flash && !vxd)) return Fail(kERROR_FILE_NOT_FOUND);
    if (notebook->hasFault("driver_open")) return Fail(kERROR_GEN_FAILURE);
    // The NT driver is reachable while its service runs; the virtual device
    // driver loads only on the 9x route, from a genuine driver file.
    const bool win9x = notebook->win9xFamily();
    if (flash && (win9x || !notebook->serviceRunning(kFlashService))) {
        return Fail(kERROR_FILE_NOT_FOUND);
    }
    if (vxd && (!win9x || !FindVxdFile(*notebook))) return Fail(kERROR_FILE_NOT_FOUND);
    std::shared_ptr<base::NotebookDriver> driver =
        notebook->loadDriver(flash ? base::NotebookDriverKind::Nt : base::NotebookDriverKind::Vxd);
    if (!driver) return Fail(kERROR_GEN_FAILURE);
    Devices& devices = TheDevices();
    std::lock_guard<std::mutex> lock(devices.mutex);
    // The number is drawn under the lock, so concurrent opens get distinct handles.
    Handle handle = devices.next++;
    devices.open[handle] = std::move(driver);
    SetLastError(0);
    return handle;
}

bool CloseHandle(Handle handle) {
    Devices& devices = TheDevices();
    std::lock_guard<std::mutex> lock(devices.mutex);
    if (devices.open.erase(handle) == 0) {
        SetLastError(kERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

bool DeviceIoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t* bytesReturned) {
    if (bytesReturned) *bytesReturned = 0;
    std::shared_ptr<base::NotebookDriver> driver;
    {
        Devices& devices = TheDevices();
        std::lock_guard<std::mutex> lock(devices.mutex);
        auto it = devices.open.find(handle);
        // The driver is copied out and the lock released before control runs, so a slow request
        // does not hold up other opens and closes.
        if (it != devices.open.end()) driver = it->second;
    }
    if (!driver) {
        SetLastError(kERROR_INVALID_HANDLE);
        return false;
    }
    // An undelivered request fails with the driver's own error code, and bytesReturned stays 0.
    base::DeviceReply result = driver->control(code, static_cast<const uint8_t*>(in), inSize,
                                               static_cast<uint8_t*>(out), outSize);
    if (!result.delivered) {
        SetLastError(result.error);
        return false;
    }
    if (bytesReturned) *bytesReturned = result.bytesReturned;
    SetLastError(0);
    return true;
}

uint32_t GetLastError() { return lastError; }

void SetLastError(uint32_t error) { lastError = error; }

// Drops every open device handle (and the driver behind it) and starts the
// handle numbers again; part of the process reset.
void ResetDevices() {
    Devices& devices = TheDevices();
    std::lock_guard<std::mutex> lock(devices.mutex);
    devices.open.clear();
    devices.next = 0x100;
    lastError = 0;
}

}  // namespace platform
