#pragma once
// The notebook's profile: machine.ini, section [machine]. Every key is
// optional; a missing, empty or unreadable value takes its default, so a
// corrupt file describes the default notebook.

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

struct MachineConfig {
    std::string os = "win2000";
    uint32_t romFlags = 0x02;
    std::string flashPart = "SST 39SF040";
    uint32_t biosInterface = 0x0108;
    std::string setupPassword;  // letters and digits; empty: none
    uint32_t batteryPercent = 100;
    uint32_t batteryFlag = 1;
    bool shutdownPrivilege = true;
    uint32_t programSeconds = 2;
    uint32_t bootBlockSize = 0x4000;
    std::string modelId = "QN";  // the notebook's model; a ROM of another boots to recovery
    std::vector<std::string> faults;  // lower case, as written in "fail"

    // Whether the named fault is injected ("service_manager" also matches
    // "service_manager:N").
    bool hasFault(const std::string& name) const;
    // N of "service_manager:N"; -1 when the fault is absent or has no count.
    long faultCount(const std::string& name) const;
    // The 9x route: win32s, win95, win98, winme.
    bool isWin9xRoute() const;
};

// Reads dir/machine.ini.
MachineConfig ReadMachineConfig(const std::string& dir);

// The text of a new machine.ini: every key with its default and a comment.
std::string DefaultMachineIniText();

// Writes one key of [machine]; false when the file cannot be written.
bool WriteMachineKey(const std::string& dir, const std::string& key, const std::string& value);

// A number written in decimal or as 0x-hexadecimal; false for anything else.
bool ParseNumber(const std::string& text, uint32_t& value);

}  // namespace machine
