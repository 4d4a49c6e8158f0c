// The service manager over the registry: creation, start with a genuine driver
// file only, running state shared through the machine directory, stop,
// delete, and the injected service_manager fault.

#include <filesystem>
#include <fstream>

#include "machine/DriverFile.h"
#include "os/Device.h"
#include "os/Registry.h"
#include "os/Services.h"
#include "tests/machine/NotebookFixture.h"

namespace machine_test {
namespace {

// The registry key that the service manager creates and deletes for the service "flash".
constexpr char kFlashKey[] = "SYSTEM\\CurrentControlSet\\Services\\flash";

class ServicesTest : public NotebookTest {
  protected:
    void SetUp() override { ASSERT_TRUE(machine.ready()); }

    std::string driversDir() const { return machine.windowsDir() + "/system32/drivers"; }

    // Writes the genuine content for the given driver name, through the machine's file helper.
    void writeDriver(const std::string& path, const std::string& name) {
        Bytes content = machine::DriverFileContent(name);
        machine.writeFile(path, std::string(content.begin(), content.end()));
    }

    // Creates "flash" with the given image path; returns an open service handle.
    platform::ScHandle create(const std::string& imagePath) {
        // The manager is closed before the service handle is returned, and the tests go on using
        // that service handle. Failures are EXPECTs, so create returns 0 and the test continues.
        platform::ScHandle manager = platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS);
        EXPECT_NE(manager, 0);
        platform::ScHandle service = platform::CreateServiceA(
            manager, "flash", "flash", platform::kSERVICE_ALL_ACCESS,
            platform::kSERVICE_KERNEL_DRIVER, platform::kSERVICE_DEMAND_START,
            platform::kSERVICE_ERROR_NORMAL, imagePath);
        platform::CloseServiceHandle(manager);
        return service;
    }

    void removeImagePath() {
        platform::RegKey key;
        ASSERT_EQ(key.open(platform::RegRoot::LocalMachine, kFlashKey), platform::kERROR_SUCCESS);
        // Deleting ImagePath must succeed, so the service really falls back to the default driver
        // place.
        ASSERT_EQ(key.deleteValue("ImagePath"), platform::kERROR_SUCCESS);
        key.close();
    }
};

TEST_F(ServicesTest, CreationWritesTheServiceKey) {
    platform::ScHandle service = create("flash.sys");
    ASSERT_NE(service, 0);
    platform::RegKey key;
    ASSERT_EQ(key.open(platform::RegRoot::LocalMachine, kFlashKey), platform::kERROR_SUCCESS);
    // Only the first byte of each DWORD is read, and 0xFF stands for a missing value. Type 1,
    // Start 3 and ErrorControl 1 match the values passed to CreateServiceA.
    auto dword = [&](const char* name) {
        std::optional<platform::RegValue> value = key.queryValue(name);
        EXPECT_TRUE(value && value->type == platform::kREG_DWORD) << name;
        return value ? uint32_t(value->data[0]) : 0xFFu;
    };
    EXPECT_EQ(dword("Type"), 1u);
    EXPECT_EQ(dword("Start"), 3u);
    EXPECT_EQ(dword("ErrorControl"), 1u);
    std::optional<platform::RegValue> path = key.queryValue("ImagePath");
    ASSERT_TRUE(path);
    // The image path is stored with its terminating NUL, making 10 bytes.
    EXPECT_EQ(std::string(path->data.begin(), path->data.end()), std::string("flash.sys\0", 10));
    EXPECT_TRUE(key.queryValue("DisplayName"));
    key.close();
    // A second service with the same name is refused with 0.
    EXPECT_EQ(create("flash.sys"), 0) << "a second creation";
}

TEST_F(ServicesTest, StartLoadsOnlyAGenuineDriverFile) {
    struct Case {
        const char* name;
        const char* imagePath;  // null: ImagePath removed
        const char* fileAt;     // where a file is written, relative to the Windows directory
        bool genuine;
        bool starts;
        uint32_t error;
    } cases[] = {
        {"default place, genuine", nullptr, "system32/drivers/flash.sys", true, true, 0},
        {"default place, missing", nullptr, nullptr, false, false, 2},
        {"default place, foreign", nullptr, "system32/drivers/flash.sys", false, false, 193},
        {"relative image path", "system32\\drivers\\flash.sys", "system32/drivers/flash.sys", true,
         true, 0},
        {"relative image path, missing", "flash.sys", "system32/drivers/flash.sys", true, false, 2},
        {"driver of another name", nullptr, "system32/drivers/flash.sys", true, false, 193},
    };
    // A missing file gives error 2, and a foreign or wrongly named driver gives 193. The two
    // relative cases show the path is taken from the Windows directory: system32\drivers\flash.sys
    // is found there, but a bare flash.sys is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so no earlier case's file can satisfy this one.
        std::filesystem::remove(driversDir() + "/flash.sys");
        if (c.fileAt) {
            std::string path = machine.windowsDir() + "/" + c.fileAt;
            if (!c.genuine) {
                machine.writeFile(path, "MZ foreign driver");
            } else {
                // The "another" case puts TKVXD.VXD's content under the name flash.sys.
                writeDriver(path, std::string(c.name).find("another") != std::string::npos
                                      ? "TKVXD.VXD"
                                      : "flash.sys");
            }
        }
        platform::ScHandle service = create(c.imagePath ? c.imagePath : "flash.sys");
        ASSERT_NE(service, 0);
        if (!c.imagePath) removeImagePath();
        EXPECT_EQ(platform::StartServiceA(service), c.starts);
        if (!c.starts) {
            EXPECT_EQ(platform::GetLastError(), c.error);
        }
        EXPECT_EQ(platform::IsServiceRunning("flash"), c.starts);
        // The service is deleted after each case, so the next create does not fail as a second
        // creation.
        EXPECT_TRUE(platform::DeleteService(service));
        platform::CloseServiceHandle(service);
    }
}

TEST_F(ServicesTest, AbsoluteImagePathIsUsedAsItIs) {
    // An absolute path outside the Windows directory is loaded from where it is.
    std::string path = machine.workDir() + "/elsewhere.sys";
    writeDriver(path, "flash.sys");
    platform::ScHandle service = create(path);
    EXPECT_TRUE(platform::StartServiceA(service));
    platform::CloseServiceHandle(service);
}

TEST_F(ServicesTest, RunningStateIsSeenThroughFreshHandlesAndGatesTheDevice) {
    writeDriver(driversDir() + "/flash.sys", "flash.sys");
    platform::ScHandle created = create("flash.sys");
    removeImagePath();
    platform::CloseServiceHandle(created);
    // No handle is kept open, so the service's state must be read back from shared storage.
    EXPECT_EQ(openNt(), platform::kINVALID_HANDLE_VALUE) << "service not running yet";

    // Another "process": new manager and service handles.
    platform::ScHandle manager = platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS);
    platform::ScHandle service = platform::OpenServiceA(manager, "flash", platform::kSERVICE_START);
    ASSERT_NE(service, 0);
    ASSERT_TRUE(platform::StartServiceA(service));
    // Starting twice fails. After the stop, a second stop fails too.
    EXPECT_FALSE(platform::StartServiceA(service)) << "already running";
    platform::CloseServiceHandle(service);
    platform::CloseServiceHandle(manager);
    // The running state lives in a file under the machine directory, which is why fresh handles
    // see it.
    EXPECT_TRUE(std::filesystem::exists(machine.machineDir() + "/state/services/flash.running"));

    manager = platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS);
    service = platform::OpenServiceA(manager, "flash", platform::kSERVICE_ALL_ACCESS);
    EXPECT_TRUE(platform::IsServiceRunning("flash"));
    platform::Handle device = openNt();
    EXPECT_NE(device, platform::kINVALID_HANDLE_VALUE);
    EXPECT_TRUE(platform::StopService(service));
    EXPECT_FALSE(platform::StopService(service)) << "not running any more";
    EXPECT_FALSE(platform::IsServiceRunning("flash"));
    // Once stopped, the device refuses to open again.
    EXPECT_EQ(openNt(), platform::kINVALID_HANDLE_VALUE);
    platform::CloseServiceHandle(service);
    platform::CloseServiceHandle(manager);
}

TEST_F(ServicesTest, DeletingARunningServiceStopsItAndRemovesItsKey) {
    writeDriver(driversDir() + "/flash.sys", "flash.sys");
    platform::ScHandle service = create("flash.sys");
    removeImagePath();
    ASSERT_TRUE(platform::StartServiceA(service));
    EXPECT_TRUE(platform::DeleteService(service));
    EXPECT_FALSE(platform::IsServiceRunning("flash"));
    EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kFlashKey));
    // Deleting a service removes its registry key but keeps its driver file.
    EXPECT_TRUE(std::filesystem::exists(driversDir() + "/flash.sys")) << "the file stays";
    platform::CloseServiceHandle(service);

    platform::ScHandle manager = platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS);
    EXPECT_EQ(platform::OpenServiceA(manager, "flash", platform::kSERVICE_ALL_ACCESS), 0);
    EXPECT_EQ(platform::GetLastError(), platform::kERROR_SERVICE_DOES_NOT_EXIST);
    platform::CloseServiceHandle(manager);
}

TEST_F(ServicesTest, ManagerIsUnavailableOnThe9xRoute) {
    // The four 9x names get no manager, and the four NT names get one.
    for (const char* os : {"win32s", "win95", "win98", "winme"}) {
        machine.setMachineKey("os", os);
        EXPECT_EQ(platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS), 0) << os;
    }
    for (const char* os : {"nt351", "nt4", "win2000", "winxp"}) {
        machine.setMachineKey("os", os);
        platform::ScHandle manager = platform::OpenSCManagerA(platform::kSC_MANAGER_ALL_ACCESS);
        EXPECT_NE(manager, 0) << os;
        platform::CloseServiceHandle(manager);
    }
}

TEST_F(ServicesTest, ServiceManagerFaultRefusesAlwaysOrTheFirstOpens) {
    machine.setMachineKey("fail", "service_manager");
    // A bare service_manager fault refuses every open, and four are tried.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(platform::OpenSCManagerA(0), 0) << i;

    // With ":2", only the first two opens fail. The other entry in the comma list does not affect
    // the manager.
    machine.setMachineKey("fail", "rom_info, service_manager:2");
    EXPECT_EQ(platform::OpenSCManagerA(0), 0);
    EXPECT_EQ(platform::OpenSCManagerA(0), 0);
    platform::ScHandle third = platform::OpenSCManagerA(0);
    EXPECT_NE(third, 0) << "available on the third attempt";
    EXPECT_NE(platform::OpenSCManagerA(0), 0);
    platform::CloseServiceHandle(third);
}

TEST_F(ServicesTest, HandlesOfTheWrongKindAreRejected) {
    // An unknown handle, and a manager handle passed where a service handle is needed, are both
    // refused.
    EXPECT_EQ(platform::OpenServiceA(0x9999, "flash", 0), 0);
    EXPECT_FALSE(platform::StartServiceA(0x9999));
    platform::ScHandle manager = platform::OpenSCManagerA(0);
    EXPECT_FALSE(platform::StartServiceA(manager));
    EXPECT_FALSE(platform::DeleteService(manager));
    EXPECT_TRUE(platform::CloseServiceHandle(manager));
    // A handle closes once, and a second close fails.
    EXPECT_FALSE(platform::CloseServiceHandle(manager));
}

}  // namespace
}  // namespace machine_test
