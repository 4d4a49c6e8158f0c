/*
 * Builds a simulated notebook for one route: the OS key, then any faults, then the genuine driver
 * files in the working directory, then the driver service, so faults are in place when the service
 * starts. openAndReadRom then runs the program's own ROM reading against it, into the shared
 * process state.
 */
#include "tests/support/FlashTestMachine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/ProcessState.h"
#include "flash/FlashChannel.h"
#include "flash/FlashService.h"
#include "image/ImageScan.h"
#include "machine/DriverFile.h"

namespace tarvik::testing {

std::string RouteName(const RouteCase& route) { return route.nt ? "NtRoute" : "NineXRoute"; }

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void WriteDriverFile(const std::string& dir, const std::string& name) {
    std::vector<uint8_t> bytes = machine::DriverFileContent(name);
    std::ofstream file(dir + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // EXPECT rather than ASSERT: a failed write is reported and the test goes on.
    EXPECT_TRUE(file.good()) << "cannot write " << name;
}

FlashTestMachine::FlashTestMachine(const RouteCase& route, const std::string& faults) {
    EXPECT_TRUE(machine_.ready());
    machine_.setMachineKey("os", route.os);
    if (!faults.empty()) setFaults(faults);
    WriteDriverFile(machine_.workDir(), "flash.sys");
    WriteDriverFile(machine_.workDir(), "TKVXD.VXD");
    InstallFlashService();
}

std::vector<uint8_t> FlashTestMachine::romFile() const {
    return ReadWholeFile(machine_.machineDir() + "/rom.bin");
}

void FlashTestMachine::writeRomFile(const std::vector<uint8_t>& bytes) {
    machine_.writeFile(machine_.machineDir() + "/rom.bin", std::string(bytes.begin(), bytes.end()));
}

bool FlashTestMachine::openAndReadRom() {
    BiosImageInfo& rom = process.romImage;
    // Stops at the first failing step; the copy gets rom.length bytes, as GetROMInfo reported
    // them, before rom.data points into it for GetROMData.
    if (!OpenFlashDriver() || !GetROMInfo(rom) || !process.romCopy.allocate(rom.length)) {
        return false;
    }
    rom.data = process.romCopy.data();
    if (!GetROMData(rom.romPhysAddress, rom.length, rom.data)) return false;
    ScanBiosImage(rom);
    return true;
}

}  // namespace tarvik::testing
