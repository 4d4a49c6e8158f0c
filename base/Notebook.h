#pragma once
// The notebook the platform layer runs on, as the platform sees it. The
// simulated notebook (machine/SimulatedNotebook) implements it; main(), the
// tools and the tests hand one to platform::InitEnvironment. The platform
// knows nothing else of the notebook: every question about its profile,
// driver or services goes through here. A notebook is bound to its machine
// directory once (platform::InitEnvironment does it); the questions are then
// about that directory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace base {

struct NotebookOsVersion {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;  // 0 Win32s, 1 Windows 95 family, 2 NT family
};

struct NotebookPower {
    bool reported = true;  // false: the notebook cannot report its power status
    uint8_t acLine = 1;
    uint8_t batteryFlag = 1;
    uint8_t batteryPercent = 100;
};

// The answer to one I/O control: an undeliverable request fails with a
// Windows error number; a delivered one tells how many bytes came back.
struct DeviceReply {
    bool delivered = false;
    uint32_t error = 0;          // when not delivered
    uint32_t bytesReturned = 0;  // when delivered
};

// A loaded flash driver.
class NotebookDriver {
  public:
    virtual ~NotebookDriver() = default;
    virtual DeviceReply control(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out,
                                uint32_t outSize) = 0;
};

enum class NotebookDriverKind { Nt, Vxd };

class Notebook {
  public:
    virtual ~Notebook() = default;

    // Creates whatever is missing of the notebook's directory and removes the
    // temporaries that writers which died left in it; false when it cannot be
    // set up.
    virtual bool prepare(const std::string& dir) = 0;
    // Why dir cannot become a notebook (a folder of other files, with no
    // profile: nothing may be added to it), naming the folder; empty when it
    // is one or can be made one.
    virtual std::string notANotebookReason(const std::string& dir) = 0;
    // The notebook's damaged or unusable files, each as "<path>: <what is
    // wrong>"; empty when none is found.
    virtual std::vector<std::string> damagedFiles(const std::string& dir) = 0;
    // One line for each key of the profile whose value is not valid, naming
    // the key; empty when the profile is sound.
    virtual std::vector<std::string> profileProblems(const std::string& dir) = 0;

    // Binds the notebook to its (prepared) directory; every question below is
    // about the bound directory.
    virtual void bind(const std::string& dir) = 0;

    // The profile.
    virtual NotebookOsVersion osVersion() = 0;
    virtual bool win9xFamily() = 0;
    virtual NotebookPower power() = 0;
    virtual bool shutdownPrivilegeHeld() = 0;
    // Whether the profile injects the named fault.
    virtual bool hasFault(const std::string& name) = 0;

    // The flash driver; null when it does not start.
    virtual std::shared_ptr<NotebookDriver> loadDriver(NotebookDriverKind kind) = 0;
    // Whether the file at path is the notebook's genuine driver file called name.
    virtual bool isGenuineDriverFile(const std::string& path, const std::string& name) = 0;
    // Where a kernel-driver service without an image path finds its file.
    virtual std::string driversDir() = 0;

    // Running state of driver services, kept by the notebook so that separate
    // processes see it.
    virtual bool serviceRunning(const std::string& name) = 0;
    virtual bool markServiceRunning(const std::string& name, const std::string& driverPath) = 0;
    virtual bool markServiceStopped(const std::string& name) = 0;
    // Whether this open of the service manager is refused by an injected fault.
    virtual bool serviceManagerOpenRefused() = 0;

    // Forgets what the notebook keeps for the running process (its request log
    // and the physical windows it handed out), as at program start.
    virtual void resetProcessRecords() = 0;
};

}  // namespace base
