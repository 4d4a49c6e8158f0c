/*
 * Lays out a machine directory and brings it into a usable state. The path helpers give fixed
 * places under dir. EnsureMachineDirectory creates the subdirectories, then, holding
 * state/create.lock, writes only the files that are missing and makes sure a nonce exists.
 * ResetMachineDirectory takes the same lock but overwrites all three files and drops the service
 * state and the flash-write marker. MachineNonce reads the nonce file and creates it under its own
 * lock when it is absent.
 */
#include "machine/MachineDirectory.h"

#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "base/FileLock.h"
#include "base/Files.h"
#include "machine/BiosSettings.h"
#include "machine/FlashWriteMarker.h"
#include "machine/MachineConfig.h"
#include "machine/RomFile.h"
#include "machine/images/ImageBuilder.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool WriteText(const std::string& path, const std::string& text) {
    return base::WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()),
                                     text.size());
}

bool MakeDirectories(const std::string& dir) {
    std::error_code error;
    // Each directory is checked after creation, so an existing path that is a file rather than a
    // directory fails the whole call.
    for (const std::string& sub : {StateDir(dir), StateDir(dir) + "/services", DriversDir(dir)}) {
        fs::create_directories(sub, error);
        if (!fs::is_directory(sub, error)) return false;
    }
    return true;
}

std::string NoncePath(const std::string& dir) { return StateDir(dir) + "/nonce"; }

std::optional<uint32_t> ReadNonce(const std::string& dir) {
    std::vector<uint8_t> bytes;
    uint32_t nonce = 0;
    if (!base::ReadFilePrefix(NoncePath(dir), 32, bytes)) return std::nullopt;
    // Zero is refused like unreadable text, so a stored 0 makes MachineNonce draw a new nonce.
    if (!ParseNumber(std::string(bytes.begin(), bytes.end()), nonce) || nonce == 0) {
        return std::nullopt;
    }
    return nonce;
}

}  // namespace

std::string RomPath(const std::string& dir) { return dir + "/rom.bin"; }
std::string MachineIniPath(const std::string& dir) { return dir + "/machine.ini"; }
std::string BiosSettingsPath(const std::string& dir) { return dir + "/bios.ini"; }
std::string StateDir(const std::string& dir) { return dir + "/state"; }
std::string DriversDir(const std::string& dir) { return dir + "/windows/system32/drivers"; }
std::string RestartLogPath(const std::string& dir) { return dir + "/restart.log"; }

uint32_t MachineNonce(const std::string& dir) {
    if (std::optional<uint32_t> nonce = ReadNonce(dir)) return *nonce;
    base::FileLock lock(NoncePath(dir) + ".lock", base::FileLock::Mode::Exclusive);
    // The nonce is read again under the lock: another process may have written it between the
    // first read and taking the lock, and both must end with the same value.
    if (std::optional<uint32_t> nonce = ReadNonce(dir)) return *nonce;
    std::random_device random;
    // Setting bit 0 keeps the nonce nonzero, since ReadNonce treats 0 as absent.
    uint32_t nonce = random() | 1;
    WriteText(NoncePath(dir), std::to_string(nonce));
    return nonce;
}

bool EnsureMachineDirectory(const std::string& dir) {
    if (dir.empty() || !MakeDirectories(dir)) return false;
    // Creation is serialised so that two processes starting on a new
    // directory do not both write its files.
    base::FileLock lock(StateDir(dir) + "/create.lock", base::FileLock::Mode::Exclusive);
    bool ok = lock.locked();
    if (ok && !Exists(RomPath(dir))) ok = WriteRomFile(dir, tarvik::imagebuilder::BuildDemoRom());
    if (ok && !Exists(MachineIniPath(dir)))
        ok = WriteText(MachineIniPath(dir), DefaultMachineIniText());
    if (ok && !Exists(BiosSettingsPath(dir))) {
        ok = WriteText(BiosSettingsPath(dir), DefaultBiosSettingsText());
    }
    return ok && MachineNonce(dir) != 0;
}

bool ResetMachineDirectory(const std::string& dir) {
    if (dir.empty() || !MakeDirectories(dir)) return false;
    base::FileLock lock(StateDir(dir) + "/create.lock", base::FileLock::Mode::Exclusive);
    bool ok = lock.locked() && WriteRomFile(dir, tarvik::imagebuilder::BuildDemoRom()) &&
              WriteText(MachineIniPath(dir), DefaultMachineIniText()) &&
              WriteText(BiosSettingsPath(dir), DefaultBiosSettingsText());
    std::error_code error;
    fs::remove_all(StateDir(dir) + "/services", error);
    fs::remove(StateDir(dir) + "/service_manager.refused", error);
    // The demo ROM is whole again: no write is left in progress.
    ok = ClearFlashWriteMarker(dir) && ok;
    // MakeDirectories runs again to recreate state/services, which remove_all deleted.
    return ok && MakeDirectories(dir);
}

}  // namespace machine
