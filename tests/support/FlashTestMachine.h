#pragma once
// A simulated notebook on one route with its driver files in the working
// directory; on the NT route the driver service is installed and running.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestMachine.h"

namespace tarvik::testing {

struct RouteCase {
    const char* os;
    bool nt;
};
inline const RouteCase kRoutes[] = {{"win2000", true}, {"win98", false}};
std::string RouteName(const RouteCase& route);

class FlashTestMachine {
  public:
    // faults: the machine's "fail" list, set before the driver service starts.
    explicit FlashTestMachine(const RouteCase& route, const std::string& faults = "");

    TestMachine& machine() { return machine_; }
    platform::ScriptedDesktop& desktop() { return machine_.desktop(); }
    void setFaults(const std::string& faults) { machine_.setMachineKey("fail", faults); }

    std::vector<uint8_t> romFile() const;  // rom.bin as it is now
    void writeRomFile(const std::vector<uint8_t>& bytes);

    // Opens the driver and reads the ROM into process.romCopy / romImage
    // (GetROMInfo, GetROMData, ScanBiosImage); the driver stays open.
    bool openAndReadRom();

  private:
    TestMachine machine_;
};

// Writes the genuine driver file called name into dir.
void WriteDriverFile(const std::string& dir, const std::string& name);

std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace tarvik::testing
